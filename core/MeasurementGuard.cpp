/*
 * Looks up measurement messages in the one translation context velto::DimensionService.
 */
#include "core/MeasurementGuard.h"

namespace velto {

QString measurementText(const char* text)
{
    return QCoreApplication::translate("velto::DimensionService", text);
}

} // namespace velto
