/*
 * Judges from the records alone whether the progressive groups can be drawn. The first pass skips
 * records of other group types or states, checks the rest for completeness and gathers them by
 * group; the second sorts each group and runs the layout as a trial, keeping only whether it
 * throws. An incomplete member in any checked group is therefore reported before a layout failure.
 */
#include "session/PresentableRecords.h"

#include "core/DimensionList.h"
#include "core/DimensionRecord.h"
#include "core/ProgressiveGroupLayout.h"

#include <QCoreApplication>

#include <Standard_Failure.hxx>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <vector>

namespace velto {

namespace {

// The presenter's own words, in its translation context, so that a refusal
// reads the same whichever road found it.
QString presenterMessage(const char* text)
{
    return QCoreApplication::translate("velto::DimensionPresenter", text);
}

bool complete(const DimensionRecord& record)
{
    return !record.groupId.isEmpty() && record.type == DimensionKind::Coordinate && record.measurementPoints.size() == 2
        && record.placement.hasPlane && record.placement.hasDirection;
}

} // namespace

bool checkPresentable(const DimensionList& records, QString& problem, const QString& group)
{
    // Group ids in order of first appearance, each with its drawn members.
    std::vector<QString> order;
    // The map iterates by id, so order is what keeps the groups in sequence of first appearance.
    std::map<QString, std::vector<const DimensionRecord*>> members;
    for (const DimensionRecord& record : records) {
        if (record.groupType != DimensionGroupType::Progressive || record.state != DimensionState::Valid)
            continue;
        if (!group.isEmpty() && record.groupId != group)
            continue;
        if (!complete(record)) {
            problem = presenterMessage("Progressive dimension record is incomplete");
            return false;
        }
        auto& list = members[record.groupId];
        if (list.empty())
            order.push_back(record.groupId);
        list.push_back(&record);
    }
    for (const QString& id : order) {
        std::vector<const DimensionRecord*>& list = members[id];
        // Stable, so members with equal groupOrder keep their list order: A, B, C with orders 2,
        // 1, 1 become B, C, A.
        std::stable_sort(list.begin(), list.end(),
            [](const DimensionRecord* a, const DimensionRecord* b) { return a->groupOrder < b->groupOrder; });
        // A refusal by the layout arrives as a standard or an Open CASCADE exception; both give
        // the same message.
        try {
            layoutProgressiveGroup(list, 1.0);
        } catch (const std::exception&) {
            problem = presenterMessage("Progressive dimension group layout is invalid");
            return false;
        } catch (const Standard_Failure&) {
            problem = presenterMessage("Progressive dimension group layout is invalid");
            return false;
        }
    }
    // On success problem stays as the caller passed it.
    return true;
}

} // namespace velto
