#pragma once

#include "core/DatumRecords.h"
#include "drawing/DrawingViewSet.h"

#include <QString>
#include <QStringList>

#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include <array>
#include <optional>

// The state one run of the rolled-section, turned-shaft and machined-profile
// commands works on, and the small steps they share. Every record such a run
// writes for part P carries an intent key that starts with "profile/P/", so a
// run of any of these commands replaces what the others made for that part.

namespace velto {

class DatumManager;
class DimensionService;
struct DimensionRecord;
struct DrawingView;
struct PartIndex;

// One run of the angle-steel, bent-sheet or box-section command.
struct SectionRun {
    const PartIndex* part = nullptr;
    std::optional<CoordinateSystemRecord> partFrame;
    gp_Dir viewDirection { 0.0, 0.0, 1.0 };
    DrawingViewSet views;
    // With the part id and the planned dimension's key: "profile/%1/angle/%2".
    QString keyPattern;
    QStringList warnings;
    int placed = 0; // planned dimensions made and shown
};

// One run of the turned-shaft command.
struct ShaftRun {
    const PartIndex* part = nullptr;
    std::optional<CoordinateSystemRecord> partFrame;
    gp_Dir viewDirection { 0.0, 0.0, 1.0 };
    DrawingViewSet views;
    gp_Dir planNormal { 0.0, 0.0, 1.0 };
    double firstLineOffset = 15.0;
    double spacing = 10.0;
    std::array<int, 4> diametersOnSide {}; // by side word: top, bottom, right, left
    int diameters = 0;
    int lengths = 0;
    QStringList warnings;
};

// "profile/<part>/": every key of the part's profile, section and shaft
// dimensions starts with it.
QString profileKeyPrefix(const QString& partId);

// The part's frame, made first when the part owns none (a refusal is not an
// error: the part then simply has no frame). The first of the part's frames
// in the manager's order, or the last when `last` is set; none without a
// manager.
std::optional<CoordinateSystemRecord> ensurePartFrame(DatumManager* manager, const PartIndex& part, bool last);

// The first assembly frame, if any.
std::optional<CoordinateSystemRecord> assemblyFrameOf(const DatumManager* manager);

// Removes, in one edit, the records whose intent key starts with one of the
// prefixes (compared with case); none when nothing matches. True when
// something was removed.
bool removeRecordsWithKeyPrefix(DimensionService& service, const QStringList& prefixes);

// "top", "bottom", "right" or "left": where the direction points in the
// view's frame, up and down winning a tie.
QString sideWordInView(const gp_Dir& direction, const DrawingView& view);

// Puts the record in the view that shows `direction` in true length, else in
// the view looking along `viewDirection` (made when missing, named after
// `label`), on the view's plane through `anchor`. Returns that view.
const DrawingView& placeInTrueLengthView(DimensionRecord& record, DrawingViewSet& views, const gp_Dir& direction,
    const gp_Dir& viewDirection, const QString& label, const gp_Pnt& anchor);

// The text after the last '/' ("F12" of "P/F12").
QString lastIdSection(const QString& id);

// The reference id positions are measured from: the part frame's id, or
// "<part>/part-origin" without a frame.
QString positionOriginReference(const std::optional<CoordinateSystemRecord>& partFrame, const QString& partId);

} // namespace velto
