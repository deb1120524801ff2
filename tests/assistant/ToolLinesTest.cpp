// The console line each tool call becomes, and the calls the executor
// refuses before anything runs.
#include "assistant/ToolLines.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// One row of a table. A row that expects a line leaves error at its default, since expectLines
// then wants an empty error whatever the row says. A row with a nullptr line must give the whole
// refusal, because the text is compared in full and not searched for a part.
struct LineCase {
    const char* tool;
    const char* args; // JSON
    const char* line; // expected line, or nullptr when refused
    const char* error = "";
};

// Turns the JSON text of a row into the argument object. Text that does not parse gives an empty
// object, which would look just like a call without arguments, so the parse error is checked here
// and the failure prints the text.
QJsonObject parse(const char* json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(json), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << json;
    return document.object();
}

// Builds each row's line and checks both fields of the result: one holds the expected text and the
// other must be empty. A refusal that still carried a line, or a line that came with an error,
// fails either way.
void expectLines(const std::vector<LineCase>& cases)
{
    for (const LineCase& c : cases) {
        // All rows share the same few assertions, so without this trace a failure would name only
        // a line of this loop and not the row it came from.
        SCOPED_TRACE(std::string(c.tool) + " " + c.args);
        const velto::ToolLine built = velto::buildToolLine(QString::fromUtf8(c.tool), parse(c.args));
        if (c.line) {
            EXPECT_EQ(built.line, QString::fromUtf8(c.line));
            EXPECT_TRUE(built.error.isEmpty()) << built.error.toStdString();
        } else {
            EXPECT_TRUE(built.line.isEmpty()) << built.line.toStdString();
            EXPECT_EQ(built.error, QString::fromUtf8(c.error));
        }
    }
}

// Ids, parts and formats lose the blanks around them, and a format is also lower-cased, so "
// Features " becomes features. Prose is the default and adds no word: the line is the bare
// describe. An id of 7 counts as empty text, which leaves "query " with its trailing blank.
TEST(ToolLines, InspectionTools)
{
    expectLines({
        { "list_parts", R"({"ignored": 1})", "list" },
        { "query", R"({"id": "  e7 "})", "query e7" },
        // A number is no string: the interpreter answers the bare verb.
        { "query", R"({"id": 7})", "query " },
        { "describe_model", R"({"format": "JSON", "part": "0:1:1:1"})", "describe json 0:1:1:1" },
        { "describe_model", R"({"format": "prose"})", "describe" },
        { "describe_model", R"({"format": " Features "})", "describe features" },
        { "describe_model", R"({"part": " 0:1:1:2 "})", "describe 0:1:1:2" },
        { "describe_model", R"({"format": "xml", "part": " 0:1:1:2 "})", nullptr,
            "Unknown format \"xml\": use \"prose\", \"json\" or \"features\"" },
        { "highlight", R"({"id": "0:1:1:1/F3"})", "show 0:1:1:1/F3" },
        { "highlight", R"({"id": "off"})", "show off" },
    });
}

// A face view is split at its colon: the word face is lower-cased and the blanks around the id go,
// but the id keeps its case, so F12 and f12 give different lines. Other views are lower-cased as a
// whole. A view of blanks gets the same usage text as a missing one.
TEST(ToolLines, SetView)
{
    expectLines({
        { "set_view", R"({"view": "FACE:F12"})", "view face F12" },
        { "set_view", R"({"view": " face: f12 "})", "view face f12" },
        { "set_view", R"({"view": "Front"})", "view front" },
        { "set_view", R"({"view": "focus On"})", "view focus on" },
        { "set_view", R"({"view": "   "})", nullptr, "Usage: set_view view=front|...|face:<id>|fit" },
        { "set_view", R"({})", nullptr, "Usage: set_view view=front|...|face:<id>|fit" },
    });
}

