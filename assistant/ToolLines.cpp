// The console lines the tools are translated into. Each builder reads the
// arguments in its own way (see ToolArguments.h) and never validates beyond
// what it needs to build the line: the interpreter judges the rest.
#include "assistant/ToolLines.h"

#include "assistant/ToolArguments.h"

#include <QJsonArray>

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
ToolLine consoleLine(const QJsonObject& args, const QString& tool, const QString& key, const QString& what)
{
    const QString text = toolArgString(args, key);
    if (text.trimmed().isEmpty())
        return refuse(u"%1 needs %2 in '%3'; it is empty"_s.arg(tool, what, key));
    return line(text);
}

ToolLine describeModel(const QJsonObject& args)
{
    const QString format = toolArgLowerToken(args, u"format"_s);
    QString text = u"describe"_s;
    if (format == u"json"_s)
        text += u" json"_s;
    else if (format == u"features"_s)
        text += u" features"_s;
    else if (!format.isEmpty() && format != u"prose"_s)
        return refuse(u"Unknown format \"%1\": use \"prose\", \"json\" or \"features\""_s.arg(format));
    return line(text + optionalWord(toolArgToken(args, u"part"_s)));
}

ToolLine deleteDimensions(const QJsonObject& args)
{
    const QJsonArray ids = args.value(u"ids"_s).toArray();
    // The console would answer an empty list with its usage line, which
    // names a command the client never sent.
    if (ids.isEmpty())
        return refuse(u"delete_dimensions needs at least one dimension id in 'ids'"_s);
    QString text = u"dimension delete"_s;
    for (qsizetype i = 0; i < ids.size(); ++i) {
        const QString id = removeSpaces(ids[i].isString() ? ids[i].toString().trimmed() : QString());
        if (id.isEmpty())
            return refuse(u"delete_dimensions: element %1 of 'ids' is empty"_s.arg(i + 1));
        text += u' ' + id;
    }
    return line(text);
}

// A refusal names the two formats the schema offers; the console's own
// would name a third. That third, dxf, still runs: a client that learnt it
// from the console keeps it.
ToolLine exportDimensions(const QJsonObject& args)
{
    const QString format = toolArgToken(args, u"format"_s);
    const QString lower = format.toLower();
    if (lower != u"json"_s && lower != u"csv"_s && lower != u"dxf"_s)
        return refuse(u"export_dimensions: the format must be \"json\" or \"csv\", not \"%1\""_s.arg(format));
    return line(u"dimension export %1 %2"_s.arg(format, toolArgString(args, u"path"_s)));
}

ToolLine autoArrangeDimensions(const QJsonObject& args)
{
    const QString group = toolArgToken(args, u"group"_s);
    QString text = u"dimension auto-arrange "_s + (group.isEmpty() ? u"all"_s : group);
    if (args.contains(u"spacing"_s))
        text += u' ' + toolArgNumber(args, u"spacing"_s);
    return line(text);
}

ToolLine placeDimension(const QJsonObject& args)
{
    QString selector = toolArgToken(args, u"dimension"_s);
    if (selector.isEmpty()) {
        const QString feature = toolArgToken(args, u"feature"_s);
        const QString kind = toolArgLowerToken(args, u"kind"_s);
        if (feature.isEmpty() || kind.isEmpty())
            return refuse(u"place_dimension needs either 'dimension' (id/intent key) or 'feature' + 'kind'"_s);
        selector = feature + u'/' + kind;
        // The interpreter's selector takes "*" for any run of characters, so
        // one line of a multi-axis position is "<feature>/position*/x".
        const QString axis = toolArgLowerToken(args, u"axis"_s);
        if (!axis.isEmpty())
            selector += u"*/"_s + axis;
    }
    if (args.contains(u"delta"_s))
        return line(u"dimension nudge %1 %2"_s.arg(selector, toolArgNumber(args, u"delta"_s)));
    const QString side = toolArgLowerToken(args, u"side"_s);
    if (side.isEmpty() || !args.contains(u"offset"_s))
        return refuse(u"place_dimension needs 'side' and 'offset' (or 'delta')"_s);
    QString text = u"dimension place %1 %2 %3"_s.arg(selector, side, toolArgNumber(args, u"offset"_s));
    if (args.contains(u"shift"_s))
        text += u' ' + toolArgNumber(args, u"shift"_s);
    return line(text);
}

ToolLine setView(const QJsonObject& args)
{
    const QString view = toolArgTrimmed(args, u"view"_s);
    if (view.isEmpty())
        return refuse(u"Usage: set_view view=front|...|face:<id>|fit"_s);
    if (view.startsWith(u"face:"_s, Qt::CaseInsensitive))
        return line(u"view face "_s + view.mid(5).trimmed());
    return line(u"view "_s + view.toLower());
}

