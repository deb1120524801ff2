// The 3D view's object context menu and the value edit it leads to.
#include "viewer/OcctViewerWidget.h"

bool OcctViewerWidget::editDimensionValue(const QString& id)
{
    if (!dimensionEditor)
        return false;
    const velto::DimensionRecord* found = dimensions()->findDimension(id);
    if (!found)
        return false;
    velto::DimensionRecord edited = *found;
    if (!dimensionEditor(edited))
        return false;
    // The editor runs modally: the record may have been changed or deleted
    // meanwhile (a tool call), so only the edited style travels, onto what
    // is stored now under the id the editor was given.
    bool stored = false;
    if (const velto::DimensionRecord* current = dimensions()->findDimension(id)) {
        velto::DimensionRecord record = *current;
        record.style = edited.style;
        record.style.name = QStringLiteral("Custom");
        record.styleName = QStringLiteral("Custom");
        record.precision = edited.style.precision;
        record.styleOverride = true;
        stored = m_session->updateDimension(record);
    }
    redrawView();
    return stored;
}