// The command of update_dimension goes on exactly as sent, outer blanks included; trimming only
// decides whether it is blank. Ids are trimmed one by one, and a blank one refuses the whole call,
// counted from 1: in ["d1", " "] it is element 2. For auto-arrange a missing group becomes all. A
// spacing that is present but no number is written as 0, while a missing one adds nothing to the
// line.
TEST(ToolLines, DimensionListTools)
{
    expectLines({
        { "update_dimension", R"({"command": "  dimension set ab precision 3 "})", "  dimension set ab precision 3 " },
        // A blank line runs nothing and answers nothing, so it is refused.
        { "update_dimension", R"({"command": " \t\n "})", nullptr,
            "update_dimension needs a dimension command (such as 'dimension set <id> precision 3') in 'command'; it is "
            "empty" },
        { "update_dimension", R"({"command": 7})", nullptr,
            "update_dimension needs a dimension command (such as 'dimension set <id> precision 3') in 'command'; it is "
            "empty" },
        { "delete_dimensions", R"({"ids": [" abc", "d1 "]})", "dimension delete abc d1" },
        { "delete_dimensions", R"({"ids": "abc"})", nullptr,
            "delete_dimensions needs at least one dimension id in 'ids'" },
        { "delete_dimensions", R"({"ids": []})", nullptr,
            "delete_dimensions needs at least one dimension id in 'ids'" },
        { "delete_dimensions", R"({"ids": ["d1", " "]})", nullptr, "delete_dimensions: element 2 of 'ids' is empty" },
        { "validate_dimension_set", R"({})", "dimension validate" },
        { "export_dimensions", R"({"format": " CSV ", "path": " /tmp/a b.csv"})", "dimension export CSV /tmp/a b.csv" },
        { "export_dimensions", R"({"format": "dxf", "path": "/tmp/a.dxf"})", "dimension export dxf /tmp/a.dxf" },
        { "export_dimensions", R"({"format": "xml", "path": "/tmp/a.xml"})", nullptr,
            "export_dimensions: the format must be \"json\" or \"csv\", not \"xml\"" },
        { "auto_arrange_dimensions", R"({})", "dimension auto-arrange all" },
        { "auto_arrange_dimensions", R"({"group": " g1", "spacing": 12.5})", "dimension auto-arrange g1 12.5" },
        { "auto_arrange_dimensions", R"({"spacing": "wide"})", "dimension auto-arrange all 0" },
        { "auto_arrange_dimensions", R"({"spacing": 100})", "dimension auto-arrange all 100" },
        // Every digit goes on: the console reads back the very number sent.
        { "auto_arrange_dimensions", R"({"spacing": 12.3456789})", "dimension auto-arrange all 12.3456789" },
        { "auto_arrange_dimensions", R"({"spacing": 1e21})", "dimension auto-arrange all 1e+21" },
    });
}

TEST(ToolLines, PlaceDimension)
{
    // The target is checked before the placement: a call with a delta but no feature gets this
    // refusal, and so does one with side and offset but no kind.
    const char* needsSelector = "place_dimension needs either 'dimension' (id/intent key) or 'feature' + 'kind'";
    const char* needsSide = "place_dimension needs 'side' and 'offset' (or 'delta')";
    expectLines({
        { "place_dimension", R"({"feature": "hole-group-A", "kind": "Position", "axis": "X", "delta": -5})",
            "dimension nudge hole-group-A/position*/x -5" },
        { "place_dimension", R"({"dimension": "abc", "side": "Top", "offset": 110, "shift": 2.5})",
            "dimension place abc top 110 2.5" },
        { "place_dimension", R"({"dimension": "abc", "side": "left", "offset": 110})", "dimension place abc left 110" },
        // A delta wins over side and offset; a given dimension over feature.
        { "place_dimension", R"({"dimension": "abc", "feature": "f", "kind": "size", "side": "top", "delta": 2})",
            "dimension nudge abc 2" },
        { "place_dimension", R"({"feature": "step-1", "kind": "size", "side": "top", "offset": "far"})",
            "dimension place step-1/size top 0" },
        { "place_dimension", R"({"dimension": "abc", "side": "top"})", nullptr, needsSide },
        { "place_dimension", R"({"dimension": "abc", "offset": 10})", nullptr, needsSide },
        { "place_dimension", R"({"feature": "step-1", "offset": 10, "side": "top"})", nullptr, needsSelector },
        { "place_dimension", R"({"kind": "size", "delta": 1})", nullptr, needsSelector },
    });
}

