#pragma once

#include <QString>
#include <QStringList>

#include <gp_Dir.hxx>

// Which drawing view of a part can show a planned dimension, and the view an
// intent asks for by name or by a face ("face:F12").

namespace velto {

class DrawingViewSet;
struct DimensionIntent;
struct DimensionRecord;
struct ModelIndex;
struct PlanIntentResult;

struct DimensionViewConstraint {
    bool hasPlaneNormal = false; // diameters: drawn around planeNormal
    gp_Dir measuredDirection { 1.0, 0.0, 0.0 }; // linear dimensions
    gp_Dir planeNormal { 0.0, 0.0, 1.0 };
};

// A diameter shows when the view looks along its axis (|n·v| ≥ 0.99) or
// across it (≤ 0.01); a length when its direction lies in the view plane
// (|d·v| ≤ 0.01).
bool viewCanShowDimension(const gp_Dir& viewDirection, const DimensionViewConstraint& constraint);

// The ids of the views that can show it, in the set's order.
QStringList candidateViewsFor(const DrawingViewSet& views, const DimensionViewConstraint& constraint);

// The id of the view the text names ("front" ... any case, a view id, or
// "face:<id>", which finds or adds the view along that face's normal), or
// empty with the outcome's error (and candidates) set.
QString chooseDimensionView(const QString& viewText, const DimensionViewConstraint& constraint, DrawingViewSet& views,
    const ModelIndex& model, const QString& ownerPartId, PlanIntentResult& outcome);

// The part-scoped id of the face (a bare "F12" is the owner's), with the
// axis of its surface in `direction`; empty with `error` set when the text
// is no face or its surface has no axis.
QString resolveFaceViewNormal(
    const ModelIndex& model, const QString& ownerPartId, const QString& faceText, gp_Dir& direction, QString& error);

// Gives the record the view the intent asks for, else the automatic one
// (which may be empty: the record keeps its view). False when the asked view
// cannot be used; the outcome says why.
bool applyDimensionView(DimensionRecord& record, const DimensionViewConstraint& constraint,
    const QString& automaticViewId, const DimensionIntent& intent, DrawingViewSet& views, const ModelIndex& model,
    const QString& ownerPartId, PlanIntentResult& outcome);

} // namespace velto
