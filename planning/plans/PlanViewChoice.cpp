/*
 * Settles the view of a record by comparing a view's direction with the dimension's constraint.
 * applyDimensionView is the step the recipes use: it takes the automatic view as given, or hands
 * the requested text to chooseDimensionView, which treats it as a face or as a view name. Both
 * routes, and the list of alternatives reported on failure, go through viewCanShowDimension, so a
 * suggested view passes the same test when it is asked for next.
 */
#include "planning/plans/PlanViewChoice.h"

#include "core/DimensionRecord.h"
#include "core/DisplayText.h"
#include "core/PartIndex.h"
#include "core/SubShapeId.h"
#include "drawing/DrawingViewSet.h"
#include "planning/plans/DimensionPlan.h"

#include <cmath>

namespace velto {

bool viewCanShowDimension(const gp_Dir& viewDirection, const DimensionViewConstraint& constraint)
{
    if (constraint.hasPlaneNormal) {
        // The absolute value makes front and back equal. The limits allow about 8 degrees off the
        // axis but only about 0.6 degrees off square; a view at 45 degrees gives 0.71 and is
        // refused.
        const double x = std::abs(constraint.planeNormal.Dot(viewDirection));
        return x >= 0.99 || x <= 0.01;
    }
    return std::abs(constraint.measuredDirection.Dot(viewDirection)) <= 0.01;
}

QStringList candidateViewsFor(const DrawingViewSet& views, const DimensionViewConstraint& constraint)
{
    QStringList ids;
    for (const DrawingView& view : views.views) {
        if (viewCanShowDimension(view.direction(), constraint))
            ids << view.id;
    }
    return ids;
}

QString resolveFaceViewNormal(
    const ModelIndex& model, const QString& ownerPartId, const QString& faceText, gp_Dir& direction, QString& error)
{
    QString id = faceText.trimmed();
    // A bare "F12" with owner "P1" becomes "P1/F12"; an id that already holds a slash can name a
    // face of another part.
    if (!id.contains(QLatin1Char('/')))
        id = QStringLiteral("%1/%2").arg(ownerPartId, id);
    SubShapeRef ref;
    if (!resolveSubShapeRef(model, id, ref, error))
        return {};
    if (ref.kind != SubShapeKind::Face) {
        error = QStringLiteral("\"%1\" is not a face").arg(shownValue(faceText));
        return {};
    }
    // Shape numbers start at 1, the face list at 0.
    const FaceRecord& face = ref.part->faces[static_cast<std::size_t>(ref.index - 1)];
    if (!face.hasAxis) {
        error = QStringLiteral("face \"%1\" has no usable normal for a view").arg(shownValue(faceText));
        return {};
    }
    direction = face.axisDirection;
    return scopedSubShapeId(*ref.part, SubShapeKind::Face, ref.index);
}

QString chooseDimensionView(const QString& viewText, const DimensionViewConstraint& constraint, DrawingViewSet& views,
    const ModelIndex& model, const QString& ownerPartId, PlanIntentResult& outcome)
{
    const QString text = viewText.trimmed();
    if (text.startsWith(QLatin1String("face:"), Qt::CaseInsensitive)) {
        const QString faceText = text.mid(5).trimmed();
        // Only a valid starting value; it is overwritten whenever a face id comes back.
        gp_Dir normal(1.0, 0.0, 0.0);
        QString error;
        const QString faceId = resolveFaceViewNormal(model, ownerPartId, faceText, normal, error);
        if (faceId.isEmpty()) {
            outcome.error = error;
            return {};
        }
        // Tested before the view is requested, so a refused face leaves the view set unchanged.
        if (viewCanShowDimension(normal, constraint))
            return views.ensureViewForDirection(normal, faceId)->id;
        outcome.error
            = QStringLiteral("face \"%1\" faces the wrong way to show this dimension").arg(shownValue(faceText));
        outcome.candidates << candidateViewsFor(views, constraint);
        return {};
    }

    const QString name = text.toLower();
    const DrawingView* view = views.findView(name);
    if (!view) {
        outcome.error = QStringLiteral("unknown view \"%1\"").arg(shownValue(viewText));
        outcome.candidates << candidateViewsFor(views, constraint);
        return {};
    }
    if (viewCanShowDimension(view->direction(), constraint))
        return view->id;
    outcome.error
        = QStringLiteral("view \"%1\" cannot show this dimension: its plane does not contain the measured direction")
              .arg(name);
    outcome.candidates << candidateViewsFor(views, constraint);
    return {};
}

bool applyDimensionView(DimensionRecord& record, const DimensionViewConstraint& constraint,
    const QString& automaticViewId, const DimensionIntent& intent, DrawingViewSet& views, const ModelIndex& model,
    const QString& ownerPartId, PlanIntentResult& outcome)
{
    if (intent.view.isEmpty()) {
        // An empty id is no failure here: the record simply keeps its current view.
        if (!automaticViewId.isEmpty())
            record.placement.viewId = automaticViewId;
        return true;
    }
    // A refusal returns before the record is touched.
    const QString id = chooseDimensionView(intent.view, constraint, views, model, ownerPartId, outcome);
    if (id.isEmpty())
        return false;
    record.placement.viewId = id;
    return true;
}

} // namespace velto
