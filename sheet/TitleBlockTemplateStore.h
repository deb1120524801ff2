#pragma once

#include "sheet/TitleBlockTemplate.h"

#include <QString>

namespace velto {

// VELTO_TITLE_BLOCK_TEMPLATE_DIR when set and not empty, else the writable
// application data location + "/title-block-templates"; worked out afresh on
// every call.
QString titleBlockTemplateDir();
// <folder>/<id>.titleblock.json, or empty for an invalid id: an id is checked
// before it ever becomes a path.
QString titleBlockTemplatePath(const QString& id);

// On failure a default template, *ok false and *error set; the disk is not
// touched for an invalid id.
TitleBlockTemplate loadTitleBlockTemplate(const QString& id, bool* ok, QString* error);
// Validates, creates the folder, and replaces the file atomically: a failed
// save leaves the previous file as it was and an invalid template creates
// nothing.
bool saveTitleBlockTemplate(const TitleBlockTemplate& titleTemplate, QString* error);

} // namespace velto
