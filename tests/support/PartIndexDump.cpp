/*
 * Turns a part or a whole model index into plain text for comparison. A small builder collects one
 * record as a tag followed by space-separated fields, and the dump functions walk faces, edges and
 * vertices in their stored order, so a changed order shows up as a difference just as a changed
 * value does. The dump of a model is a header line followed by the dumps of its parts.
 */
#include "tests/support/PartIndexDump.h"

#include <TopoDS_Shape.hxx>

#include <cstdio>

namespace velto::test {

namespace {

// Builds one line of the dump. The appending methods return the line itself, so fields can be
// chained in the order they are to appear; the newline is added only when the text is taken.
class Line {
public:
    explicit Line(const char* tag) { m_text = tag; }

    Line& number(double value)
    {
        // A space, a sign, 17 digits, a point and an exponent such as e-308 take 25 characters, so
        // 40 leave room for the terminator too.
        char buffer[40];
        std::snprintf(buffer, sizeof buffer, " %.17g", value);
        m_text += buffer;
        return *this;
    }
    Line& integer(long long value)
    {
        m_text += ' ';
        m_text += QByteArray::number(value);
        return *this;
    }
    Line& point(const gp_Pnt& p) { return number(p.X()).number(p.Y()).number(p.Z()); }
    Line& direction(const gp_Dir& d) { return number(d.X()).number(d.Y()).number(d.Z()); }
    Line& word(const QByteArray& text)
    {
        m_text += ' ';
        m_text += text;
        return *this;
    }
    Line& list(const std::vector<int>& values)
    {
        // An empty list gives [] and the values 3 and 7 give [3,7], so the end of the list is
        // visible in the text.
        m_text += " [";
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (i)
                m_text += ',';
            m_text += QByteArray::number(values[i]);
        }
        m_text += ']';
        return *this;
    }
    // The sub-shape itself: its kind, orientation and whether it carries a
    // location, which is all that identifies it apart from its number.
    Line& shape(const TopoDS_Shape& s)
    {
        // A null shape has no type to report, so a word takes the place of the three numbers.
        if (s.IsNull())
            return word("null");
        return integer(static_cast<int>(s.ShapeType()))
            .integer(static_cast<int>(s.Orientation()))
            .integer(s.Location().IsIdentity() ? 0 : 1);
    }

    QByteArray text() const { return m_text + '\n'; }

private:
    QByteArray m_text;
};

} // namespace

QByteArray dumpPartIndex(const PartIndex& part)
{
    QByteArray out;
    out += Line("part").word(part.id.toUtf8()).word(part.name.toUtf8()).shape(part.shape).text();
    Line bounds("bounds");
    // The flag comes before the corners, so a part without bounds differs from one whose corners
    // happen to hold the same numbers.
    bounds.integer(part.hasBounds() ? 1 : 0).point(part.boundsMin()).point(part.boundsMax());
    out += bounds.text();
    for (const FaceRecord& f : part.faces) {
        Line line("F");
        line.integer(f.index)
            .shape(f.face)
            .integer(static_cast<int>(f.surfaceKind))
            .number(f.area())
            .point(f.centroid())
            .point(f.axisOrigin)
            .direction(f.axisDirection)
            .number(f.radius)
            .integer(f.hasAxis)
            .integer(f.hasRadius);
        // A face without a colour gets a word of its own, which keeps it apart from a black face,
        // written as 0 0 0.
        if (f.colour)
            line.word("colour").number(f.colour->red).number(f.colour->green).number(f.colour->blue);
        else
            line.word("nocolour");
        line.list(f.adjacentEdges);
        out += line.text();
    }
    for (const EdgeRecord& e : part.edges) {
        out += Line("E")
                   .integer(e.index)
                   .shape(e.edge)
                   .integer(static_cast<int>(e.curveKind))
                   .number(e.length)
                   .point(e.firstPoint)
                   .point(e.lastPoint)
                   .integer(e.closed)
                   .point(e.circleCenter)
                   .number(e.circleRadius)
                   .point(e.circleAxis.Location())
                   .direction(e.circleAxis.Direction())
                   .integer(e.isCircle)
                   .list(e.adjacentFaces)
                   .text();
    }
    for (const VertexRecord& v : part.vertices)
        out += Line("V").integer(v.index).shape(v.vertex).point(v.point).text();
    return out;
}

QByteArray dumpModelIndex(const ModelIndex& model)
{
    QByteArray out = Line("model").word(model.units.toUtf8()).word(model.sourceLengthUnit.toUtf8()).text();
    for (const PartIndex& part : model.parts)
        out += dumpPartIndex(part);
    return out;
}

} // namespace velto::test
