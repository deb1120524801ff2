#pragma once

#include "core/DimensionEnums.h"
#include "core/DimensionList.h"
#include "core/DimensionRecord.h"
#include "core/DimensionStyle.h"
#include "core/MeasurementResult.h"

#include <QString>
#include <QStringList>

#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include <cstddef>
#include <deque>
#include <optional>
#include <vector>

namespace velto {

// Owns the dimension records of the open model: gives new records their id
// and the current style, keeps whole-state undo and redo history, groups
// edits into transactions and performs the record edits. A plain class with
// no signals; callers refresh their views after a change that returned true.
// GUI thread only.
class DimensionService {
public:
    // Oldest undo (and redo) steps are dropped beyond this depth, so a long
    // automated session cannot grow the history without limit.
    static constexpr std::size_t maxUndoSteps = 1000;

    // Read access. findDimension compares ids exactly and takes the first
    // match; the pointer is valid until the next change.
    const DimensionList& records() const { return m_records; }
    const DimensionRecord* findDimension(const QString& id) const { return m_records.find(id); }
    const DimensionStyle& currentStyle() const { return m_currentStyle; }

    // No operation stores a record whose placement lies out of range, or
    // changes a number of its style to one out of range (see
    // DimensionLimits.h), or a text of it to one that is too long or holds
    // a control character (see DimensionTextLimit.h): such a change is
    // refused whole, with the reason in the result or the optional error
    // text, and changes nothing.

    // Creation. The record gets a new braceless UUID, a copy of the current
    // style and its precision, and no style override; one undo step.
    MeasurementResult commitMeasurement(DimensionRecord record);
    MeasurementResult commitDimension(DimensionRecord record);
    // All or nothing, one undo step for the whole batch. `ids` receives the
    // new ids in batch order; on failure it is empty and `error` says why.
    bool commitDimensionBatch(std::vector<DimensionRecord> records, QStringList& ids, QString& error);

    // One transaction at a time: a committed transaction is one undo step
    // back to its beginning; a rolled-back one restores the records, the
    // style and both histories as they were when it began.
    bool beginTransaction();
    bool commitTransaction();
    bool rollbackTransaction();
    bool inTransaction() const { return m_transaction.has_value(); }

    bool undo();
    bool redo();
    std::size_t undoDepth() const { return m_undo.size(); }
    std::size_t redoDepth() const { return m_redo.size(); }
    // Saves the current state as an undo step and forgets the redo history.
    void pushUndoSnapshot();

    // Edits; each returns true when it changed something.
    bool updateDimension(const DimensionRecord& record, QString* error = nullptr);
    // Replaces the stored record of the same id without an undo step of its
    // own, for what completes the change that stored it (the drawing view a
    // new measurement belongs to): one undo then takes both back.
    bool amendDimension(const DimensionRecord& record, QString* error = nullptr);
    bool removeDimensions(const QStringList& ids);
    bool removeDimension(const QString& id);
    // Takes back the record just committed (one that could not be shown),
    // with the undo step its commit made when that step is the newest, so
    // that undo never brings back what was reported as failed. Nothing else
    // in the history changes.
    bool withdrawDimension(const QString& id);
    // True whenever the group has members; an undo step only when the
    // numbering changes.
    bool normalizeProgressiveGroup(const QString& groupId);
    // `target` is DimensionKind::Radius or DimensionKind::Diameter.
    bool convertRadiusDiameter(const QString& id, DimensionKind target);
    bool toggleArrowMode(const QString& id);
    bool resetTextPlacement(const QString& id);
    // Every record's text back to its automatic place, as one undo step; no
    // step and false when no record had a place of its own.
    bool resetAllTextPlacements();
    bool setDimensionVisible(const QString& id, bool visible);
    bool setDimensionPrecision(const QString& id, int precision);
    // The name is trimmed and matched against the preset names ignoring case.
    bool applyPresetToDimension(const QString& id, const QString& presetName);
    // Refused, with the reason in `error`, when a number or text the style
    // changes lies out of range.
    bool setCurrentStyle(const DimensionStyle& style, bool applyToExisting, QString* error = nullptr);
    // No undo step.
    bool assignCoordinateSystem(const QString& id, const QString& coordinateSystemId, const QString& ownerPartId);
    bool replaceAllDimensions(std::vector<DimensionRecord> records, QString* error = nullptr);
    void clearDimensions();

    // Lifecycle: install a project's records and style without history (a
    // placement out of range is forgotten, for the layout to make again), or
    // forget everything for a new model (the current style stays).
    void loadDimensions(std::vector<DimensionRecord> records, const DimensionStyle& style);
    void clear();

