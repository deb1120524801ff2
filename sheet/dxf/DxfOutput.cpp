/*
 * Builds a complete ASCII DXF file in memory and can pass finished content on to be written to
 * disk. The constructor writes the tables and blocks and leaves the ENTITIES section open; each
 * drawing method then checks its input, grows the extents and appends one entity; finish() closes
 * that section, adds the objects and puts the header in front. Records, blocks and entities refer
 * to each other by handles from the one counter in m_writer, so the order of the calls that draw
 * handles matters. Entities given after finish() are ignored.
 */
#include "sheet/dxf/DxfOutput.h"

#include "core/ExportFileWrite.h"
#include "sheet/dxf/DxfText.h"

#include <QDir>
#include <QFileInfo>

#include <dxflib/dl_writer_ascii.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace velto {

// dxflib's ASCII writer with its output kept in memory: the file is written
// in one piece by the caller, through a temporary file, so that a failed
// export never leaves a half-written target. dxflib's own writer would open
// the target path itself.
class DxfGroupWriter : public DL_WriterA {
public:
    // The base class gets an empty path, as the overrides below send their output to m_out
    // instead. The string is held by reference and must outlive the writer.
    explicit DxfGroupWriter(std::string& out)
        : DL_WriterA("", DL_Codes::AC1015)
        , m_out(out)
    {
    }

    // Writes twelve significant digits; NaN and infinities become 0. 210 comes out as "210" and
    // gains ".0", while 1e-07 already has an exponent and is left alone.
    void dxfReal(int gc, double value) const override
    {
        char buffer[40];
        std::snprintf(buffer, sizeof buffer, "%.12g", std::isfinite(value) ? value : 0.0);
        std::string text(buffer);
        // A DXF real always carries a decimal point.
        if (text.find_first_of(".eEn") == std::string::npos)
            text += ".0";
        code(gc);
        m_out += text;
        m_out += '\n';
    }
    void dxfInt(int gc, int value) const override
    {
        code(gc);
        m_out += std::to_string(value);
        m_out += '\n';
    }
    void dxfHex(int gc, int value) const override
    {
        char buffer[20];
        std::snprintf(buffer, sizeof buffer, "%X", static_cast<unsigned>(value));
        code(gc);
        m_out += buffer;
        m_out += '\n';
    }
    // A null pointer is written as an empty value. The string goes out as given, so drawing text
    // must be escaped first, as text() does; a line break in it would shift every later pair of
    // code and value.
    void dxfString(int gc, const char* value) const override { dxfString(gc, std::string(value ? value : "")); }
    void dxfString(int gc, const std::string& value) const override
    {
        code(gc);
        m_out += value;
        m_out += '\n';
    }

    void text(int gc, const QString& value) const { dxfString(gc, escapeDxfString(value).toStdString()); }
    // DXF spaces the coordinates of a point ten codes apart: gc 10 gives 10, 20 and 30, and gc 210
    // gives 210, 220 and 230.
    void point(int gc, const DxfVector& p) const
    {
        dxfReal(gc, p.x);
        dxfReal(gc + 10, p.y);
        dxfReal(gc + 20, p.z);
    }

private:
    void code(int gc) const
    {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%3d\n", gc);
        m_out += buffer;
    }

    std::string& m_out;
};

