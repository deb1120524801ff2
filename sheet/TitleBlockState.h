#pragma once

#include "sheet/TitleBlockTemplate.h"

#include <QJsonObject>
#include <QString>

namespace velto {

// What ties a title-block template and its values to one sheet. It travels
// from the drawing view to the sheet exports and the project file, so it
// needs no widget.
struct TitleBlockState {
    bool showBorder = true; // paint and export the inner frame
    bool showTitleBlock = true; // the standard block, when no template fields are drawn
    bool showViewArea = true; // on screen only
    bool useFrameTemplate = true; // read by the main window
    TitleBlockTemplate titleTemplate;
    QJsonObject values; // field values by field id
    QString templateId; // the template chosen for the sheet
    bool templateActive = false; // template fields replace the standard block
};

// Whether the template's fields are drawn, and whether they stand in for the
// standard block: a draft that is neither chosen nor saved (no template id)
// is drawn beside the standard block, which stays until a template
// replaces it.
inline bool drawsTemplateFields(const TitleBlockState& state)
{
    return state.templateActive && !state.titleTemplate.fields.empty();
}
inline bool drawsStandardTitleBlock(const TitleBlockState& state)
{
    return state.showTitleBlock && (!drawsTemplateFields(state) || state.templateId.isEmpty());
}

} // namespace velto
