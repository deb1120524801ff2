/*
 * Does the small steps that the profile dimensioning runs share: it finds or makes coordinate
 * frames through the DatumManager, clears records by intent-key prefix, and sets view, plane and
 * side word for a record. The functions keep no state of their own; changes land in the manager,
 * service, view set or record passed in. The removal relies on the same key prefix being used when
 * the records are written.
 */
#include "console/ProfileRuns.h"

#include "core/DimensionService.h"
#include "core/OriginReference.h"
#include "core/PartIndex.h"
#include "drawing/DrawingView.h"
#include "planning/DatumManager.h"
#include "planning/frames/PartFrames.h"

#include <cmath>

namespace velto {

QString profileKeyPrefix(const QString& partId)
{
    // The closing slash keeps part "P1" from also matching the keys of "P10".
    return QStringLiteral("profile/%1/").arg(partId);
}

std::optional<CoordinateSystemRecord> ensurePartFrame(DatumManager* manager, const PartIndex& part, bool last)
{
    if (!manager)
        return std::nullopt;
    // The call's result is not used: the loop below reads the list afterwards, so a refusal simply
    // ends in nullopt.
    if (!findPartCoordinateSystem(*manager, part.id))
        ensurePartCoordinateSystem(*manager, part);
    std::optional<CoordinateSystemRecord> frame;
    for (const CoordinateSystemRecord& system : manager->coordinateSystems()) {
        if (system.type != CoordinateSystemType::Part || system.ownerId != part.id)
            continue;
        frame = system;
        if (!last)
            break;
    }
    return frame;
}

std::optional<CoordinateSystemRecord> assemblyFrameOf(const DatumManager* manager)
{
    if (!manager)
        return std::nullopt;
    for (const CoordinateSystemRecord& system : manager->coordinateSystems()) {
        if (system.type == CoordinateSystemType::Assembly)
            return system;
    }
    return std::nullopt;
}

bool removeRecordsWithKeyPrefix(DimensionService& service, const QStringList& prefixes)
{
    QStringList stale;
    for (const DimensionRecord& record : service.records()) {
        for (const QString& prefix : prefixes) {
            if (record.intentKey.startsWith(prefix)) {
                stale << record.id;
                // One match is enough; overlapping prefixes would otherwise list the same id
                // twice.
                break;
            }
        }
    }
    return !stale.isEmpty() && service.removeDimensions(stale);
}

QString sideWordInView(const gp_Dir& direction, const DrawingView& view)
{
    const double y = direction.Dot(view.frame.YDirection());
    const double x = direction.Dot(view.frame.XDirection());
    // With y = -0.8 and x = 0.6 the word is "bottom"; with y = -0.6 and x = 0.8 it is "right".
    if (std::abs(y) >= std::abs(x))
        return y >= 0.0 ? QStringLiteral("top") : QStringLiteral("bottom");
    return x >= 0.0 ? QStringLiteral("right") : QStringLiteral("left");
}

const DrawingView& placeInTrueLengthView(DimensionRecord& record, DrawingViewSet& views, const gp_Dir& direction,
    const gp_Dir& viewDirection, const QString& label, const gp_Pnt& anchor)
{
    const DrawingView* view = views.findViewShowingTrueLength(direction, viewDirection);
    if (!view)
        view = views.ensureViewForDirection(viewDirection, label);
    record.placement.viewId = view->id;
    record.placement.plane = gp_Pln(anchor, view->direction());
    record.placement.hasPlane = true;
    return *view;
}

QString lastIdSection(const QString& id)
{
    // An id without a slash comes back whole.
    return id.section(QLatin1Char('/'), -1);
}

QString positionOriginReference(const std::optional<CoordinateSystemRecord>& partFrame, const QString& partId)
{
    return partFrame ? partFrame->id : velto::partOriginReferenceId(partId);
}

} // namespace velto
