#pragma once

#include <QList>
#include <QString>

namespace velto {

struct DrawingReport;

// One dimension a generated sheet left off, as the page names it.
struct OmittedDimension {
    QString id; // the record's id
    QString text; // its value as the sheet would have drawn it
    QString reason; // the drawing's reason code, as "duplicateDimension"
};

// The dimensions shown in the model that the report's sheet left off, in
// record order; none for a failed report. Hidden records are not among them:
// the user took those off the sheet.
QList<OmittedDimension> omittedDimensions(const DrawingReport& report);

// The dimensions the report's sheet draws where nobody can read them, in
// record order, each once: with the reason "offSheet" when it reaches past
// the frame, else "textOverlap" when its value lies on another dimension's
// value, in its view or across views. None for a failed report.
QList<OmittedDimension> unreadableDimensions(const DrawingReport& report);

// The dimensions the report's sheet draws with another dimension's line
// through their value, in record order, each once, with the reason
// "lineText"; those already among unreadableDimensions are left to that
// list. None for a failed report.
QList<OmittedDimension> crossedDimensions(const DrawingReport& report);

// What a reason code tells the user, in the interface's language: why the
// dimension is not on the sheet and, where there is one, what puts it there.
// A code without a text of its own is given back as it is.
QString omittedReasonText(const QString& code);

} // namespace velto