namespace {

double length(const DxfVector& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

DxfVector cross(const DxfVector& a, const DxfVector& b)
{
    return { a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x };
}

double dot(const DxfVector& a, const DxfVector& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The vector must not have zero length, or the division gives no usable result; normalOrZ filters
// out such normals beforehand.
DxfVector unit(const DxfVector& v)
{
    const double l = length(v);
    return { v.x / l, v.y / l, v.z / l };
}

bool finite(const DxfVector& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A usable unit normal, or +Z for a zero or broken one.
DxfVector normalOrZ(const DxfVector& normal)
{
    const double l = length(normal);
    if (!std::isfinite(l) || l < 1e-12)
        return { 0, 0, 1 };
    return unit(normal);
}

// Expects a unit normal. -Z does not count: it describes the same plane but turns the object axes
// round, so it needs the full object coordinate system.
bool isWorldZ(const DxfVector& normal)
{
    return std::abs(normal.x) < 1e-12 && std::abs(normal.y) < 1e-12 && normal.z > 0.0;
}

// The object coordinate system of a planar entity. Its axes are unit vectors at right angles, so
// the dot products in toOcs give a world point's coordinates along them. For the normal (0, 0, -1)
// the axes are (-1, 0, 0), (0, 1, 0) and (0, 0, -1), and the point (3, 4, 0) becomes (-3, 4, 0).
struct Ocs {
    DxfVector ax;
    DxfVector ay;
    DxfVector az;
    DxfVector toOcs(const DxfVector& p) const { return { dot(p, ax), dot(p, ay), dot(p, az) }; }
};

Ocs ocsFor(const DxfVector& normal)
{
    Ocs ocs;
    ocs.az = normal;
    ocs.ax = dxfOcsXAxis(normal);
    ocs.ay = unit(cross(normal, ocs.ax));
    return ocs;
}

// count must match the records that follow, and the caller closes the table with ENDTAB. The
// table's own handle comes back through the last parameter, because the records name it as their
// owner in group 330.
void writeSymbolTableHead(const DxfGroupWriter& w, const char* name, int count, unsigned long& handle)
{
    w.dxfString(0, "TABLE");
    w.dxfString(2, name);
    handle = w.handle(5);
    w.dxfString(330, "0");
    w.dxfString(100, "AcDbSymbolTable");
    w.dxfInt(70, count);
}

// Draws one handle for the record and does not return it; a caller that needs it reads
// getNextHandle() - 1 straight after this call, before another handle is drawn.
void writeRecordHead(const DxfGroupWriter& w, const char* type, const char* subclass, unsigned long owner)
{
    w.dxfString(0, type);
    w.handle(5);
    w.dxfHex(330, static_cast<int>(owner));
    w.dxfString(100, "AcDbSymbolTableRecord");
    w.dxfString(100, subclass);
}

void writeLinetype(const DxfGroupWriter& w, unsigned long table, const DxfLinetype& linetype)
{
    writeRecordHead(w, "LTYPE", "AcDbLinetypeTableRecord", table);
    w.text(2, linetype.name);
    w.dxfInt(70, 0);
    w.text(3, linetype.description);
    w.dxfInt(72, 65);
    w.dxfInt(73, static_cast<int>(linetype.pattern.size()));
    // Group 40 is the length of one whole repeat, so gaps count by their size: a dash of 12 and a
    // gap of -3 make 15.
    double total = 0.0;
    for (double element : linetype.pattern)
        total += std::abs(element);
    w.dxfReal(40, total);
    for (double element : linetype.pattern) {
        w.dxfReal(49, element);
        w.dxfInt(74, 0);
    }
}

} // namespace

DxfVector dxfOcsXAxis(const DxfVector& normal)
{
    // A normal close to Z is crossed with world Y, since its product with world Z would shrink
    // towards zero: (0, 0, 1) gives (1, 0, 0). Other normals use world Z: (1, 0, 0) gives (0, 1,
    // 0). A reader applies the same rule to the normal alone, so the limit must stay as DXF fixes
    // it.
    const double limit = 1.0 / 64.0;
    const DxfVector axis = (std::abs(normal.x) < limit && std::abs(normal.y) < limit) ? cross({ 0, 1, 0 }, normal)
                                                                                      : cross({ 0, 0, 1 }, normal);
    return unit(axis);
}

// m_writer holds a reference to m_body, so the class must keep m_body declared before it: members
// are created in that order and destroyed in reverse. The body starts at TABLES, because the
// header can only be written once the drawing is complete.
DxfOutput::DxfOutput(const DxfDocumentSpec& spec)
    : m_spec(spec)
    , m_writer(std::make_unique<DxfGroupWriter>(m_body))
{
    const DxfGroupWriter& w = *m_writer;
    w.dxfString(0, "SECTION");
    w.dxfString(2, "TABLES");

    unsigned long table = 0;
    writeSymbolTableHead(w, "VPORT", m_spec.activeViewport ? 1 : 0, table);
    if (m_spec.activeViewport) {
        const DxfActiveViewport& v = *m_spec.activeViewport;
        writeRecordHead(w, "VPORT", "AcDbViewportTableRecord", table);
        w.dxfString(2, "*Active");
        w.dxfInt(70, 0);
        w.dxfReal(10, 0.0);
        w.dxfReal(20, 0.0);
        w.dxfReal(11, 1.0);
        w.dxfReal(21, 1.0);
        w.dxfReal(12, v.centerX);
        w.dxfReal(22, v.centerY);
        w.dxfReal(13, 0.0);
        w.dxfReal(23, 0.0);
        w.dxfReal(14, 10.0);
        w.dxfReal(24, 10.0);
        w.dxfReal(15, 10.0);
        w.dxfReal(25, 10.0);
        w.point(16, { 0, 0, 1 });
        w.point(17, { 0, 0, 0 });
        w.dxfReal(40, v.viewHeight);
        w.dxfReal(41, v.aspectRatio);
        w.dxfReal(42, 50.0);
        w.dxfReal(43, 0.0);
        w.dxfReal(44, 0.0);
        w.dxfReal(50, 0.0);
        w.dxfReal(51, 0.0);
        w.dxfInt(71, 0);
        w.dxfInt(72, 100);
        w.dxfInt(73, 1);
        w.dxfInt(74, 3);
        w.dxfInt(75, 0);
        w.dxfInt(76, 0);
        w.dxfInt(77, 0);
        w.dxfInt(78, 0);
        w.dxfInt(60, 7);
    }
    w.dxfString(0, "ENDTAB");

    std::vector<DxfLinetype> linetypes { { QStringLiteral("BYLAYER"), {}, {} }, { QStringLiteral("BYBLOCK"), {}, {} },
        { QStringLiteral("CONTINUOUS"), QStringLiteral("Solid line"), {} } };
    // Spec entries with one of the three fixed names in any letter case, such as "Continuous", are
    // dropped so that none of those is defined twice. The table's count is taken after this
    // filter.
    for (const DxfLinetype& linetype : m_spec.linetypes) {
        const QString upper = linetype.name.toUpper();
        if (upper != QLatin1String("BYLAYER") && upper != QLatin1String("BYBLOCK")
            && upper != QLatin1String("CONTINUOUS"))
            linetypes.push_back(linetype);
    }
    writeSymbolTableHead(w, "LTYPE", static_cast<int>(linetypes.size()), table);
    for (const DxfLinetype& linetype : linetypes)
        writeLinetype(w, table, linetype);
    w.dxfString(0, "ENDTAB");

    // Layer "0" keeps these values: a spec layer of that name is passed over, so its colour and
    // line type have no effect.
    std::vector<DxfLayer> layers { { QStringLiteral("0"), 7, 25, QStringLiteral("CONTINUOUS") } };
    for (const DxfLayer& layer : m_spec.layers) {
        if (layer.name != QLatin1String("0"))
            layers.push_back(layer);
    }
    writeSymbolTableHead(w, "LAYER", static_cast<int>(layers.size()), table);
    for (const DxfLayer& layer : layers) {
        writeRecordHead(w, "LAYER", "AcDbLayerTableRecord", table);
        w.text(2, layer.name);
        w.dxfInt(70, 0);
        w.dxfInt(62, layer.colorIndex);
        w.text(6, layer.linetype);
        w.dxfInt(370, layer.lineweight);
    }
    w.dxfString(0, "ENDTAB");

    writeSymbolTableHead(w, "STYLE", 1, table);
    writeRecordHead(w, "STYLE", "AcDbTextStyleTableRecord", table);
    // Read before anything else draws a handle; the dimension style further down points to this
    // text style with it.
    const unsigned long styleHandle = w.getNextHandle() - 1;
    w.text(2, m_spec.textStyle.name);
    w.dxfInt(70, 0);
    w.dxfReal(40, m_spec.textStyle.fixedHeight);
    w.dxfReal(41, 1.0);
    w.dxfReal(50, 0.0);
    w.dxfInt(71, 0);
    // With a fixed height of 0, where the height varies per text, the last height used falls back
    // to 2.5.
    w.dxfReal(42, m_spec.textStyle.fixedHeight > 0.0 ? m_spec.textStyle.fixedHeight : 2.5);
    w.text(3, m_spec.textStyle.font);
    w.dxfString(4, "");
    w.dxfString(0, "ENDTAB");

    writeSymbolTableHead(w, "VIEW", 0, table);
    w.dxfString(0, "ENDTAB");
    writeSymbolTableHead(w, "UCS", 0, table);
    w.dxfString(0, "ENDTAB");

    writeSymbolTableHead(w, "APPID", 1, table);
    writeRecordHead(w, "APPID", "AcDbRegAppTableRecord", table);
    w.dxfString(2, "ACAD");
    w.dxfInt(70, 0);
    w.dxfString(0, "ENDTAB");

    writeSymbolTableHead(w, "DIMSTYLE", m_spec.dimensionStyle ? 1 : 0, table);
    w.dxfString(100, "AcDbDimStyleTable");
    if (m_spec.dimensionStyle) {
        const DxfDimensionStyle& d = *m_spec.dimensionStyle;
        // A dimension style's handle is group 105, not 5.
        w.dxfString(0, "DIMSTYLE");
        w.handle(105);
        w.dxfHex(330, static_cast<int>(table));
        w.dxfString(100, "AcDbSymbolTableRecord");
        w.dxfString(100, "AcDbDimStyleTableRecord");
        w.dxfString(2, "Standard");
        w.dxfInt(70, 0);
        w.dxfReal(41, d.arrowSize);
        w.dxfReal(42, d.extensionLineOffset);
        w.dxfReal(44, d.extensionLineExtension);
        w.dxfInt(77, 1);
        w.dxfReal(140, d.textHeight);
        w.dxfReal(147, d.dimensionLineGap);
        w.dxfInt(176, d.colorIndex);
        w.dxfInt(177, d.colorIndex);
        w.dxfInt(178, d.colorIndex);
        w.dxfInt(271, d.decimals);
        w.dxfInt(277, 2);
        w.dxfInt(278, 46);
        w.dxfHex(340, static_cast<int>(styleHandle));
    }
    w.dxfString(0, "ENDTAB");

    writeSymbolTableHead(w, "BLOCK_RECORD", 2, table);
    writeRecordHead(w, "BLOCK_RECORD", "AcDbBlockTableRecord", table);
    m_modelSpaceRecord = w.getNextHandle() - 1;
    w.dxfString(2, "*Model_Space");
    writeRecordHead(w, "BLOCK_RECORD", "AcDbBlockTableRecord", table);
    const unsigned long paperSpaceRecord = w.getNextHandle() - 1;
    w.dxfString(2, "*Paper_Space");
    w.dxfString(0, "ENDTAB");
    w.dxfString(0, "ENDSEC");

    w.dxfString(0, "SECTION");
    w.dxfString(2, "BLOCKS");
    // Each block record gets a BLOCK and ENDBLK pair that names it as owner. Both blocks stay
    // empty, as the model space entities go into the ENTITIES section; group 67 marks the paper
    // space pair.
    for (const auto& [name, record] :
        { std::pair { "*Model_Space", m_modelSpaceRecord }, std::pair { "*Paper_Space", paperSpaceRecord } }) {
        const bool paper = record == paperSpaceRecord;
        w.dxfString(0, "BLOCK");
        w.handle(5);
        w.dxfHex(330, static_cast<int>(record));
        w.dxfString(100, "AcDbEntity");
        if (paper)
            w.dxfInt(67, 1);
        w.dxfString(8, "0");
        w.dxfString(100, "AcDbBlockBegin");
        w.dxfString(2, name);
        w.dxfInt(70, 0);
        w.point(10, { 0, 0, 0 });
        w.dxfString(3, name);
        w.dxfString(1, "");
        w.dxfString(0, "ENDBLK");
        w.handle(5);
        w.dxfHex(330, static_cast<int>(record));
        w.dxfString(100, "AcDbEntity");
        if (paper)
            w.dxfInt(67, 1);
        w.dxfString(8, "0");
        w.dxfString(100, "AcDbBlockEnd");
    }
    w.dxfString(0, "ENDSEC");

    w.dxfString(0, "SECTION");
    w.dxfString(2, "ENTITIES");
}

// Defined here because the header only forward-declares DxfGroupWriter, and unique_ptr needs the
// complete type to delete it.
DxfOutput::~DxfOutput() = default;

// Writes the part that the entities share; the caller goes on with the subclass marker of its own
// type. It is called only once the input has passed its checks, so m_entityCount matches what is
// in the file. Without a lineweight, group 370 is left out and the entity takes that of its layer.
void DxfOutput::beginEntity(const char* type, const QString& layer, std::optional<int> lineweight)
{
    const DxfGroupWriter& w = *m_writer;
    w.dxfString(0, type);
    w.handle(5);
    w.dxfHex(330, static_cast<int>(m_modelSpaceRecord));
    w.dxfString(100, "AcDbEntity");
    w.text(8, layer);
    if (lineweight)
        w.dxfInt(370, *lineweight);
    ++m_entityCount;
}

void DxfOutput::extend(const DxfVector& p)
{
    // The first point sets both corners; starting from the zero defaults would pull the origin
    // into every box.
    if (!m_hasExtents) {
        m_extentMin = p;
        m_extentMax = p;
        m_hasExtents = true;
        return;
    }
    m_extentMin = { std::min(m_extentMin.x, p.x), std::min(m_extentMin.y, p.y), std::min(m_extentMin.z, p.z) };
    m_extentMax = { std::max(m_extentMax.x, p.x), std::max(m_extentMax.y, p.y), std::max(m_extentMax.z, p.z) };
}

// Bounds a tilted circle or arc by the sphere around it: the box may be larger than the curve but
// does not cut it off.
void DxfOutput::extendBall(const DxfVector& centre, double radius)
{
    const double r = std::abs(radius);
    extend({ centre.x - r, centre.y - r, centre.z - r });
    extend({ centre.x + r, centre.y + r, centre.z + r });
}

void DxfOutput::extendPlanarArc(const DxfVector& centre, double radius, double startDeg, double endDeg)
{
    constexpr double toRadians = 3.14159265358979323846 / 180.0;
    auto at = [&](double degrees) {
        return DxfVector { centre.x + radius * std::cos(degrees * toRadians),
            centre.y + radius * std::sin(degrees * toRadians), centre.z };
    };
    // The arc runs counter-clockwise, so the sweep is brought into the range above 0 and up to
    // 360. From 350 to 10, fmod gives -340 and the sweep becomes 20; the loop below then meets
    // 360, the rightmost point. Equal angles, or 0 and 360, give a whole circle.
    double sweep = std::fmod(endDeg - startDeg, 360.0);
    if (sweep <= 0.0)
        sweep += 360.0;
    extend(at(startDeg));
    extend(at(startDeg + sweep));
    // Every quarter turn the arc passes is an extreme point.
    for (double quarter = std::ceil(startDeg / 90.0) * 90.0; quarter < startDeg + sweep; quarter += 90.0)
        extend(at(quarter));
}

void DxfOutput::extendPlanarEllipse(
    const DxfVector& centre, const DxfVector& majorAxis, double ratio, double startParam, double endParam)
{
    // centre + a cos s + b sin s, b the long axis turned a quarter and
    // shortened by the ratio.
    const double ax = majorAxis.x;
    const double ay = majorAxis.y;
    const double bx = -ratio * ay;
    const double by = ratio * ax;
    auto at = [&](double s) {
        return DxfVector { centre.x + ax * std::cos(s) + bx * std::sin(s),
            centre.y + ay * std::cos(s) + by * std::sin(s), centre.z };
    };
    constexpr double turn = 2.0 * 3.14159265358979323846;
    double sweep = std::fmod(endParam - startParam, turn);
    if (sweep <= 0.0)
        sweep += turn;
    extend(at(startParam));
    extend(at(startParam + sweep));
    // Each coordinate turns where its wave does, every half turn.
    for (const double turning : { std::atan2(bx, ax), std::atan2(by, ay) }) {
        // Starts at the first turning point at or after startParam and goes on in steps of pi. For
        // a long axis of (10, 0) and a ratio of 0.5, x turns at 0 and pi, and y at pi/2 and 3
        // pi/2, so the whole ellipse gets a box of 20 by 10.
        for (double s = turning + std::ceil((startParam - turning) / (0.5 * turn)) * 0.5 * turn; s < startParam + sweep;
             s += 0.5 * turn)
            extend(at(s));
    }
}

void DxfOutput::line(const DxfVector& start, const DxfVector& end, const QString& layer, std::optional<int> lineweight)
{
    // Nothing is touched before this guard, so a line that is left out neither widens the extents
    // nor draws a handle. The other drawing methods keep the same order.
    if (m_finished || !finite(start) || !finite(end))
        return;
    extend(start);
    extend(end);
    beginEntity("LINE", layer, lineweight);
    m_writer->dxfString(100, "AcDbLine");
    m_writer->point(10, start);
    m_writer->point(11, end);
}

void DxfOutput::circle(const DxfVector& centre, double radius, const QString& layer, const DxfVector& normal,
    std::optional<int> lineweight)
{
    if (m_finished || !finite(centre) || !std::isfinite(radius))
        return;
    const DxfVector n = normalOrZ(normal);
    if (isWorldZ(n))
        extendPlanarArc(centre, radius, 0.0, 360.0);
    else
        extendBall(centre, radius);
    beginEntity("CIRCLE", layer, lineweight);
    m_writer->dxfString(100, "AcDbCircle");
    // Object and world axes agree here, so the centre goes out as it is, and group 210, whose
    // default is +Z, can be left out.
    if (isWorldZ(n)) {
        m_writer->point(10, centre);
        m_writer->dxfReal(40, radius);
        return;
    }
    // The centre moves into object coordinates, while the normal in group 210 stays in world
    // coordinates, which lets a reader rebuild the axes and turn the centre back.
    const Ocs ocs = ocsFor(n);
    m_writer->point(10, ocs.toOcs(centre));
    m_writer->dxfReal(40, radius);
    m_writer->point(210, n);
}

void DxfOutput::arc(const DxfVector& centre, double radius, const DxfVector& start, const DxfVector& end,
    const QString& layer, const DxfVector& normal, std::optional<int> lineweight)
{
    if (m_finished || !finite(centre) || !finite(start) || !finite(end) || !std::isfinite(radius))
        return;
    const DxfVector n = normalOrZ(normal);
    const Ocs ocs = ocsFor(n);
    const DxfVector c = ocs.toOcs(centre);
    const DxfVector s = ocs.toOcs(start);
    const DxfVector e = ocs.toOcs(end);
    constexpr double degrees = 180.0 / 3.14159265358979323846;
    // Angles are measured from the object x axis and lie between -180 and 180. With the centre at
    // the origin and a +Z normal, a start of (10, 0, 0) and an end of (0, -10, 0) give 0 and -90,
    // a counter-clockwise sweep of 270 degrees.
    const double startAngle = std::atan2(s.y - c.y, s.x - c.x) * degrees;
    const double endAngle = std::atan2(e.y - c.y, e.x - c.x) * degrees;
    // For +Z the object axes are the world's, so c can stand in for the centre. Off that plane c
    // is no longer a world point and must not reach the extents.
    if (isWorldZ(n))
        extendPlanarArc(c, radius, startAngle, endAngle);
    else
        extendBall(centre, radius);
    beginEntity("ARC", layer, lineweight);
    m_writer->dxfString(100, "AcDbCircle");
    m_writer->point(10, c);
    m_writer->dxfReal(40, radius);
    if (!isWorldZ(n))
        m_writer->point(210, n);
    m_writer->dxfString(100, "AcDbArc");
    m_writer->dxfReal(50, startAngle);
    m_writer->dxfReal(51, endAngle);
}

void DxfOutput::arcInPlane(const DxfVector& centre, double radius, double startDeg, double endDeg, const QString& layer)
{
    if (m_finished || !finite(centre) || !std::isfinite(radius) || !std::isfinite(startDeg) || !std::isfinite(endDeg))
        return;
    // The angles are written as given, without wrapping; the extents read an end below the start
    // as passing through 0.
    extendPlanarArc(centre, radius, startDeg, endDeg);
    beginEntity("ARC", layer, std::nullopt);
    m_writer->dxfString(100, "AcDbCircle");
    m_writer->point(10, centre);
    m_writer->dxfReal(40, radius);
    m_writer->dxfString(100, "AcDbArc");
    m_writer->dxfReal(50, startDeg);
    m_writer->dxfReal(51, endDeg);
}

void DxfOutput::ellipseInPlane(const DxfVector& centre, const DxfVector& majorAxis, double ratio, double startParam,
    double endParam, const QString& layer)
{
    if (m_finished || !finite(centre) || !finite(majorAxis) || !std::isfinite(ratio) || !std::isfinite(startParam)
        || !std::isfinite(endParam) || !(ratio > 0.0) || ratio > 1.0)
        return;
    extendPlanarEllipse(centre, majorAxis, ratio, startParam, endParam);
    beginEntity("ELLIPSE", layer, std::nullopt);
    m_writer->dxfString(100, "AcDbEllipse");
    m_writer->point(10, centre);
    // The z part of majorAxis is dropped so that the long axis stays in the XY plane, which the
    // extents also assume.
    m_writer->point(11, { majorAxis.x, majorAxis.y, 0.0 });
    m_writer->dxfReal(40, ratio);
    m_writer->dxfReal(41, startParam);
    m_writer->dxfReal(42, endParam);
}

void DxfOutput::mtext(const DxfMText& text, const QString& layer)
{
    if (m_finished || !finite(text.position) || !std::isfinite(text.height) || !std::isfinite(text.rotationDeg))
        return;
    extend(text.position);
    beginEntity("MTEXT", layer, text.lineweight);
    const DxfGroupWriter& w = *m_writer;
    w.dxfString(100, "AcDbMText");
    w.point(10, text.position);
    w.dxfReal(40, text.height);
    w.dxfReal(41, 0.0);
    w.dxfInt(71, static_cast<int>(text.attachment));
    w.dxfInt(72, 1);
    // Escaping comes before splitting so that the limit counts the characters really written. Even
    // an empty text gives one chunk, so back() is valid. The last chunk goes into group 1 and the
    // ones before it into group 3.
    const QStringList chunks = splitMTextChunks(escapeMText(text.text));
    for (qsizetype i = 0; i + 1 < chunks.size(); ++i)
        w.dxfString(3, chunks[i].toStdString());
    w.dxfString(1, chunks.back().toStdString());
    w.text(7, text.style);
    if (std::abs(text.rotationDeg) > 0.0) {
        // The direction vector says the rotation without the radians or
        // degrees doubt of group 50.
        const double radians = text.rotationDeg * 3.14159265358979323846 / 180.0;
        w.point(11, { std::cos(radians), std::sin(radians), 0.0 });
    }
    w.dxfInt(73, 1);
    w.dxfReal(44, text.lineSpacingFactor);
}

QByteArray DxfOutput::finish()
{
    // Runs once; a later call only rebuilds the header and returns the same file.
    if (!m_finished) {
        const DxfGroupWriter& w = *m_writer;
        w.dxfString(0, "ENDSEC");
        w.dxfString(0, "SECTION");
        w.dxfString(2, "OBJECTS");
        w.dxfString(0, "DICTIONARY");
        const unsigned long root = w.handle(5);
        w.dxfString(330, "0");
        w.dxfString(100, "AcDbDictionary");
        w.dxfInt(281, 1);
        w.dxfString(3, "ACAD_GROUP");
        // The handle of the next dictionary, read ahead: nothing may draw a handle between here
        // and the handle(5) below, or ACAD_GROUP would point at the wrong object.
        const unsigned long groups = w.getNextHandle();
        w.dxfHex(350, static_cast<int>(groups));
        w.dxfString(0, "DICTIONARY");
        w.handle(5);
        w.dxfHex(330, static_cast<int>(root));
        w.dxfString(100, "AcDbDictionary");
        w.dxfInt(281, 1);
        w.dxfString(0, "ENDSEC");
        w.dxfString(0, "EOF");
        m_finished = true;
    }

    // The header is written last but placed first, because the extents and the next free handle
    // are known only now. It has a writer of its own, whose handle counter is not used.
    std::string header;
    DxfGroupWriter h(header);
    h.dxfString(999, "Velto");
    h.dxfString(0, "SECTION");
    h.dxfString(2, "HEADER");
    h.dxfString(9, "$ACADVER");
    h.dxfString(1, "AC1015");
    h.dxfString(9, "$DWGCODEPAGE");
    h.dxfString(3, "ANSI_1252");
    h.dxfString(9, "$HANDSEED");
    // $HANDSEED has to lie above every handle in the file, so it comes from the body's writer
    // after the last dictionary has drawn its own.
    h.dxfHex(5, static_cast<int>(m_writer->getNextHandle()));
    for (const auto& [name, value] : m_spec.headerInts) {
        h.text(9, name);
        h.dxfInt(70, value);
    }
    if (m_hasExtents) {
        h.dxfString(9, "$EXTMIN");
        h.point(10, m_extentMin);
        h.dxfString(9, "$EXTMAX");
        h.point(10, m_extentMax);
    }
    h.dxfString(0, "ENDSEC");
    return QByteArray::fromStdString(header + m_body);
}

bool writeFileAtomically(const QString& path, const QByteArray& content, const QString& writeFailedMessage,
    const QString& replaceFailedMessage, QString* error)
{
    QString message;
    const ExportWrite written = writeExportFile(path, QStringLiteral("dxf"), content, message);
    if (written == ExportWrite::Written)
        return true;
    if (!error)
        return false;
    // These two outcomes use the caller's wording; the others are described by exportWriteFailure,
    // which also gets the message from the write.
    if (written == ExportWrite::WriteFailed)
        *error = writeFailedMessage;
    else if (written == ExportWrite::ReplaceFailed)
        *error = replaceFailedMessage;
    else
        *error = exportWriteFailure(written, path, message);
    return false;
}

} // namespace velto