// Some styles have a second name: cumulative stands for progressive and positions for
// point-distance. An unknown style is quoted trimmed and lower-cased, so " Ordinate " shows as
// "ordinate". Blank faces are dropped here, unlike blank ids in delete_dimensions. Faces need a
// part because the part comes before them in the line, and the first face would otherwise stand in
// its place. An empty list asks for no part. The ideographic space U+3000 counts as white space
// too, so a line made of it is empty.
TEST(ToolLines, AutomaticDimensioningTools)
{
    const char* faces = "Specify 'part' when passing 'faces'";
    expectLines({
        { "dimension_holes", R"({"style": "Cumulative", "part": "0:1:1:1"})", "holes dimension progressive 0:1:1:1" },
        { "dimension_holes", R"({"style": " positions "})", "holes dimension point-distance" },
        { "dimension_holes", R"({})", "holes dimension" },
        { "dimension_holes", R"({"style": " Ordinate ", "part": "0:1:1:1"})", nullptr,
            "Unknown style \"ordinate\": use \"point-distance\" or \"progressive\"" },
        { "dimension_blends", R"({"part": " 0:1:1:2 "})", "blends dimension 0:1:1:2" },
        { "dimension_profile", R"({"faces": ["F3", " ", "F9"]})", nullptr, faces },
        { "dimension_profile", R"({"faces": ["F3", " ", " F9 "], "part": "0:1:1:1"})",
            "profile dimension 0:1:1:1 F3 F9" },
        { "dimension_profile", R"({"faces": []})", "profile dimension" },
        { "run_command", R"({"line": "help"})", "help" },
        { "run_command", R"({"line": ""})", nullptr, "run_command needs a console line in 'line'; it is empty" },
        { "run_command", R"({"line": "\u3000 "})", nullptr, "run_command needs a console line in 'line'; it is empty" },
    });
}

// Ids keep their case, while axis and view are lower-cased. Both are optional and a missing one
// leaves no gap: with a view alone, top follows the second id directly. A line break at the end of
// an id is trimmed away, so it does not trip the rule that an id is one word.
TEST(ToolLines, MeasureTools)
{
    expectLines({
        { "measure_edge", R"({"id": " 0:1:1:1/E7\n"})", "measure edge 0:1:1:1/E7" },
        { "measure_distance", R"({"first": "V1", "second": "V2", "axis": "X", "view": "Front"})",
            "measure distance V1 V2 x front" },
        { "measure_distance", R"({"first": "V1", "second": "V2"})", "measure distance V1 V2" },
        { "measure_distance", R"({"first": "V1", "second": "V2", "view": "top"})", "measure distance V1 V2 top" },
        { "measure_radius", R"({"id": "E3"})", "measure radius E3" },
        { "measure_diameter", R"({"id": "E3"})", "measure diameter E3" },
        { "measure_angle", R"({"first": "E1", "second": "E2"})", "measure angle E1 E2" },
        { "smart_measure", R"({"first": "F1", "second": "F2"})", "measure smart F1 F2" },
        { "measure_minimum_distance", R"({"first": "F1", "second": "E2"})", "measure minimum F1 E2" },
        { "measure_face_area", R"({"id": "F1"})", "measure area F1" },
        { "measure_part_volume", R"({"part": " 0:1:1:1 "})", "measure volume 0:1:1:1" },
        { "measure_arc_length", R"({"id": "E4"})", "measure arc E4" },
    });
}

