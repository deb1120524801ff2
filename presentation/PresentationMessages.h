#pragma once

#include <QCoreApplication>
#include <QString>

namespace velto {

// Messages of the presenter and its builders, in one translation context.
inline QString presentationMessage(const char* text)
{
    return QCoreApplication::translate("velto::DimensionPresenter", text);
}

} // namespace velto
