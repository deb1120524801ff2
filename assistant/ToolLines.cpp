// The console lines the tools are translated into. Each builder reads every
// argument as what it is in the line (a word, the text at the end, a whole
// line; see ToolArguments.h), so no value can split into other words or
// change on the way; the interpreter judges the rest.
#include "assistant/ToolLines.h"

#include "assistant/MeasurementTools.h"
#include "assistant/ToolArguments.h"
#include "core/DisplayText.h"

#include <array>

namespace velto {

using namespace Qt::StringLiterals;

namespace {

ToolLine refuse(const QString& error)
{
    return ToolLine { QString(), error };
}

ToolLine line(const QString& text)
{
    return ToolLine { text, QString() };
}

QString optionalWord(const QString& word)
{
    return word.isEmpty() ? QString() : u' ' + word;
}

// A console line passed on as the client wrote it. A blank one would run
// nothing and answer nothing, which a client cannot tell from a success.
ToolLine consoleLine(ToolArgReader& args, const QString& key, const QString& what)
{
    const QString text = args.line(key);
    if (text.trimmed().isEmpty())
        return refuse(u"%1 needs %2 in '%3'; it is empty"_s.arg(args.tool(), what, key));
    return line(text);
}

ToolLine describeModel(ToolArgReader& args)
{
    const QString format = args.lowerWord(u"format"_s);
    QString text = u"describe"_s;
    if (format == u"json"_s)
        text += u" json"_s;
    else if (format == u"features"_s)
        text += u" features"_s;
    else if (!format.isEmpty() && format != u"prose"_s)
        return refuse(u"Unknown format \"%1\": use \"prose\", \"json\" or \"features\""_s.arg(format));
    return line(text + optionalWord(args.word(u"part"_s)));
}

ToolLine deleteDimensions(ToolArgReader& args)
{
    const QStringList ids = args.words(u"ids"_s);
    // The console would answer an empty list with its usage line, which
    // names a command the client never sent.
    if (ids.isEmpty())
        return refuse(u"delete_dimensions needs at least one dimension id in 'ids'"_s);
    QString text = u"dimension delete"_s;
    for (qsizetype i = 0; i < ids.size(); ++i) {
        if (ids[i].isEmpty())
            return refuse(u"delete_dimensions: element %1 of 'ids' is empty"_s.arg(i + 1));
        text += u' ' + ids[i];
    }
    return line(text);
}

// A refusal names the two formats the schema offers; the console's own
// would name a third. That third, dxf, still runs: a client that learnt it
// from the console keeps it.
ToolLine exportDimensions(ToolArgReader& args)
{
    const QString format = args.word(u"format"_s);
    const QString lower = format.toLower();
    const QString path = args.text(u"path"_s);
    if (lower != u"json"_s && lower != u"csv"_s && lower != u"dxf"_s)
        return refuse(u"export_dimensions: the format must be \"json\" or \"csv\", not \"%1\""_s.arg(format));
    return line(u"dimension export %1 %2"_s.arg(format, path));
}

ToolLine autoArrangeDimensions(ToolArgReader& args)
{
    const QString group = args.word(u"group"_s);
    QString text = u"dimension auto-arrange "_s + (group.isEmpty() ? u"all"_s : group);
    if (args.has(u"spacing"_s))
        text += u' ' + args.number(u"spacing"_s);
    return line(text);
}

ToolLine placeDimension(ToolArgReader& args)
{
    QString selector = args.word(u"dimension"_s);
    if (selector.isEmpty()) {
        const QString feature = args.word(u"feature"_s);
        const QString kind = args.lowerWord(u"kind"_s);
        const QString axis = args.lowerWord(u"axis"_s);
        if (feature.isEmpty() || kind.isEmpty())
            return refuse(u"place_dimension needs either 'dimension' (id/intent key) or 'feature' + 'kind'"_s);
        // A client that scoped the feature with "part" when it made the
        // dimension (dimension_feature takes it) scopes it so here too.
        selector = scopeFeatureToPart(feature, args.word(u"part"_s)) + u'/' + kind;
        // The interpreter's selector takes "*" for any run of characters, so
        // one line of a multi-axis position is "<feature>/position*/x".
        if (!axis.isEmpty())
            selector += u"*/"_s + axis;
    }
    if (args.has(u"delta"_s))
        return line(u"dimension nudge %1 %2"_s.arg(selector, args.number(u"delta"_s)));
    const QString side = args.lowerWord(u"side"_s);
    if (side.isEmpty() || !args.has(u"offset"_s))
        return refuse(u"place_dimension needs 'side' and 'offset' (or 'delta')"_s);
    QString text = u"dimension place %1 %2 %3"_s.arg(selector, side, args.number(u"offset"_s));
    if (args.has(u"shift"_s))
        text += u' ' + args.number(u"shift"_s);
    return line(text);
}

ToolLine setView(ToolArgReader& args)
{
    const QString view = args.text(u"view"_s);
    if (view.isEmpty())
        return refuse(u"Usage: set_view view=front|...|face:<id>|fit"_s);
    if (view.startsWith(u"face:"_s, Qt::CaseInsensitive))
        return line(u"view face "_s + view.mid(5).trimmed());
    return line(u"view "_s + view.toLower());
}

ToolLine dimensionHoles(ToolArgReader& args)
{
    const QString style = args.lowerWord(u"style"_s);
    const QString part = args.word(u"part"_s);
    QString text = u"holes dimension"_s;
    if (style == u"progressive"_s || style == u"cumulative"_s)
        text += u" progressive"_s;
    else if (style == u"point-distance"_s || style == u"positions"_s)
        text += u" point-distance"_s;
    else if (!style.isEmpty())
        return refuse(u"Unknown style \"%1\": use \"point-distance\" or \"progressive\""_s.arg(style));
    return line(text + optionalWord(part));
}

ToolLine dimensionProfile(ToolArgReader& args)
{
    const QString part = args.word(u"part"_s);
    QStringList faces = args.words(u"faces"_s);
    faces.removeAll(QString());
    // Face numbers are only unique within a part.
    if (!faces.isEmpty() && part.isEmpty())
        return refuse(u"Specify 'part' when passing 'faces'"_s);
    QString text = u"profile dimension"_s + optionalWord(part);
    for (const QString& face : faces)
        text += u' ' + face;
    return line(text);
}

ToolLine measureDistance(ToolArgReader& args)
{
    // The console reads any word after the vertices that is no axis as a
    // view, so another axis would be refused as an unknown view.
    const QString axis = args.lowerWord(u"axis"_s);
    if (!axis.isEmpty() && axis != u"aligned"_s && axis != u"x"_s && axis != u"y"_s && axis != u"z"_s)
        return refuse(
            u"measure_distance: the argument 'axis' must be \"aligned\", \"x\", \"y\" or \"z\", not \"%1\""_s.arg(
                shownValue(args.word(u"axis"_s))));
    // The view goes on even without an axis; the interpreter says what that
    // means.
    return line(u"measure distance %1 %2"_s.arg(args.word(u"first"_s), args.word(u"second"_s)) + optionalWord(axis)
        + optionalWord(args.lowerWord(u"view"_s)));
}

// "<prefix> <id>" for the tools that take one id.
ToolLine withId(ToolArgReader& args, const QString& prefix, const QString& key = u"id"_s)
{
    return line(prefix + u' ' + args.word(key));
}

ToolLine withPair(ToolArgReader& args, const QString& prefix)
{
    return line(u"%1 %2 %3"_s.arg(prefix, args.word(u"first"_s), args.word(u"second"_s)));
}

struct LineBuilder {
    const char16_t* tool;
    ToolLine (*build)(ToolArgReader& args);
};

const std::array<LineBuilder, 25> lineBuilders { {
    { u"list_parts", [](ToolArgReader&) { return line(u"list"_s); } },
    { u"describe_model", describeModel },
    { u"query", [](ToolArgReader& a) { return withId(a, u"query"_s); } },
    { u"update_dimension",
        [](ToolArgReader& a) {
            return consoleLine(a, u"command"_s, u"a dimension command (such as 'dimension set <id> precision 3')"_s);
        } },
    { u"delete_dimensions", deleteDimensions },
    { u"auto_arrange_dimensions", autoArrangeDimensions },
    { u"place_dimension", placeDimension },
    { u"validate_dimension_set", [](ToolArgReader&) { return line(u"dimension validate"_s); } },
    { u"export_dimensions", exportDimensions },
    { u"highlight", [](ToolArgReader& a) { return withId(a, u"show"_s); } },
    { u"set_view", setView },
    { u"dimension_holes", dimensionHoles },
    { u"dimension_blends",
        [](ToolArgReader& a) { return line(u"blends dimension"_s + optionalWord(a.word(u"part"_s))); } },
    { u"dimension_profile", dimensionProfile },
    { u"run_command", [](ToolArgReader& a) { return consoleLine(a, u"line"_s, u"a console line"_s); } },
    { u"measure_edge", [](ToolArgReader& a) { return withId(a, u"measure edge"_s); } },
    { u"measure_distance", measureDistance },
    { u"measure_radius", [](ToolArgReader& a) { return withId(a, u"measure radius"_s); } },
    { u"measure_diameter", [](ToolArgReader& a) { return withId(a, u"measure diameter"_s); } },
    { u"measure_angle", [](ToolArgReader& a) { return withPair(a, u"measure angle"_s); } },
    { u"smart_measure", [](ToolArgReader& a) { return withPair(a, u"measure smart"_s); } },
    { u"measure_minimum_distance", [](ToolArgReader& a) { return withPair(a, u"measure minimum"_s); } },
    { u"measure_face_area", [](ToolArgReader& a) { return withId(a, u"measure area"_s); } },
    { u"measure_part_volume", [](ToolArgReader& a) { return withId(a, u"measure volume"_s, u"part"_s); } },
    { u"measure_arc_length", [](ToolArgReader& a) { return withId(a, u"measure arc"_s); } },
} };

} // namespace

ToolLine buildToolLine(const QString& tool, const QJsonObject& args)
{
    for (const LineBuilder& builder : lineBuilders) {
        if (tool != QStringView(builder.tool))
            continue;
        ToolArgReader reader(tool, args);
        const ToolLine built = builder.build(reader);
        // A value that failed its check says so, whatever else the line
        // would have been; nothing runs.
        return reader.problem().isEmpty() ? built : refuse(reader.problem());
    }
    return {};
}

} // namespace velto