ToolLine dimensionHoles(const QJsonObject& args)
{
    const QString style = toolArgTrimmed(args, u"style"_s).toLower();
    QString text = u"holes dimension"_s;
    if (style == u"progressive"_s || style == u"cumulative"_s)
        text += u" progressive"_s;
    else if (style == u"point-distance"_s || style == u"positions"_s)
        text += u" point-distance"_s;
    else if (!style.isEmpty())
        return refuse(u"Unknown style \"%1\": use \"point-distance\" or \"progressive\""_s.arg(style));
    return line(text + optionalWord(toolArgTrimmed(args, u"part"_s)));
}

ToolLine dimensionProfile(const QJsonObject& args)
{
    const QString part = toolArgTrimmed(args, u"part"_s);
    const QJsonArray faces = args.value(u"faces"_s).toArray();
    // Face numbers are only unique within a part.
    if (!faces.isEmpty() && part.isEmpty())
        return refuse(u"Specify 'part' when passing 'faces'"_s);
    QString text = u"profile dimension"_s + optionalWord(part);
    for (const QJsonValue& face : faces)
        text += optionalWord(face.isString() ? face.toString().trimmed() : QString());
    return line(text);
}

ToolLine measureDistance(const QJsonObject& args)
{
    // The view goes on even without an axis; the interpreter says what that
    // means.
    return line(u"measure distance %1 %2"_s.arg(toolArgToken(args, u"first"_s), toolArgToken(args, u"second"_s))
        + optionalWord(toolArgLowerToken(args, u"axis"_s)) + optionalWord(toolArgLowerToken(args, u"view"_s)));
}

// "<prefix> <id>" for the tools that take one id.
ToolLine withId(const QJsonObject& args, const QString& prefix, const QString& key = u"id"_s)
{
    return line(prefix + u' ' + toolArgToken(args, key));
}

ToolLine withPair(const QJsonObject& args, const QString& prefix)
{
    return line(u"%1 %2 %3"_s.arg(prefix, toolArgToken(args, u"first"_s), toolArgToken(args, u"second"_s)));
}

struct LineBuilder {
    const char16_t* tool;
    ToolLine (*build)(const QJsonObject& args);
};

const std::array<LineBuilder, 25> lineBuilders { {
    { u"list_parts", [](const QJsonObject&) { return line(u"list"_s); } },
    { u"describe_model", describeModel },
    { u"query", [](const QJsonObject& a) { return withId(a, u"query"_s); } },
    { u"update_dimension",
        [](const QJsonObject& a) {
            return consoleLine(a, u"update_dimension"_s, u"command"_s,
                u"a dimension command (such as 'dimension set <id> precision 3')"_s);
        } },
    { u"delete_dimensions", deleteDimensions },
    { u"auto_arrange_dimensions", autoArrangeDimensions },
    { u"place_dimension", placeDimension },
    { u"validate_dimension_set", [](const QJsonObject&) { return line(u"dimension validate"_s); } },
    { u"export_dimensions", exportDimensions },
    { u"highlight", [](const QJsonObject& a) { return withId(a, u"show"_s); } },
    { u"set_view", setView },
    { u"dimension_holes", dimensionHoles },
    { u"dimension_blends",
        [](const QJsonObject& a) { return line(u"blends dimension"_s + optionalWord(toolArgTrimmed(a, u"part"_s))); } },
    { u"dimension_profile", dimensionProfile },
    { u"run_command",
        [](const QJsonObject& a) { return consoleLine(a, u"run_command"_s, u"line"_s, u"a console line"_s); } },
    { u"measure_edge", [](const QJsonObject& a) { return withId(a, u"measure edge"_s); } },
    { u"measure_distance", measureDistance },
    { u"measure_radius", [](const QJsonObject& a) { return withId(a, u"measure radius"_s); } },
    { u"measure_diameter", [](const QJsonObject& a) { return withId(a, u"measure diameter"_s); } },
    { u"measure_angle", [](const QJsonObject& a) { return withPair(a, u"measure angle"_s); } },
    { u"smart_measure", [](const QJsonObject& a) { return withPair(a, u"measure smart"_s); } },
    { u"measure_minimum_distance", [](const QJsonObject& a) { return withPair(a, u"measure minimum"_s); } },
    { u"measure_face_area", [](const QJsonObject& a) { return withId(a, u"measure area"_s); } },
    { u"measure_part_volume", [](const QJsonObject& a) { return withId(a, u"measure volume"_s, u"part"_s); } },
    { u"measure_arc_length", [](const QJsonObject& a) { return withId(a, u"measure arc"_s); } },
} };

} // namespace

ToolLine buildToolLine(const QString& tool, const QJsonObject& args)
{
    for (const LineBuilder& builder : lineBuilders) {
        if (tool == QStringView(builder.tool))
            return builder.build(args);
    }
    return {};
}

} // namespace velto
