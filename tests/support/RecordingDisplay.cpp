/*
 * Counts the presentations asked for and answers them as the test has set: an empty error text
 * means success, any other is handed back with a refusal.
 */
#include "tests/support/RecordingDisplay.h"

namespace velto::test {

bool RecordingDisplay::presentDimensions(QString* error)
{
    ++presentCount;
    // Runs before the outcome is decided, so the hook can still set presentError for this call.
    if (onPresent)
        onPresent();
    if (presentError.isEmpty())
        return true;
    if (error)
        *error = presentError;
    return false;
}

bool RecordingDisplay::presentMeasurement(const DimensionRecord&, QString& error)
{
    ++measurementCount;
    if (presentError.isEmpty())
        return true;
    error = presentError;
    return false;
}

void RecordingDisplay::presentHighlight(const TopoDS_Shape& shape, bool shaded)
{
    highlighted = shape;
    highlightShaded = shaded;
    ++redrawCount;
}

} // namespace velto::test