    // Distance and length measurements: each builds its record and commits
    // it. On failure nothing is stored and the result carries the reason.
    MeasurementResult addStraightEdgeLength(const TopoDS_Edge& edge, const QString& id, const gp_Dir& viewDirection);
    MeasurementResult addPointOffset(const gp_Pnt& point1, const QString& id1, const gp_Pnt& point2, const QString& id2,
        const gp_Dir& viewDirection, DistanceAxis axis);
    MeasurementResult measureDirectionalDistance(const gp_Pnt& point1, const QString& id1, const gp_Pnt& point2,
        const QString& id2, const gp_Dir& viewDirection, DistanceAxis axisMode, const gp_Dir& measuringDirection);
    MeasurementResult addParallelEdgeDistance(
        const TopoDS_Edge& edge1, const QString& id1, const TopoDS_Edge& edge2, const QString& id2);
    MeasurementResult measureMinimumDistance(const TopoDS_Shape& shape1, const QString& id1, const TopoDS_Shape& shape2,
        const QString& id2, const gp_Dir& viewDirection);
    MeasurementResult measureArcLength(const TopoDS_Edge& edge, const QString& id);
    MeasurementResult measureWireLength(const std::vector<TopoDS_Edge>& edges, const QStringList& ids);
    MeasurementResult measureCoordinate(
        const gp_Pnt& point, const QString& id, DistanceAxis axis, const gp_Pnt& origin, const gp_Dir& viewDirection);
    MeasurementResult measureCoordinateInView(const gp_Pnt& point, const QString& id, DistanceAxis axisMode,
        const gp_Pnt& origin, const gp_Dir& measuringDirection, const gp_Dir& viewDirection);
    MeasurementResult measureCenterDistance(const TopoDS_Edge& edge1, const QString& id1, const TopoDS_Edge& edge2,
        const QString& id2, const gp_Dir& viewDirection);
    MeasurementResult measureAxisDistance(const TopoDS_Shape& shape1, const QString& id1, const TopoDS_Shape& shape2,
        const QString& id2, const gp_Dir& viewDirection);
    MeasurementResult measureParallelFaceDistance(const TopoDS_Face& face1, const QString& id1,
        const TopoDS_Face& face2, const QString& id2, const gp_Dir& viewDirection);

    // Radius, angle, area and note measurements, likewise.
    MeasurementResult addRadius(const TopoDS_Edge& edge, const QString& id);
    MeasurementResult addDiameter(const TopoDS_Edge& edge, const QString& id);
    MeasurementResult addDiameterLeader(const TopoDS_Edge& edge, const QString& id);
    MeasurementResult addEdgeAngle(
        const TopoDS_Edge& edge1, const QString& id1, const TopoDS_Edge& edge2, const QString& id2);
    MeasurementResult measureFaceAngle(
        const TopoDS_Face& face1, const QString& id1, const TopoDS_Face& face2, const QString& id2);
    MeasurementResult measureEdgeFaceAngle(
        const TopoDS_Edge& edge, const QString& edgeId, const TopoDS_Face& face, const QString& faceId);
    MeasurementResult measureThreePointAngle(const gp_Pnt& point1, const QString& id1, const gp_Pnt& vertex,
        const QString& vertexId, const gp_Pnt& point3, const QString& id3);
    MeasurementResult measureFaceArea(const TopoDS_Shape& shape, const QString& id);
    MeasurementResult measurePartVolume(const TopoDS_Shape& shape, const QString& id);
    // A leader note at `anchor` with its text at `textPoint`. With a text the
    // note is stored with it (as its style's value override, a "Custom"
    // style of its own) in the same single undo step.
    MeasurementResult addLeader(
        const gp_Pnt& anchor, const QString& id, const gp_Pnt& textPoint, const QString& text = QString());

private:
    struct Snapshot {
        DimensionList records;
        DimensionStyle style;
    };
    using History = std::deque<Snapshot>;

    struct Transaction {
        Snapshot start;
        History undo;
        History redo;
    };

    // Gives a record about to be stored its identity and the current style.
    void stampNewRecord(DimensionRecord& record) const;
    // Commits the result of a measurement when it succeeded.
    MeasurementResult commitIfOk(MeasurementResult result);
    static void pushBounded(History& history, Snapshot snapshot);
    // Undo and redo: the current state goes onto `to`, the newest of `from`
    // becomes current.
    bool stepHistory(History& from, History& to);
    // Gives the records at these list positions the group numbers 0, 1, 2, ...
    // in this order, copying only the records whose number changes.
    void renumberGroup(const std::vector<std::size_t>& members);
    template <typename Edit> bool editRecord(const QString& id, Edit edit);

    DimensionList m_records;
    History m_undo;
    History m_redo;
    DimensionStyle m_currentStyle;
    std::optional<Transaction> m_transaction;
};

} // namespace velto
