#include "core/StepStructureCheck.h"
#include "core/StepReader.h"

#include "tests/support/DamagedStepFixtures.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <sstream>
#include <streambuf>
#include <string>
#include <thread>

#include <sys/stat.h>

namespace velto {
namespace {

// #1 = A(#2); #2 = A(#3); ... ; #n = A(): a chain of n entities.
QByteArray chain(int n)
{
    QByteArray data;
    for (int i = 1; i < n; ++i)
        data += "#" + QByteArray::number(i) + "=A(#" + QByteArray::number(i + 1) + ");\n";
    return data + "#" + QByteArray::number(n) + "=A();";
}

// One list of `count` elements, each `element`, in entity #1.
QByteArray longList(int count, const QByteArray& element)
{
    QByteArray list;
    list.reserve(count * (element.size() + 1));
    for (int i = 0; i < count; ++i)
        list += (i ? "," : "") + element;
    return "#1=CARTESIAN_POINT('',(" + list + "));#2=A();";
}

// One entity whose argument list holds lists `levels` deep in all.
QByteArray nested(int levels)
{
    return "#1=CARTESIAN_POINT(''," + QByteArray(levels - 1, '(') + "0." + QByteArray(levels - 1, ')') + ");";
}

TEST(StepStructureCheck, RefusesWhatTheKernelWouldRecurseOn)
{
    const struct {
        const char* name;
        QByteArray data;
        const char* error;
    } cases[] = {
        { "entity refers to itself", "#7=ORIENTED_EDGE('',*,*,#7,.T.);",
            "The STEP file cannot be read: entity #7 refers to itself." },
        { "cycle of three", "#1=A((#2));#2=B(#3);#3=C('x',#1);",
            "The STEP file cannot be read: entity #1 refers back to itself through other entities." },
        { "cycle below an acyclic start", "#1=A(#2);#2=B(#3);#3=C(#2);",
            "The STEP file cannot be read: entity #2 refers back to itself through other entities." },
        { "reference chain of 1001", chain(1001),
            "The STEP file cannot be read: its entity references are chained more than 1000 deep." },
        { "100,000 nested parentheses", nested(100000),
            "The STEP file cannot be read: its lists are nested more than 200 deep." },
        { "201 nested parentheses", nested(201),
            "The STEP file cannot be read: its lists are nested more than 200 deep." },
        { "reference to an entity not in the file", "#1=EDGE_LOOP('',(#2,#99));#2=A();",
            "The STEP file cannot be read: entity #1 refers to #99, which the file does not define." },
        // The kernel resolves every reference to one of the two and drops
        // the other. The data section starts on line 8; lines end in LF, CR
        // LF or CR alike.
        { "id defined twice", "#1=A(#2);\n#2=B();\n#2=C();",
            "The STEP file cannot be read: entity #2 is defined twice (lines 9 and 10)." },
        { "id defined twice, CR LF", "#1=A(#2);\r\n#2=B();\r\n\r\n#2=C();",
            "The STEP file cannot be read: entity #2 is defined twice (lines 9 and 11)." },
        { "id defined twice, CR", "#1=A(#2);\r#2=B();\r#2=C();",
            "The STEP file cannot be read: entity #2 is defined twice (lines 9 and 10)." },
        { "sparse id defined twice", "#1=A(#900000000);\n#900000000=B('x\ny');\n#900000000=C();",
            "The STEP file cannot be read: entity #900000000 is defined twice (lines 9 and 11)." },
        { "defined twice, never referred to", "#5=A();#5=A();",
            "The STEP file cannot be read: entity #5 is defined twice (lines 8 and 8)." },
        // The kernel keeps ids in 32-bit integers.
        { "id of 2^31 referred to", "#1=VERTEX_POINT('',#2147483648);#2147483648=CARTESIAN_POINT('',(0.,0.,0.));",
            "The STEP file cannot be read: entity id #2147483648 is larger than 2147483647." },
        { "id of 2^31 defined first", "#2147483648=CARTESIAN_POINT('',(0.,0.,0.));",
            "The STEP file cannot be read: entity id #2147483648 is larger than 2147483647." },
        { "id of 60 digits", "#1=A(#" + QByteArray(60, '9') + ");",
            "The STEP file cannot be read: entity id #9999999999999999999999999999999999999999... is larger than "
            "2147483647." },
        // Shape healing crashes on a circle of radius 1e200.
        { "radius 1.E300", "#1=CIRCLE('',#2,1.E300);#2=A();",
            "The STEP file cannot be read: entity #1 holds the number 1.E300, far beyond the size of any part." },
        { "negative coordinate", "#5=CARTESIAN_POINT('',(0.,-2.5E+30,0.));",
            "The STEP file cannot be read: entity #5 holds the number -2.5E+30, far beyond the size of any part." },
        { "integer of 31 digits", "#1=CIRCLE('',#2,1" + QByteArray(30, '0') + ");#2=A();",
            "The STEP file cannot be read: entity #1 holds the number 1000000000000000000000000000000, far beyond "
            "the size of any part." },
        { "leading fraction zeros", "#1=A(0.000001E36);",
            "The STEP file cannot be read: entity #1 holds the number 0.000001E36, far beyond the size of any part." },
        { "exponent without a point", "#1=A((1E300));",
            "The STEP file cannot be read: entity #1 holds the number 1E300, far beyond the size of any part." },

        // The parser's time grows with the square of a list's length.
        { "list of 200,000 numbers", longList(200000, "0."),
            "The STEP file cannot be read: entity #1 holds a list of more than 20000 elements." },
        { "list of 20,001 references", longList(20001, "#2"),
            "The STEP file cannot be read: entity #1 holds a list of more than 20000 elements." },
        { "list of 20,001 empty strings", longList(20001, "''"),
            "The STEP file cannot be read: entity #1 holds a list of more than 20000 elements." },
        { "list of 20,001 lists", longList(20001, "(1.,2.)"),
            "The STEP file cannot be read: entity #1 holds a list of more than 20000 elements." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(scanStepStructure(test::stepFileAround(c.data)).error, QString::fromLatin1(c.error));
    }
}

// The kernel's parser skips a word where a value belongs with no more than
// a note: a point with nan for a coordinate then crashes or hangs the
// transfer. The data section starts on line 8.
TEST(StepStructureCheck, RefusesAWordWhereAValueBelongs)
{
    const auto refused = [](const char* where, int line, const char* word) {
        return QStringLiteral("The STEP file cannot be read: %1 on line %2 holds \"%3\", which is not a STEP value.")
            .arg(QLatin1String(where))
            .arg(line)
            .arg(QLatin1String(word));
    };
    const QByteArray header = "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION(('x'),'2;1');\n";
    const struct {
        const char* name;
        QByteArray text;
        QString error;
    } cases[] = {
        { "nan for a coordinate", test::stepFileAround("#1=CARTESIAN_POINT('',(nan,170.5,58.9));"),
            refused("entity #1", 8, "nan") },
        { "minus nan", test::stepFileAround("#1=CARTESIAN_POINT('',(0.,-nan,2.));"), refused("entity #1", 8, "nan") },
        { "Infinity on a line of its own", test::stepFileAround("#1=A();\n#2=CIRCLE('',#1,\nInfinity);"),
            refused("entity #2", 10, "Infinity") },
        { "inf as a typed value", test::stepFileAround("#1=A(LENGTH_MEASURE(inf));"), refused("entity #1", 8, "inf") },
        { "NaN before blanks", test::stepFileAround("#1=A((NaN \r\n ,1.));"), refused("entity #1", 8, "NaN") },
        { "a C library's infinity", test::stepFileAround("#1=A((1.#INF,0.));"), refused("entity #1", 8, "INF") },
        { "a typed value without its list", test::stepFileAround("#1=A(LENGTH_MEASURE,1.);"),
            refused("entity #1", 8, "LENGTH_MEASURE") },
        { "a keyword cut from its value", test::stepFileAround("#1=A(LENGTH_MEASURE 1.);"),
            refused("entity #1", 8, "LENGTH_MEASURE") },
        { "long word", test::stepFileAround("#1=A((" + QByteArray(60, 'N') + "));"),
            refused("entity #1", 8, "NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN...") },
        { "in the header", header + "FILE_NAME(nan,'',(''),(''),'','','');\nENDSEC;\nDATA;\n#1=A();\nENDSEC;\n",
            refused("the header", 4, "nan") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(scanStepStructure(c.text).error.toStdString(), c.error.toStdString());
    }
}

// Loops the schema allows among annotations are read: the kernel follows
// them no further than once. A loop that runs through any other entity (a
// curve, a mapped item and its representation) is what the kernel's
// translators recurse on without end.
TEST(StepStructureCheck, LoopsAmongAnnotationsAreReadAndLoopsThroughTheShapesRefused)
{
    const struct {
        const char* name;
        QByteArray data;
        const char* error; // empty: read
    } cases[] = {
        // A dimension's text names its callout, which holds the text's
        // occurrence, which styles the text (as a draughting file writes it).
        { "dimension text and its callout",
            "#1=DIMENSION_TEXT_ASSOCIATIVITY('','40.0',#9,'baseline left',.RIGHT.,#9,#9,#3);"
            "#2=(ANNOTATION_OCCURRENCE()ANNOTATION_TEXT_OCCURRENCE()DRAUGHTING_ANNOTATION_OCCURRENCE()"
            "GEOMETRIC_REPRESENTATION_ITEM()REPRESENTATION_ITEM('value')STYLED_ITEM((),#1));"
            "#3=(DRAUGHTING_CALLOUT((#2))DRAUGHTING_ELEMENTS()GEOMETRIC_REPRESENTATION_ITEM()"
            "REPRESENTATION_ITEM(' ')STRUCTURED_DIMENSION_CALLOUT());#9=A();",
            "" },
        { "styles overriding each other",
            "#1=OVER_RIDING_STYLED_ITEM('',(),#5,#2);"
            "#2=OVER_RIDING_STYLED_ITEM('',(),#5,#1);#5=A();",
            "" },
        { "a callout holding itself", "#1=DRAUGHTING_CALLOUT('',(#1));", "" },
        { "a datum list holding itself", "#1=datum_reference_element('',$,#2,.F.,(#1),$);#2=A();", "" },
        { "a loop through a curve",
            "#1=DRAUGHTING_CALLOUT('',(#2));#2=ANNOTATION_CURVE_OCCURRENCE('',(),#3);"
            "#3=TRIMMED_CURVE('',#1,(0.),(1.),.T.,.PARAMETER.);",
            "The STEP file cannot be read: entity #1 refers back to itself through other entities." },
        // The walk meets the loop of the callout and its text first; the
        // line closes a larger one through both.
        { "a larger loop through a line",
            "#1=DRAUGHTING_CALLOUT('',(#2,#3));#2=ANNOTATION_TEXT_OCCURRENCE('',(),#1);#3=LINE('',#2,#2);",
            "The STEP file cannot be read: entity #1 refers back to itself through other entities." },
        { "a mapped item inside the representation it maps",
            "#1=MAPPED_ITEM('',#2,#4);#2=REPRESENTATION_MAP(#4,#3);#3=SHAPE_REPRESENTATION('',(#1),#5);"
            "#4=AXIS2_PLACEMENT_3D('',$,$,$);#5=A();",
            "The STEP file cannot be read: entity #1 refers back to itself through other entities." },
        { "a complex curve referring to itself", "#1=(BOUNDED_CURVE()B_SPLINE_CURVE(1,(#1),.UNSPECIFIED.,.F.,.F.));",
            "The STEP file cannot be read: entity #1 refers to itself." },
        // Management data no shape is read from: a protocol definition that
        // names itself (a writer's slip in a sound file), an approval and
        // its assignment naming each other.
        { "a protocol definition naming itself",
            "#1=APPLICATION_PROTOCOL_DEFINITION('committee draft','automotive_design',1997,#1);", "" },
        { "an approval and its assignment", "#1=APPROVAL(#2,'');#2=APPLIED_APPROVAL_ASSIGNMENT(#1,(#1));", "" },
        // A product definition is where its shape hangs from.
        { "a loop through a product definition and its document",
            "#1=PRODUCT_DEFINITION_WITH_ASSOCIATED_DOCUMENTS('','',#2,#2,(#3));#2=A();"
            "#3=APPLIED_DOCUMENT_REFERENCE(#4,'',(#1));#4=DOCUMENT('','','',$);",
            "The STEP file cannot be read: entity #1 refers back to itself through other entities." },
        { "a point naming itself beside a protocol definition",
            "#1=APPLICATION_PROTOCOL_DEFINITION('','',1997,#2);#2=CARTESIAN_POINT('',(#2));",
            "The STEP file cannot be read: entity #2 refers to itself." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(scanStepStructure(test::stepFileAround(c.data)).error.toStdString(), std::string(c.error));
    }
}

// A value that follows another without a comma is a lost comma: the kernel's
// parser gets past it by dropping or shifting what follows, or reads two
// numbers run together as one, and the file reads as another part. The data
// section starts on line 8.
TEST(StepStructureCheck, ALostCommaIsBrokenSyntaxNamedByEntityAndLine)
{
    const auto broken = [](const char* where, int line) {
        return QStringLiteral("The STEP file cannot be read: its syntax is broken in %1 on line %2.")
            .arg(QLatin1String(where))
            .arg(line)
            .toStdString();
    };
    const QByteArray header = "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION(('x'),'2;1');\n";
    const struct {
        const char* name;
        QByteArray text;
        std::string error;
    } cases[] = {
        { "a name and a reference", test::stepFileAround("#1=AXIS2_PLACEMENT_3D(''#2,$,$);#2=A();"),
            broken("entity #1", 8) },
        { "two references", test::stepFileAround("#1=EDGE_LOOP('',(#2#3));#2=A();#3=A();"), broken("entity #1", 8) },
        { "two numbers run together", test::stepFileAround("#1=DIRECTION('',(1.00.0,0.));"), broken("entity #1", 8) },
        { "a name and a list", test::stepFileAround("#1=CARTESIAN_POINT('#1'(1.,2.));"), broken("entity #1", 8) },
        { "an enumeration and a reference", test::stepFileAround("#1=A(.T.#2);#2=B();"), broken("entity #1", 8) },
        { "two lists", test::stepFileAround("#1=A((1.,2.)(3.));"), broken("entity #1", 8) },
        { "an unset value and a name", test::stepFileAround("#1=A($ 'x');"), broken("entity #1", 8) },
        { "a typed value and a number", test::stepFileAround("#1=A(LENGTH_MEASURE(1.) 2.);"), broken("entity #1", 8) },
        { "on a later line", test::stepFileAround("#1=A();\n#2=B('x',\n'y'\n#1);"), broken("entity #2", 11) },
        { "in the header", header + "FILE_NAME('a' 'b',(''),(''),'','','');\nENDSEC;\nDATA;\n#1=A();\nENDSEC;\n",
            broken("the header", 4) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(scanStepStructure(c.text).error.toStdString(), c.error);
    }
}

// A lost ')' leaves the ';' inside the entity's list, and a lost ';' lets
// the entity run on into the next: each is named at the entity that lost
// it. The data section starts on line 8.
TEST(StepStructureCheck, ALostParenthesisOrSemicolonIsNamedAtItsEntity)
{
    const struct {
        const char* name;
        QByteArray data;
        const char* error;
    } cases[] = {
        { "a lost ')'", "#1=A();\n#2=LINE('',#1,#1;\n#3=B();",
            "The STEP file cannot be read: its syntax is broken in entity #2 on line 9 (a ')' is missing)." },
        { "a lost ')' of an inner list", "#1=A();\n#2=B();\n#3=EDGE_LOOP('',(#1,#2);",
            "The STEP file cannot be read: its syntax is broken in entity #3 on line 10 (a ')' is missing)." },
        { "a lost ';'", "#1=A()\n#2=B(#1);",
            "The STEP file cannot be read: its syntax is broken in entity #1 on line 8 (its ';' is missing)." },
        { "a lost ';' after a complex instance", "#1=A();\n#2=(B(#1)C())\n#3=D(#2);",
            "The STEP file cannot be read: its syntax is broken in entity #2 on line 9 (its ';' is missing)." },
        // A '(' lost closes the entity's list early.
        { "a lost '('", "#1=A();\n#2=EDGE_LOOP('',#1,#1));",
            "The STEP file cannot be read: its syntax is broken in entity #2 on line 9 (its parentheses do not pair "
            "up)." },
        { "a comment before the ';'", "#1=A() /* the end */ ;\n#2=(B(#1)C())\n;", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(scanStepStructure(test::stepFileAround(c.data)).error.toStdString(), std::string(c.error));
    }
}

// A file cut short loses its end, and with it the entities that others
// refer to: it is said to end early, where it ends, before any reference
// is looked at. Blanks, NULs and a byte-order mark around a whole file are
// no fault, and a text that is no STEP file at all is the parser's to tell.
TEST(StepStructureCheck, AFileCutShortIsSaidToEndEarly)
{
    const QByteArray whole = test::stepFileAround("#1=A(#2);\n#2=B('x');");
    const auto cutAt = [&whole](const char* at, int past) { return whole.left(whole.indexOf(at) + past); };
    const struct {
        const char* name;
        QByteArray text;
        const char* error;
    } cases[] = {
        { "whole", whole, "" },
        { "blanks and NULs after the end", whole + QByteArray("\n  \r\n\0\0\x1a", 8), "" },
        { "a byte-order mark", "\xEF\xBB\xBF" + whole, "" },
        { "in an entity", cutAt("#2=B(", 5),
            "The STEP file cannot be read: it ends early (cut short in entity #2 on line 9)." },
        { "in a string", cutAt("#2=B('x'", 7),
            "The STEP file cannot be read: it ends early (cut short in entity #2 on line 9)." },
        { "before an entity referred to", cutAt("#2=B(", 0),
            "The STEP file cannot be read: it ends early (cut short after entity #1 on line 8)." },
        { "before the end of the data", cutAt("ENDSEC;\nEND-ISO", 0),
            "The STEP file cannot be read: it ends early (cut short after entity #2 on line 9)." },
        { "in the last word", whole.left(whole.size() - 3),
            "The STEP file cannot be read: it ends early (cut short after entity #2 on line 9)." },
        { "in the header", whole.left(30), "The STEP file cannot be read: it ends early (cut short in its header)." },
        { "no STEP file", "a text of another kind", "" },
        // A writer's comment before the start.
        { "after a comment, in an entity", "/* a box */\n" + cutAt("#2=B(", 5),
            "The STEP file cannot be read: it ends early (cut short in entity #2 on line 10)." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(scanStepStructure(c.text).error.toStdString(), std::string(c.error));
    }
}

TEST(StepStructureCheck, AcceptsSoundStructureAndSkipsStringsAndComments)
{
    // The header's FILE_DESCRIPTION nests lists 2 deep.
    const struct {
        const char* name;
        QByteArray data;
        std::size_t entities;
        std::size_t references;
        int deepestList;
        int longestChain;
    } cases[] = {
        // "#1" and parentheses inside strings (with a doubled quote) and
        // comments are text, not structure.
        { "strings and comments", "#1=A('#1 (((',/* #1 ( */#2);\n#2=B('it''s #1 ((');", 2, 1, 2, 2 },
        { "complex entity and nested lists", "#1=(A(#2) B(((#3))));#2=C();#3=D((1.,2.));", 3, 2, 4, 2 },
        { "diamond is no cycle", "#1=A(#2,#3);#2=B(#4);#3=C(#4);#4=D();", 4, 4, 2, 3 },
        { "chain of 1000", chain(1000), 1000, 999, 2, 1000 },
        { "200 nested parentheses", nested(200), 1, 0, 200, 1 },
        { "largest id", "#2147483647=A(#2);#2=B();", 2, 1, 2, 2 },
        // Blanks, comments and commas inside strings or inner lists are no
        // elements of their own.
        { "list of 20,000 elements", longList(20000, " #2 /* , */"), 2, 20000, 2, 2 },
        { "10,000 lists with commas inside", longList(10000, "(',',(1.,2.))"), 2, 0, 4, 1 },
        // Digits in keywords, enumerations and binary literals are no
        // numbers; volumes, small and negative numbers stay below the limit.
        { "numbers below the limit",
            "#1=AXIS2_PLACEMENT_3D('',#2,.PIECEWISE_BEZIER_KNOTS.,\"0123456789012345678901234567890123\");"
            "#2=A(9.99E29,-9.99E+29,1.E-300,14644822.6361138,0.00000999E34,000000000000000000000000000000000001.);",
            2, 1, 2, 2 },
        // Words inside lists: typed values (blanks and comments may stand
        // before their list), enumerations, user-defined types.
        // Blanks and comments may stand between a value and its comma.
        { "blanks before commas", "#1=A('x' ,#2 /* c */,.T. ,$ , (1.) ,2. , LENGTH_MEASURE(1.) );#2=B();", 2, 1, 2, 2 },
        { "typed values and enumerations",
            "#1=A(LENGTH_MEASURE(1.),.T.,.UNSPECIFIED.,LENGTH_MEASURE (2.),LENGTH_MEASURE/* c */(3.),"
            "!USER_VALUE(4.),*,$,(.F.,POSITIVE_LENGTH_MEASURE(\n5.)));",
            1, 0, 3, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const StepStructureScan scan = scanStepStructure(test::stepFileAround(c.data));
        EXPECT_TRUE(scan.error.isEmpty()) << scan.error.toStdString();
        EXPECT_EQ(scan.entities, c.entities);
        EXPECT_EQ(scan.references, c.references);
        EXPECT_EQ(scan.deepestList, c.deepestList);
        EXPECT_EQ(scan.longestChain, c.longestChain);
    }
    EXPECT_EQ(scanStepStructure(test::stepFileAround(longList(20000, " #2 /* , */"))).longestList, 20000);
    EXPECT_EQ(scanStepStructure(test::stepFileAround(longList(10000, "(',',(1.,2.))"))).longestList, 10000);
    EXPECT_EQ(scanStepStructure(test::stepFileAround("#1=A('',(1.,2.,3.,4.,5.,6.,7.,8.),());")).longestList, 8);
}

TEST(StepStructureCheck, StreamReadInChunksFindsWhatTheWholeTextHolds)
{
    // Over 1 MiB, so that strings, comments and numbers cross the reading
    // chunks, with the cycle at the very end.
    QByteArray data;
    for (int i = 1; i <= 30000; ++i)
        data += "#" + QByteArray::number(i) + "=A('it''s (#1',/* ( */#30001);\n";
    data += "#30001=B(#30001);";
    const QByteArray text = test::stepFileAround(data);
    ASSERT_GT(text.size(), 1 << 20);
    std::istringstream stream(text.toStdString());
    const StepStructureScan streamed = scanStepStructure(stream);
    EXPECT_EQ(streamed.error, "The STEP file cannot be read: entity #30001 refers to itself.");
    EXPECT_EQ(streamed.entities, 30001u);
    EXPECT_EQ(streamed.entities, scanStepStructure(text).entities);

    // Lines are counted across the chunks, a CR LF split between two of
    // them once: an id defined again past the first megabyte names the
    // lines a text editor shows.
    QByteArray lines;
    for (int i = 1; i <= 90000; ++i)
        lines += "#" + QByteArray::number(i) + "=A('x');\r\n";
    QByteArray crlf = test::stepFileAround(lines + "#7=B();");
    const qsizetype split = (1 << 20) - 1;
    const qsizetype cr = crlf.indexOf('\r', split - 20);
    crlf.insert(cr, QByteArray(split - cr, ' '));
    ASSERT_EQ(crlf.mid(split, 2), "\r\n");
    const auto lineOf = [&crlf](const QByteArray& definition, bool last) {
        const qsizetype at = last ? crlf.lastIndexOf(definition) : crlf.indexOf(definition);
        return crlf.left(at).count('\n') + 1;
    };
    std::istringstream crlfStream(crlf.toStdString());
    EXPECT_EQ(scanStepStructure(crlfStream).error.toStdString(),
        QStringLiteral("The STEP file cannot be read: entity #7 is defined twice (lines %1 and %2).")
            .arg(lineOf("#7=A(", false))
            .arg(lineOf("#7=B(", true))
            .toStdString());
}

// An endless stream of spaces, like a device that never reaches its end.
// It sets the caller's cancel flag once it has served `cancelAfter` bytes and
// gives up at `limit`, so that a scan that ignores the flag ends all the same.
class EndlessSpaces : public std::streambuf {
public:
    EndlessSpaces(std::atomic_bool& cancel, std::size_t cancelAfter, std::size_t limit)
        : m_cancel(cancel)
        , m_cancelAfter(cancelAfter)
        , m_limit(limit)
        , m_chunk(64 * 1024, ' ')
    {
    }
    std::size_t served = 0;

protected:
    int_type underflow() override
    {
        if (served >= m_limit)
            return traits_type::eof();
        if (served >= m_cancelAfter)
            m_cancel.store(true);
        served += m_chunk.size();
        setg(m_chunk.data(), m_chunk.data(), m_chunk.data() + m_chunk.size());
        return traits_type::to_int_type(m_chunk.front());
    }

private:
    std::atomic_bool& m_cancel;
    std::size_t m_cancelAfter;
    std::size_t m_limit;
    std::string m_chunk;
};

TEST(StepStructureCheck, ScanOfAnEndlessStreamStopsAtTheCancelFlag)
{
    std::atomic_bool cancel = false;
    EndlessSpaces spaces(cancel, 4 << 20, 512 << 20);
    std::istream stream(&spaces);
    const StepStructureScan scan = scanStepStructure(stream, &cancel);
    EXPECT_TRUE(scan.cancelled);
    EXPECT_TRUE(scan.error.isEmpty());
    // Within a chunk or two of the flag, not at the stream's far end.
    EXPECT_LT(spaces.served, std::size_t { 8 << 20 });

    // A flag set before the call reads nothing.
    std::atomic_bool preset = true;
    std::istringstream text(test::stepFileAround("#1=A();").toStdString());
    EXPECT_TRUE(scanStepStructure(text, &preset).cancelled);
    EXPECT_FALSE(scanStepStructure(test::stepFileAround("#1=A();")).cancelled);
}

QString writeText(const QString& name, const QByteArray& text)
{
    const QString path = test::tempPath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return path;
}

// A box as the STEP writer writes it, with the first oriented edge's edge
// element pointed at the oriented edge itself.
QByteArray selfReferencingBox()
{
    const QString path = test::tempPath(QStringLiteral("box.step"));
    EXPECT_TRUE(test::writeStep(test::makeBox(), path));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QString text = QString::fromLatin1(file.readAll());
    const QRegularExpressionMatch match
        = QRegularExpression(QStringLiteral("#(\\d+) = ORIENTED_EDGE\\('',\\*,\\*,#(\\d+)")).match(text);
    EXPECT_TRUE(match.hasMatch());
    text.replace(match.capturedStart(2), match.capturedLength(2), match.captured(1));
    return text.toLatin1();
}

// A cylinder as the STEP writer writes it, with the radius of its first
// circle replaced.
QByteArray cylinderWithCircleRadius(const QString& radius)
{
    const QString path = test::tempPath(QStringLiteral("cylinder.step"));
    EXPECT_TRUE(test::writeStep(test::makeCylinder(), path));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QString text = QString::fromLatin1(file.readAll());
    const QRegularExpressionMatch match
        = QRegularExpression(QStringLiteral("CIRCLE\\('',#\\d+,([0-9.E+-]+)\\)")).match(text);
    EXPECT_TRUE(match.hasMatch());
    text.replace(match.capturedStart(1), match.capturedLength(1), radius);
    return text.toLatin1();
}

TEST(StepReader, RefusesHostileStructureInsteadOfEndingTheProcess)
{
    // Without the check the first overflows the kernel's stack in its edge
    // translation, the second in its parser; the third crashes the parser
    // in its entity table, the fourth shape healing during the transfer.
    const struct {
        const char* name;
        QByteArray text;
        const char* error;
    } cases[] = {
        { "self-referencing edge", selfReferencingBox(), "refers to itself." },
        { "100,000 nested parentheses", test::stepFileAround(nested(100000)), "nested more than 200 deep." },
        { "entity id of 2^31",
            test::stepFileAround("#1=VERTEX_POINT('',#2147483648);#2147483648=CARTESIAN_POINT('',(0.,0.,0.));"),
            "entity id #2147483648 is larger than 2147483647." },
        { "circle of radius 1.E300", cylinderWithCircleRadius(QStringLiteral("1.E300")),
            "holds the number 1.E300, far beyond the size of any part." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const StepImportResult result = readStepFile(writeText(QStringLiteral("hostile.step"), c.text), nullptr, {});
        EXPECT_TRUE(result.document.IsNull());
        EXPECT_FALSE(result.cancelled);
        EXPECT_TRUE(result.error.startsWith(QStringLiteral("The STEP file cannot be read: ")))
            << result.error.toStdString();
        EXPECT_TRUE(result.error.endsWith(QLatin1String(c.error))) << result.error.toStdString();
    }
}

TEST(StepReader, ACircleFarLargerThanAnyPartButBelowTheLimitStillReads)
{
    // The limit leaves room: the kernel reads a radius of 1e29 without harm.
    const StepImportResult result = readStepFile(
        writeText(QStringLiteral("wide.step"), cylinderWithCircleRadius(QStringLiteral("1.E29"))), nullptr, {});
    EXPECT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    EXPECT_FALSE(result.document.IsNull());
}

TEST(StepReader, OnlyRegularFilesAreOpened)
{
    // A FIFO blocks the open until a writer comes; /dev/zero never ends.
    const QString fifo = test::tempPath(QStringLiteral("pipe.step"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString link = test::tempPath(QStringLiteral("zero.step"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), link));
    for (const QString& path : { fifo, QStringLiteral("/dev/zero"), link, test::tempDir() }) {
        SCOPED_TRACE(path.toStdString());
        const std::optional<StepImportResult> result = test::readStepWithin(path, std::chrono::seconds(60));
        ASSERT_TRUE(result.has_value()) << "the reader hangs";
        EXPECT_TRUE(result->document.IsNull());
        EXPECT_FALSE(result->cancelled);
        EXPECT_EQ(result->error, "Cannot open the selected file: it is not a regular file.");
    }
}

} // namespace
} // namespace velto