// A string argument is one value. One that stands as a word of the line may
// not hold what the console would split it at (blanks, line breaks) or store
// (control characters); the refusal quotes the value as sent, made visible.
// Text at the end of a line (a path, a view) holds no control character; a
// whole console line holds no line break. Nothing is dropped or joined.
TEST(ToolLines, AStringArgumentIsOneValueOrIsRefused)
{
    // Builds the refusal shared by all arguments that must be one word. The value is handed in
    // already quoted and with its control characters spelled out, so the rows show the exact text
    // a caller reads.
    const auto word = [](const char* tool, const char* what, const char* value) {
        return std::string(tool) + ": " + what + " must be one word, without blanks or control characters, not "
            + value;
    };
    // The error is a std::string, not a const char* as in LineCase, because word() returns a
    // temporary: a pointer into it would dangle once the table is built.
    struct Refusal {
        const char* tool;
        const char* args;
        std::string error;
    };
    const Refusal refusals[] = {
        { "auto_arrange_dimensions", R"({"group": "all\n50"})",
            word("auto_arrange_dimensions", "the argument 'group'", R"("all\n50")") },
        { "auto_arrange_dimensions", R"({"group": "g\u001b[31m"})",
            word("auto_arrange_dimensions", "the argument 'group'", R"("g\x1b[31m")") },
        { "query", R"({"id": "E 7"})", word("query", "the argument 'id'", R"("E 7")") },
        { "query", R"({"id": "E\t7"})", word("query", "the argument 'id'", R"("E\t7")") },
        { "measure_distance", R"({"first": "V1", "second": "V2", "axis": "x y"})",
            word("measure_distance", "the argument 'axis'", R"("x y")") },
        { "dimension_profile", R"({"part": "0:1:1:1", "faces": ["F1 F2"]})",
            word("dimension_profile", "element 1 of the argument 'faces'", R"("F1 F2")") },
        // The word's problem comes first, even where the line has one too.
        { "dimension_profile", R"({"faces": ["F1", "F\u00002"]})",
            word("dimension_profile", "element 2 of the argument 'faces'", R"("F\x002")") },
        { "delete_dimensions", R"({"ids": ["abc def"]})",
            word("delete_dimensions", "element 1 of the argument 'ids'", R"("abc def")") },
        { "dimension_holes", R"({"style": "progressive\npoint-distance"})",
            word("dimension_holes", "the argument 'style'", R"("progressive\npoint-distance")") },
        { "dimension_holes", R"({"part": "0:1:1:1 extra"})",
            word("dimension_holes", "the argument 'part'", R"("0:1:1:1 extra")") },
        { "place_dimension", R"({"dimension": "abc", "side": "top\u007f", "offset": 1})",
            word("place_dimension", "the argument 'side'", R"("top\x7f")") },
        { "place_dimension", R"({"feature": "step 1", "kind": "size", "delta": 1})",
            word("place_dimension", "the argument 'feature'", R"("step 1")") },
        { "export_dimensions", R"({"format": "json", "path": "/tmp/a\nb.json"})",
            R"(export_dimensions: the argument 'path' must hold no control characters, not "/tmp/a\nb.json")" },
        { "set_view", R"({"view": "front\nfit"})",
            R"(set_view: the argument 'view' must hold no control characters, not "front\nfit")" },
        { "run_command", R"({"line": "dimensions list\ndimension delete abc"})",
            R"(run_command: the argument 'line' must be one console line, without line breaks, not "dimensions list\ndimension delete abc"; send each line in a call of its own)" },
        { "update_dimension", R"({"command": "dimension set abc prefix a\u2028b"})",
            R"(update_dimension: the argument 'command' must be one console line, without line breaks, not "dimension set abc prefix a\u2028b"; send each line in a call of its own)" },
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(std::string(r.tool) + " " + r.args);
        const velto::ToolLine built = velto::buildToolLine(QString::fromUtf8(r.tool), parse(r.args));
        EXPECT_TRUE(built.line.isEmpty()) << built.line.toStdString();
        EXPECT_EQ(built.error.toStdString(), r.error);
    }
    // A long value is quoted cut, so a refusal stays short.
    const velto::ToolLine longValue
        = velto::buildToolLine("query", QJsonObject { { "id", QString("a " + QString(1000, QLatin1Char('x'))) } });
    // The value has 1002 characters, "a " and 1000 times x, and the blank gets it refused. The
    // quote keeps the first 256, which are the two at the front and 254 times x, and an ellipsis
    // marks the cut.
    EXPECT_EQ(longValue.error,
        "query: the argument 'id' must be one word, without blanks or control characters, not \"a "
            + QString(254, QLatin1Char('x')) + QChar(0x2026) + "\"");
    // Blanks inside a path and a view of two words stay as they are; a line
    // break at the ends is only white space around a word or a line.
    expectLines({
        { "describe_model", R"({"part": "0:1:1:1\r"})", "describe 0:1:1:1" },
        { "export_dimensions", R"({"format": "csv", "path": "/tmp/my dims.csv"})",
            "dimension export csv /tmp/my dims.csv" },
        { "set_view", R"({"view": " focus off "})", "view focus off" },
        { "run_command", R"({"line": "dimension set abc prefix 2 x\n"})", "dimension set abc prefix 2 x\n" },
    });
}

// Both fields empty is a third outcome beside a line and a refusal: the name is none that becomes
// a console line. Real tools that take another road land here, and so does a name in the wrong
// case, because List_Parts is not list_parts.
TEST(ToolLines, ToolsWithoutALineGiveNothing)
{
    for (const char* tool : { "open_step", "create_dimensions", "apply_dimension_plan", "screenshot", "List_Parts" }) {
        const velto::ToolLine built = velto::buildToolLine(QString::fromUtf8(tool), QJsonObject());
        EXPECT_TRUE(built.line.isEmpty() && built.error.isEmpty()) << tool;
    }
}

} // namespace
