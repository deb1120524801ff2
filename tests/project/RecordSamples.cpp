/*
 * Builds the fixed records that the round trip and kept-members tests write and read back. The
 * values are picked to be hard on a text format: the ends of the double range, fractions with no
 * exact binary form, control characters, non-Latin text and ids in unusual spellings. Tests pick
 * some samples by position and quote some values in expected messages, so order and content are
 * both part of the contract: append new samples at the end. Each call builds its records anew, so
 * a test may change its copy freely.
 */
#include "tests/project/RecordSamples.h"

#include "core/DimensionLimits.h"
#include "project/DimensionRecordJson.h"

#include <QJsonObject>
#include <QString>

#include <limits>

namespace velto::test {

namespace {

// The largest finite double. A writer that rounds has no room above it: at ten digits it becomes
// 1.797693135e308, which no longer fits a double.
constexpr double kHuge = 1.7976931348623157e308;
// The smallest positive double. It turns into zero if anything on the way flushes or halves it.
constexpr double kDenormal = 4.9406564584124654e-324;

// Pads the number to twelve digits, so uuid(12) ends in 000000000012. The samples use 1 to 20 for
// the dimension kinds, 100 and 101 for further dimensions and 200 to 202 for roughness; a new
// sample needs a number outside these.
QString uuid(int n)
{
    return QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

// A point counts only together with its flag, so callers that want one stored must pass withPoint
// as true; otherwise the point stays at its default and the flag says there is none.
GeometryReference reference(const QString& id, ReferenceKind kind, bool withPoint = false, gp_Pnt point = {})
{
    GeometryReference r;
    r.id = id;
    r.type = kind;
    r.hasPoint = withPoint;
    r.point = point;
    // A stored signature the writer keeps: these ids name nothing in the
    // (empty) model the samples are written with.
    r.signature = QJsonObject { { QStringLiteral("kind"), QStringLiteral("face") },
        { QStringLiteral("partName"), QStringLiteral("Grundplatte \u00e4\u00f6") } };
    return r;
}

} // namespace

// A field left at its default would pass the round trip even if the reader dropped it, so a new
// style field needs a value here that differs from its default. The numbers must also stay inside
// the ranges the reader accepts, or the style is no longer a valid sample.
DimensionStyle unusualStyle()
{
    DimensionStyle s;
    s.name = QStringLiteral("\u5bf8\u6cd5 style");
    s.lengthUnit = DimensionUnit::InchFractional;
    s.angleUnit = DimensionUnit::Radian;
    s.precision = 8;
    s.leadingZero = false;
    s.trailingZeros = true;
    s.showUnitSuffix = true;
    s.prefix = QStringLiteral("\u2300");
    s.suffix = QStringLiteral(" \u05e2\u05d1\u05e8\u05d9\u05ea");
    s.aboveText = QStringLiteral("above\nline");
    s.belowText = QStringLiteral("%%");
    s.valueOverride = QStringLiteral("<>");
    s.dualDimensions = true;
    s.dualUnit = DimensionUnit::Metre;
    s.dualPrecision = 0;
    s.toleranceType = ToleranceType::Reference;
    // The numbers at the ends of their ranges (DimensionLimits.h).
    s.upperTolerance = kMaxTolerance;
    s.lowerTolerance = -kDenormal;
    s.toleranceClass = QStringLiteral("H7");
    s.quantity = 2147483647;
    s.valueSymbol = QStringLiteral("R");
    s.referenceParentheses = true;
    s.firstLineOffset = kMaxSheetGap;
    s.lineSpacing = 0.0;
    s.textHeightMm = 0.1;
    s.arrowSizeMm = 1e-300;
    s.toleranceTextHeightMm = 2.5;
    // About 22.857, with no finite binary or decimal form, so it comes back equal only if the text
    // carries enough digits.
    s.toleranceTextHeightPixels = 2.5 * (64.0 / 7.0);
    s.fontFamily = QStringLiteral("Noto Sans CJK JP");
    s.textHeightPixels = 1e-9;
    s.arrowSizePixels = kMaxScreenSize;
    s.extensionSizePixels = 3.0;
    s.progressiveOvershootPixels = 0.0;
    s.leaderLandingBeforeTextPixels = 0.0;
    s.leaderLandingAfterTextPaddingPixels = 0.0;
    s.textLineWeightMm = 0.13;
    s.dimensionLineWeightMm = 0.18;
    s.visibleLineWeightMm = 0.7;
    s.hiddenLineWeightMm = 0.35;
    s.dxfTextHeight = 5.0;
    s.dxfArrowSize = 0.01;
    s.dxfExtensionLineOffset = 0.0;
    s.dxfExtensionLineExtension = 0.0;
    s.dxfDimensionLineGap = 0.0;
    return s;
}

// Positions matter: 0 to 19 hold the kinds in numeric order, 20 is the record with everything set,
// then come the progressive and the wire length samples. The kept-members test takes 0, 20 and 1
// by index.
std::vector<DimensionRecord> sampleDimensions()
{
    std::vector<DimensionRecord> records;

    // One of every kind with the least references it takes.
    for (int kind = 0; kind < 20; ++kind) {
        DimensionRecord r;
        r.id = uuid(kind + 1);
        // Counts on the kinds being numbered from 0 without a gap. A kind numbered 20 or higher
        // gets no sample until the loop bound is raised.
        r.type = static_cast<DimensionKind>(kind);
        r.state = static_cast<DimensionState>(kind % 3);
        // The remainders spread the other enums over the kinds: kind 5 gets state 2, axis 1 and
        // arrow mode 2. State and arrow mode share a divisor, so they change in step and not every
        // pairing occurs.
        r.distanceAxis = static_cast<DistanceAxis>(kind % 4);
        r.arrowMode = static_cast<DimensionArrowMode>(kind % 3);
        // Steps of a tenth give values such as 10.1 that binary cannot hold exactly, so lost
        // digits show up as a difference.
        r.modelValue = 10.0 + kind * 0.1;
        const int count = dimensionReferenceRange(r.type).first;
        for (int i = 0; i < count; ++i)
            r.references.push_back(reference(QStringLiteral("P%1/E%2").arg(kind).arg(i + 1), ReferenceKind::Edge));
        records.push_back(r);
    }

    // Everything set, with unicode, extreme numbers and a corner extension.
    DimensionRecord full;
    // Braces and capitals are deliberate: the id has to come back as spelled, not in a normalised
    // form.
    full.id = QStringLiteral("{6BA7B810-9DAD-11D1-80B4-00C04FD430C8}");
    full.type = DimensionKind::ThreePointAngle;
    full.state = DimensionState::Dangling;
    // Covers two references with a point and one without. The ids follow different patterns on
    // purpose, since the reader has to take them as plain text.
    full.references
        = { reference(QStringLiteral("\u90e8\u54c1/V1"), ReferenceKind::Vertex, true, gp_Pnt(kHuge, -kHuge, 0.0)),
              reference(QStringLiteral("cs-part-1"), ReferenceKind::Vertex, true, gp_Pnt(kDenormal, 1e-300, -0.0)),
              reference(QStringLiteral("0:1:1:2"), ReferenceKind::Part) };
    full.references[2].resolved = false;
    full.measurementPoints = { gp_Pnt(1.0, 2.0, 3.0), gp_Pnt(-kHuge, kHuge, 0.1) };
    full.hasCornerExtension = true;
    // The three points go together: the reader does not use a corner extension that lacks one of
    // them. The kept-members test quotes the start of this object, apex and leg0, in its expected
    // notes, so changing these numbers means changing that text.
    full.apex = gp_Pnt(1.5, 2.5, 3.5);
    full.leg0 = gp_Pnt(0.1, 0.2, 0.3);
    full.leg1 = gp_Pnt(-0.1, -0.2, -0.3);
    full.modelValue = -kHuge;
    full.modelUnit = QStringLiteral("\u00b5m");
    full.styleName = QStringLiteral("Inspection");
    full.style = unusualStyle();
    full.styleOverride = true;
    full.placement.plane = gp_Pln(gp_Pnt(1.0, 2.0, 3.0), gp_Dir(0.0, 0.0, -1.0));
    full.placement.hasPlane = true;
    full.placement.direction = gp_Dir(0.0, 1.0, 0.0);
    full.placement.hasDirection = true;
    // The reader takes a text position only while its flag is true, so value and flag are set as a
    // pair; a position without the flag would be reported in a note instead of loaded.
    full.placement.textPosition = gp_Pnt(4.0, 5.0, 6.0);
    full.placement.hasTextPosition = true;
    full.placement.flyout = -12.75;
    full.placement.hasFlyout = true;
    full.placement.viewId = QStringLiteral("front");
    full.placement.placementPinned = true;
    full.placement.hasManualPlacement = true;
    full.placement.manualSide = QStringLiteral("left");
    full.placement.manualOffset = 7.5;
    full.placement.manualShift = -2.25;
    full.distanceAxis = DistanceAxis::Z;
    full.projectedAlongDirection = true;
    full.precision = 0;
    full.visible = false;
    full.arrowMode = DimensionArrowMode::External;
    full.groupId = QStringLiteral("g\u200f1");
    full.groupType = DimensionGroupType::Ordinate;
    // The largest 32-bit int. The number passes through JSON as a double, which holds it exactly.
    full.groupOrder = 2147483647;
    full.intentKey = QStringLiteral("hole:\u00d810");
    full.featureId = QStringLiteral("feature \"7\"");
    full.ownerPartId = QStringLiteral("\u0627\u0644\u062c\u0632\u0621");
    full.coordinateSystemId = QStringLiteral("cs-assembly");
    // Names none of the sample datums, which are datum-0 to datum-4 and one with a Japanese id.
    // The kept-members test still expects the project to load without a note.
    full.datumId = QStringLiteral("datum-A");
    // Line breaks, a tab and an escape character must be escaped in the JSON text. The bracket
    // also ends the hex escape in the source; a hex digit in its place would be read as part of
    // the character code.
    full.rationale = QStringLiteral("line\r\nbreak\ttab \x1b[31m");
    full.source = QStringLiteral("llm");
    records.push_back(full);

    // A progressive member stores its value as a magnitude; an empty
    // source stays empty.
    DimensionRecord progressive;
    progressive.id = uuid(100);
    progressive.type = DimensionKind::Coordinate;
    progressive.modelValue = 12.5;
    progressive.groupType = DimensionGroupType::Progressive;
    progressive.groupId = QStringLiteral("p");
    progressive.groupOrder = 0;
    progressive.source = QString();
    progressive.references = { reference(QStringLiteral("F1"), ReferenceKind::Face) };
    records.push_back(progressive);

    DimensionRecord wire;
    wire.id = uuid(101);
    wire.type = DimensionKind::WireLength;
    wire.modelValue = 0.0;
    for (int i = 0; i < 3; ++i)
        wire.references.push_back(reference(QStringLiteral("E%1").arg(i + 1), ReferenceKind::Edge));
    records.push_back(wire);
    return records;
}

// Order matters here as well: the kept-members test edits the first as a label on a face and the
// second as one on a leader.
std::vector<SurfaceRoughnessRecord> sampleRoughness()
{
    std::vector<SurfaceRoughnessRecord> records;
    SurfaceRoughnessRecord ra(reference(QStringLiteral("P1/F3"), ReferenceKind::Face), gp_Pnt(1.0, -2.0, 1e300));
    ra.id = uuid(200);
    ra.raValue = 1e-300;
    ra.state = DimensionState::Invalid;
    records.push_back(ra);

    SurfaceRoughnessRecord leader(
        reference(QStringLiteral("F\u0661"), ReferenceKind::Face, true, gp_Pnt(0.5, 0.5, 0.5)), gp_Pnt());
    leader.id = QStringLiteral("{") + uuid(201) + QStringLiteral("}");
    leader.notation = SurfaceRoughnessNotation::CompanyTriangle;
    leader.triangleCount = 3;
    leader.attachment.type = SurfaceRoughnessAttachmentType::LeaderLine;
    // The id of the first dimension sample, so in a project holding both the leader hangs on a
    // dimension that exists.
    leader.attachment.dimensionId = uuid(1);
    leader.attachment.parameter = 1.0;
    leader.attachment.fallbackSegment = SurfaceRoughnessSegment { gp_Pnt(0.0, 0.0, 0.0), gp_Pnt(kHuge, 0.0, 0.0) };
    leader.placement.hasTextPosition = true;
    leader.placement.textPosition = gp_Pnt(9.0, 8.0, 7.0);
    leader.visible = false;
    records.push_back(leader);

    // A leader without a fallback segment, so that an absent segment has to come back as absent
    // and not as one of zero length. Its dimension id names no sample.
    SurfaceRoughnessRecord noSegment(reference(QStringLiteral("F2"), ReferenceKind::Face), gp_Pnt(3.0, 3.0, 3.0));
    noSegment.id = uuid(202);
    noSegment.raValue = 6.3;
    noSegment.attachment.type = SurfaceRoughnessAttachmentType::LeaderLine;
    noSegment.attachment.dimensionId = QStringLiteral("\u5bf8\u6cd5");
    noSegment.attachment.parameter = 0.0;
    records.push_back(noSegment);
    return records;
}

// The first frame keeps its default axes and has the id that the second names as its parent; the
// relation and the full dimension refer to it too. The kept-members test repeats this frame and
// expects the copy to be renamed cs-assembly-2, so a change of id reaches that test.
std::vector<CoordinateSystemRecord> sampleCoordinateSystems()
{
    CoordinateSystemRecord bare;
    bare.id = QStringLiteral("cs-assembly");
    bare.type = CoordinateSystemType::Assembly;
    bare.source = QString();

    CoordinateSystemRecord full;
    full.id = QStringLiteral("cs-part-\u00e9");
    full.name = QStringLiteral("Teil \u00c4 \u05e9");
    full.type = CoordinateSystemType::Feature;
    full.ownerId = QStringLiteral("0:1:1:2");
    full.parentId = QStringLiteral("cs-assembly");
    full.origin = gp_Pnt(-kHuge, kDenormal, 1e-300);
    full.xDir = gp_Dir(0.0, 0.0, 1.0);
    full.yDir = gp_Dir(0.0, 0.0, 1.0); // parallel axes are not checked
    // gp_Dir normalises its input, so a slanted axis may shift in the last digit when read back.
    // The kept-members test compares files exactly and therefore replaces the axis at index 1 with
    // one along Y.
    full.zDir = gp_Dir(0.6, 0.8, 0.0);
    full.originRefId = QStringLiteral("P/V1");
    full.xRefId = QStringLiteral("P/E1");
    full.yRefId = QStringLiteral("P/E2");
    full.zRefId = QStringLiteral("P/F1");
    full.source = QStringLiteral("auto");
    full.locked = true;
    full.visible = false;
    // Kept as saved: the owning part is not in the model.
    full.signatures = QJsonObject { { QStringLiteral("owner"),
        QJsonObject { { QStringLiteral("kind"), QStringLiteral("part") },
            { QStringLiteral("partName"), QStringLiteral("Teil") } } } };
    full.dangling = true;
    return { bare, full };
}

// One bare datum for each type number from 0 to 4, then one with its text fields filled in. As
// with the dimension kinds, a type numbered 5 or higher needs the loop bound raised.
std::vector<DatumRecord> sampleDatums()
{
    std::vector<DatumRecord> records;
    for (int type = 0; type < 5; ++type) {
        DatumRecord d;
        d.id = QStringLiteral("datum-%1").arg(type);
        d.type = static_cast<DatumReferenceType>(type);
        records.push_back(d);
    }
    DatumRecord full;
    full.id = QStringLiteral("\u30c7\u30fc\u30bf\u30e0");
    full.name = QStringLiteral("A\nB");
    full.type = DatumReferenceType::Axis;
    full.ownerId = QStringLiteral("part");
    full.referenceId = QStringLiteral("part/F9");
    full.coordinateSystemId = QStringLiteral("cs-1");
    full.source = QString();
    full.locked = true;
    // The signature is held as a JSON object, so it can carry a number or a key of any name next
    // to the text members.
    full.referenceSignature = QJsonObject { { QStringLiteral("kind"), QStringLiteral("face") },
        { QStringLiteral("area"), 12.5 }, { QStringLiteral("futureKey"), QStringLiteral("kept") } };
    full.dangling = true;
    records.push_back(full);
    return records;
}

std::vector<AssemblyPartRelation> sampleRelations()
{
    AssemblyPartRelation relation;
    relation.id = QStringLiteral("rel-1");
    relation.assemblyCoordinateSystemId = QStringLiteral("cs-assembly");
    relation.partCoordinateSystemId = QStringLiteral("cs-part-1");
    relation.partId = QStringLiteral("0:1:1:2");
    relation.originInAssembly = gp_Pnt(100.0, -kHuge, 0.5);
    // A right-handed frame turned a quarter turn about Z: X points along the assembly's Y and Y
    // along its negative X. Whole unit components survive normalising unchanged, which the exact
    // file comparison needs.
    relation.xDir = gp_Dir(0.0, 1.0, 0.0);
    relation.yDir = gp_Dir(-1.0, 0.0, 0.0);
    relation.zDir = gp_Dir(0.0, 0.0, 1.0);
    relation.source = QStringLiteral("user");
    return { relation };
}

// One override per regime: the first leaves signature and dangling flag at their defaults, the
// second sets both, so the absent and the present case are each written and read.
std::vector<HoleDatumOverride> sampleOverrides()
{
    HoleDatumOverride common;
    common.holeId = QStringLiteral("hole-\u2460");
    common.regime = HoleDatumRegime::Common;
    HoleDatumOverride local;
    local.holeId = QStringLiteral("hole-2");
    local.regime = HoleDatumRegime::Local;
    local.source = QStringLiteral("auto");
    local.holeSignature
        = QJsonObject { { QStringLiteral("kind"), QStringLiteral("edge") }, { QStringLiteral("radius"), 5.0 } };
    local.dangling = true;
    return { common, local };
}

} // namespace velto::test
