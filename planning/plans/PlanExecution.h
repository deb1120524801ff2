#pragma once

#include "planning/plans/DimensionPlan.h"
#include "planning/plans/IntentResolution.h"

#include <QJsonObject>

#include <gp_Dir.hxx>

// Runs a dimension plan all or nothing: every intent is resolved first, and
// only when none failed are the records written, in one transaction (one
// undo step). A record that an earlier plan made for the same intent key is
// updated in place; one the user pinned is kept as it is.

namespace velto {

// `viewDirection` is the viewer's current one, the plane hint of the point
// offsets. A rejected plan writes no record and leaves the view set as it
// was; automatic frames and datums made while filling defaults stay.
PlanResult executeDimensionPlan(
    const DimensionPlanContext& context, const QJsonObject& plan, const gp_Dir& viewDirection);

} // namespace velto
