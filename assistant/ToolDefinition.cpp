// The tool catalogue: the names, texts and argument schemas a language model
// is given. Allowed values and defaults live only in the texts; the executor
// decides what a missing or unexpected value does.
#include "assistant/ToolDefinition.h"

namespace velto {

using namespace Qt::StringLiterals;

namespace {

QJsonObject numberProperty(const QString& text)
{
    return QJsonObject { { u"type"_s, u"number"_s }, { u"description"_s, text } };
}

// The minimum is inclusive and argumentProblem enforces it: with 8, a value of 8 passes and 7.5 is
// refused as "must be at least 8, not 7.5".
QJsonObject boundedNumberProperty(int minimum)
{
    return QJsonObject { { u"type"_s, u"number"_s }, { u"minimum"_s, minimum } };
}

// The argument check follows items into the array, so ["a", 5] is refused at element 2 for holding
// a number. No least length is set: an empty array passes.
QJsonObject stringArrayProperty()
{
    return QJsonObject { { u"type"_s, u"array"_s }, { u"items"_s, QJsonObject { { u"type"_s, u"string"_s } } } };
}

QJsonObject describedStringArrayProperty(const QString& text)
{
    QJsonObject property = stringArrayProperty();
    property.insert(u"description"_s, text);
    return property;
}

// One dimension intent of a plan, as apply_dimension_plan takes it.
QJsonObject intentObjectSchema()
{
    // QJsonObject keeps its keys sorted, so the schema lists axis, feature, kind, part, rationale,
    // view, whatever order they are written in here.
    const QJsonObject properties {
        { u"feature"_s,
            stringProperty(
                u"Feature id from describe_model format=features, e.g. \"step-1\" or \"hole-group-A\". In a multi-part assembly the same bare id can repeat across parts; target one part either with the \"part\" field below or by prefixing the label entry, e.g. \"0:1:1:1:1/overall\". A bare id shared by two parts is rejected with the part-scoped forms to use."_s) },
        { u"part"_s,
            stringProperty(
                u"Optional part label entry to scope the feature to one part of a multi-part assembly (e.g. \"0:1:1:1:1\"); combined internally with \"feature\""_s) },
        { u"kind"_s, stringProperty(u"\"size\", \"length\" or \"position\""_s) },
        { u"axis"_s, stringProperty(u"Optional axis override x|y|z"_s) },
        { u"view"_s,
            stringProperty(
                u"Optional target view: a canonical id (\"front\", \"top\", \"right\", \"back\", \"bottom\", \"left\") or \"face:<id>\" (e.g. \"face:F12\") to place the dimension on an auxiliary view of an inclined face. Omit to let Velto pick. A view that cannot show the dimension is rejected with suggested views."_s) },
        { u"rationale"_s, stringProperty(u"Optional engineering note recorded on the dimension"_s) },
    };
    // valueProblem reads type, minimum, items and properties of a nested schema, but not required:
    // an intent without kind passes the argument check and is met only by the tool. A listed
    // member of the wrong type is caught; one not listed here is passed over.
    return QJsonObject { { u"type"_s, u"object"_s }, { u"required"_s, QJsonArray { u"feature"_s, u"kind"_s } },
        { u"properties"_s, properties } };
}

// A refusal names both levels: a second intent with the number 5 as feature gives "the member
// 'feature' of element 2 of the argument 'intents' must be a string, not a number".
QJsonObject intentArrayProperty(const QString& text)
{
    return QJsonObject { { u"type"_s, u"array"_s }, { u"description"_s, text }, { u"items"_s, intentObjectSchema() } };
}

} // namespace

ToolDefinition makeTool(
    const QString& name, const QString& description, const QJsonObject& properties, const QJsonArray& required)
{
    QJsonObject schema { { u"type"_s, u"object"_s }, { u"properties"_s, properties } };
    // A tool without mandatory arguments gets no required member at all. argumentProblem reads the
    // absent member as an empty array, so its loop over required keys does nothing.
    if (!required.isEmpty())
        schema.insert(u"required"_s, required);
    // The initializer is positional: name, text and schema must stay in this order. Swapping the
    // two strings would still compile.
    return ToolDefinition { name, description, schema };
}

// Only the JSON type can be checked from this. Choices named in the text, such as x|y|z, are not
// written as an enum, so argumentProblem passes an axis of "w".
QJsonObject stringProperty(const QString& text)
{
    return QJsonObject { { u"type"_s, u"string"_s }, { u"description"_s, text } };
}

// A change to this text reaches all the tools that call it. It does not hold a tool to one kind of
// sub-shape: measure_edge given "F3" passes the argument check, and the tool has to judge the id.
QJsonObject subShapeIdProperty()
{
    return stringProperty(
        u"Sub-shape id: F<n> (face), E<n> (edge) or V<n> (vertex), optionally prefixed with the part label entry, e.g. \"0:1:1:1/E7\". The bare form (\"E7\") works when a single part is loaded."_s);
}

// Builds the catalogue anew on each call, in the order listed here, so a caller may change its
// copy, as the overload below does. The property keys are a contract: the code that runs a tool
// must read its arguments under these names, and argumentProblem refuses undeclared keys, apart
// from three it excepts for dimension_feature.
std::vector<ToolDefinition> toolDefinitions()
{
    std::vector<ToolDefinition> tools;
    // Only a capacity: a tool beyond 32 would cost a reallocation, not fail.
    tools.reserve(32);
    // The text promises the part list after the import, yet ToolHost::openFileForTool returns
    // without waiting. Keeping the promise takes watching toolImportRunning() and comparing
    // toolModelLoadCount() with its value before the call, since an earlier model may still be
    // shown when the file was not loaded.
    tools.push_back(makeTool(u"open_step"_s,
        u"Open a STEP file (.step/.stp) in the viewer. Call this first; it replaces any previously loaded model and returns the part list when the import finishes."_s,
        QJsonObject { { u"path"_s, stringProperty(u"Absolute path to the STEP file"_s) } }, QJsonArray { u"path"_s }));
    tools.push_back(makeTool(u"list_parts"_s,
        u"List the loaded parts with their label entries and face/edge/vertex counts."_s, QJsonObject(), QJsonArray()));
    // Both arguments are optional, so an empty call is valid. The feature ids that "features"
    // returns are the ones place_dimension, apply_dimension_plan and dimension_feature take, so
    // this text guides the model's order of calls.
    tools.push_back(makeTool(u"describe_model"_s,
        u"Describe the loaded model. Use format \"features\" first for dimensioning: a compact semantic feature graph (archetype, main axis, overall extents, hole groups, shaft steps, keyways with stable feature ids). \"prose\" gives a face/edge overview, \"json\" exact machine-readable geometry of every face/edge/vertex."_s,
        QJsonObject { { u"format"_s, stringProperty(u"\"prose\" (default), \"json\" or \"features\""_s) },
            { u"part"_s, stringProperty(u"Optional part label entry to restrict the output"_s) } },
        QJsonArray()));
    tools.push_back(makeTool(u"query"_s,
        u"Properties of one sub-shape: surface/curve kind, area, length, radius, centroid, axis and adjacent elements."_s,
        QJsonObject { { u"id"_s, subShapeIdProperty() } }, QJsonArray { u"id"_s }));
    tools.push_back(makeTool(u"measure_edge"_s,
        u"Measure the length of a straight edge and draw the dimension annotation in the 3D view. Returns the length in the model length unit (see the result's unit field)."_s,
        QJsonObject { { u"id"_s, subShapeIdProperty() } }, QJsonArray { u"id"_s }));
    // The text ties view to axis, which a required list cannot express: a call with view and no
    // axis passes argumentProblem, and the rule is left to the tool.
    tools.push_back(makeTool(u"measure_distance"_s,
        u"Measure the distance between two vertices (V<n> ids) and draw the dimension. Optional axis projects the distance onto the global X, Y or Z axis like an engineering drawing dimension. The dimension is auto-snapped to the orthographic view that shows it (so it does not float in the 3D axo view); an axis-aligned segment is detected even without the axis arg."_s,
        QJsonObject { { u"first"_s, subShapeIdProperty() }, { u"second"_s, subShapeIdProperty() },
            { u"axis"_s, stringProperty(u"\"aligned\" (default), \"x\", \"y\" or \"z\""_s) },
            { u"view"_s,
                stringProperty(
                    u"Optional canonical view to place it on (front|back|top|bottom|left|right); requires an axis. Omit to auto-pick."_s) } },
        QJsonArray { u"first"_s, u"second"_s }));
    tools.push_back(makeTool(u"measure_radius"_s, u"Measure the radius of a circular edge and draw the dimension."_s,
        QJsonObject { { u"id"_s, subShapeIdProperty() } }, QJsonArray { u"id"_s }));
    tools.push_back(
        makeTool(u"measure_diameter"_s, u"Measure the diameter of a circular edge and draw the dimension."_s,
            QJsonObject { { u"id"_s, subShapeIdProperty() } }, QJsonArray { u"id"_s }));
    tools.push_back(makeTool(u"measure_angle"_s,
        u"Measure the angle between two straight edges and draw the dimension. Returns degrees."_s,
        QJsonObject { { u"first"_s, subShapeIdProperty() }, { u"second"_s, subShapeIdProperty() } },
        QJsonArray { u"first"_s, u"second"_s }));
    tools.push_back(makeTool(u"smart_measure"_s,
        u"Infer a useful measurement for two entities: center distance, parallel-plane distance, face/edge angle, or true 3D minimum distance."_s,
        QJsonObject { { u"first"_s, subShapeIdProperty() }, { u"second"_s, subShapeIdProperty() } },
        QJsonArray { u"first"_s, u"second"_s }));
    tools.push_back(makeTool(u"measure_minimum_distance"_s,
        u"Measure the true 3D minimum distance between any two vertices, edges or faces."_s,
        QJsonObject { { u"first"_s, subShapeIdProperty() }, { u"second"_s, subShapeIdProperty() } },
        QJsonArray { u"first"_s, u"second"_s }));
    tools.push_back(makeTool(u"measure_face_area"_s, u"Measure the area of a face."_s,
        QJsonObject { { u"id"_s, subShapeIdProperty() } }, QJsonArray { u"id"_s }));
    // A part is named by its label entry under part. A call that sends id instead is refused for
    // the missing part, because required keys are checked before undeclared ones.
    tools.push_back(makeTool(u"measure_part_volume"_s, u"Measure the solid volume of a part by its label entry."_s,
        QJsonObject { { u"part"_s, stringProperty(u"Part label entry"_s) } }, QJsonArray { u"part"_s }));
    tools.push_back(makeTool(u"measure_arc_length"_s, u"Measure the true length of a curved edge."_s,
        QJsonObject { { u"id"_s, subShapeIdProperty() } }, QJsonArray { u"id"_s }));
    // Each element is a whole command of several words, so ToolArgReader::words, which refuses
    // inner blanks, does not suit this array.
    tools.push_back(makeTool(u"create_dimensions"_s,
        u"Create several dimensions as a batch. Each item is a Velto measure command; the complete batch is rolled back if one fails."_s,
        QJsonObject { { u"commands"_s, stringArrayProperty() } }, QJsonArray { u"commands"_s }));
    tools.push_back(makeTool(u"update_dimension"_s,
        u"Run a dimension update command such as 'dimension set <id> precision 3'."_s,
        QJsonObject { { u"command"_s, stringProperty(u"Full dimension command"_s) } }, QJsonArray { u"command"_s }));
    tools.push_back(makeTool(u"delete_dimensions"_s, u"Delete several dimensions in one operation."_s,
        QJsonObject { { u"ids"_s, stringArrayProperty() } }, QJsonArray { u"ids"_s }));
    // spacing is the one property in the catalogue with a minimum: 7 is refused, not raised to 8.
    // Leaving it out is allowed, and the bound is then not looked at.
    tools.push_back(makeTool(u"auto_arrange_dimensions"_s,
        u"Arrange dimension text into evenly spaced lanes for the current view."_s,
        QJsonObject {
            { u"group"_s, stringProperty(u"Optional group id or all"_s) }, { u"spacing"_s, boundedNumberProperty(8) } },
        QJsonArray()));
    // Nothing is required, because a required list cannot say "dimension, or feature with kind".
    // An empty call therefore passes argumentProblem, as does one giving both delta and offset;
    // the tool has to sort these out. The text sends the model to apply_dimension_plan and
    // validate_dimension_set for names, so all three must use the same ones.
    tools.push_back(makeTool(u"place_dimension"_s,
        u"Fine-tune where one dimension LINE sits when auto-arrange's layout is not ideal (the measured value never changes). Semantic and view-relative: the line is placed `offset` mm out from the part outline on `side` (top/bottom/left/right), optionally shifted `shift` mm along the line. Changing `offset` from 100 to 110 moves the line 10 mm further out. Pins the dimension so a later auto_arrange_dimensions keeps it and packs the others around it (a re-run of dimension_holes, dimension_blends or dimension_profile replaces the dimensions it made, pins included, and names the pinned ones it replaced). Address the dimension by `dimension` (id or intent key) OR by `feature`+`kind`(+`axis`) — the same names used by apply_dimension_plan and reported by validate_dimension_set. Use `delta` instead of `side`/`offset` to nudge relative to the current position, keeping the side."_s,
        QJsonObject {
            { u"dimension"_s,
                stringProperty(
                    u"Dimension id or intent key, e.g. \"hole-group-A/position\". Alternative to feature+kind."_s) },
            { u"feature"_s, stringProperty(u"Feature id, e.g. \"step-1\" or \"hole-group-A\" (used with kind)"_s) },
            { u"part"_s,
                stringProperty(
                    u"Optional part label entry to scope the feature to one part of an assembly (used with feature)"_s) },
            { u"kind"_s,
                stringProperty(
                    u"\"size\", \"length\" or \"position\", or any requirement validate_dimension_set reports for the feature, e.g. \"x\" of \"overall\" (used with feature)"_s) },
            { u"axis"_s, stringProperty(u"Optional x|y|z to pick one line of a multi-axis position"_s) },
            { u"side"_s, stringProperty(u"Outline side the line sits on: top, bottom, left or right"_s) },
            { u"offset"_s, numberProperty(u"Distance in mm from the part outline to the dimension line"_s) },
            { u"shift"_s, numberProperty(u"Optional shift in mm along the dimension line"_s) },
            { u"delta"_s,
                numberProperty(
                    u"Move the line this many mm further out (negative = inward), relative to its current position. Alternative to side+offset."_s) } },
        QJsonArray()));
    // A re-run gives new ids, so an id noted from an earlier run no longer fits place_dimension or
    // delete_dimensions. dimension_holes and dimension_profile state the same rule and
    // place_dimension's text repeats it: changing it touches four descriptions.
    tools.push_back(makeTool(u"dimension_blends"_s,
        u"Auto-dimension every recognized chamfer and fillet group in one call: one ISO callout per group — a single-arrow \"n-C2\" leader per 45-degree chamfer group, an \"R3\" radius per fillet group (non-45 chamfers get a plain width dimension). Re-running refreshes without duplicating: it replaces the callouts an earlier run made with new ones (new ids), so edits made to them since (tolerances, texts, pins) are not kept; the reply names each edited or pinned callout it replaced. See the chamfer-group/fillet-group entries in describe_model format=features."_s,
        QJsonObject { { u"part"_s, stringProperty(u"Optional part label entry to restrict to one part"_s) } },
        QJsonArray()));
    // The literal holds characters outside ASCII, so the source must be read as UTF-8; under
    // another encoding the model would get different text. style is checked for its type only, so
    // a misspelled style passes the argument check.
    tools.push_back(makeTool(u"dimension_holes"_s,
        u"Auto-dimension every recognized hole in one call: per group of identical holes one \"n x Ø\" size callout (with depth/cbore/csk suffix) plus position dimensions to each hole centre. style \"point-distance\" (default) gives per-hole X/Y offsets from a datum; \"progressive\" (累進寸法) gives cumulative ordinate ticks from one origin. Re-running refreshes without duplicating: it replaces the hole dimensions an earlier run made with new ones (new ids), so edits made to them since (tolerances, texts, pins from place_dimension) are not kept; the reply names each edited or pinned dimension it replaced, with the id of its replacement. See the hole-group entries in describe_model format=features."_s,
        QJsonObject { { u"part"_s, stringProperty(u"Optional part label entry to restrict to one part"_s) },
            { u"style"_s,
                stringProperty(u"Position style: \"point-distance\" (default) or \"progressive\" (累進寸法)"_s) } },
        QJsonArray()));
    // Giving faces changes the scope: without it, extents may be added and the whole profile is
    // dimensioned. An empty array passes the check too, and ToolArgReader::words returns an empty
    // list both for it and for a missing faces; has() tells them apart.
    tools.push_back(makeTool(u"dimension_profile"_s,
        u"Auto-dimension the machined outer profile (silhouette outline + step positions) of a plate/prismatic part in one call. Each axis-aligned wall is located along its normal: walls without a surface-roughness annotation are plain part-CS positions; walls with one become assembly-CS cumulative-ordinate (累進) dimensions. With no faces the whole recognized contour is dimensioned and any overall boundary extents (x/y/z) the wall positions do not already cover are added too (typically the plate thickness); pass faces to restrict to chosen walls (no extents added then). A bent-sheet (sheet-metal) part is dimensioned instead to the inside of its bends: one inside dimension per straight run (flange tip to the adjacent inner face, or web between two inner faces), the sheet thickness, a bend-radius note (最小曲げR / bend radius R) and the bend-axis width — never the outer contour. Re-running refreshes without duplicating: it replaces the profile dimensions an earlier run made (of the walls passed, when faces are given) with new ones (new ids), so edits made to them since (tolerances, texts, pins) are not kept; the reply names each edited or pinned dimension it replaced."_s,
        QJsonObject { { u"part"_s, stringProperty(u"Optional part label entry; omit when one part is loaded"_s) },
            { u"faces"_s,
                describedStringArrayProperty(
                    u"Optional wall face ids (F<n>) to restrict to; omit to dimension the whole profile automatically"_s) } },
        QJsonArray()));
    tools.push_back(makeTool(u"validate_dimension_set"_s,
        u"Coverage and validity report as JSON: per recognized feature which size/length/position requirements are met or missing, over-dimensioned (redundant) callouts, per-view dimension load, plus duplicate/dangling/invalid issues. Use it as the feedback loop after creating dimensions: \"complete\" is true when nothing is missing."_s,
        QJsonObject(), QJsonArray()));
    // One wrongly typed intent member refuses the whole call before the tool runs. An empty
    // intents array passes the check.
    tools.push_back(makeTool(u"apply_dimension_plan"_s,
        u"Create a whole dimension set declaratively: name what to dimension by feature id and kind; Velto resolves the geometry, value, plane and view. Atomic (nothing is written if any intent fails) and idempotent (re-applying updates the same dimension by intent key, never duplicates, and never overwrites a user-pinned one). For a multi-part assembly target a specific part with an intent's \"part\" field or a \"<labelEntry>/<feature>\" prefix. Returns a JSON PlanResult with per-intent ids/errors."_s,
        QJsonObject { { u"intents"_s,
            intentArrayProperty(
                u"The dimensions to create, by feature and kind. Placement, value, plane and view are computed by Velto."_s) } },
        QJsonArray { u"intents"_s }));
    // argumentProblem also accepts cs, owner and datum for this tool, each as a string, though
    // this schema, and so the model, is not told of them. The properties repeat those of
    // intentObjectSchema, written out a second time: a new member has to be added in both places
    // to be offered by both tools.
    tools.push_back(makeTool(u"dimension_feature"_s,
        u"Create one dimension for a feature (size, length or position). Velto picks the geometry, value, plane and view. Idempotent by intent key. For a full set prefer apply_dimension_plan. In a multi-part assembly target one part with \"part\" or a \"<labelEntry>/<feature>\" prefix."_s,
        QJsonObject {
            { u"feature"_s,
                stringProperty(
                    u"Feature id, e.g. \"step-1\" or \"hole-group-A\". Prefix the part label entry (\"0:1:1:1:1/overall\") or use \"part\" to target one part when the id repeats across an assembly."_s) },
            { u"part"_s, stringProperty(u"Optional part label entry to scope the feature to one part"_s) },
            { u"kind"_s, stringProperty(u"\"size\", \"length\" or \"position\""_s) },
            { u"axis"_s, stringProperty(u"Optional axis override x|y|z"_s) },
            { u"view"_s,
                stringProperty(
                    u"Optional target view: a canonical id (\"front\", \"top\", \"right\", \"back\", \"bottom\", \"left\") or \"face:<id>\" for an auxiliary view on an inclined face. Omit to let Velto pick; a view that cannot show the dimension is rejected with suggested views."_s) },
            { u"rationale"_s, stringProperty(u"Optional engineering note recorded on the dimension"_s) } },
        QJsonArray { u"feature"_s, u"kind"_s }));
    tools.push_back(makeTool(u"export_dimensions"_s, u"Export the current dimension list to JSON or CSV."_s,
        QJsonObject {
            { u"format"_s, stringProperty(u"json or csv"_s) }, { u"path"_s, stringProperty(u"Output file path"_s) } },
        QJsonArray { u"format"_s, u"path"_s }));
    // id is also the switch for removal: "off" goes there in place of a sub-shape id, so id is
    // required even to clear the highlight, and "off" must be told apart before the value is taken
    // as an id.
    tools.push_back(makeTool(u"highlight"_s,
        u"Highlight one sub-shape in orange in the 3D view (id), or remove the highlight (\"off\")."_s,
        QJsonObject { { u"id"_s, subShapeIdProperty() } }, QJsonArray { u"id"_s }));
    tools.push_back(makeTool(
        u"clear_dimensions"_s, u"Remove all dimension annotations from the 3D view."_s, QJsonObject(), QJsonArray()));
    tools.push_back(makeTool(u"fit_view"_s, u"Fit the whole model into the viewport."_s, QJsonObject(), QJsonArray()));
    // The value can hold a blank ("focus on"), which ToolArgReader::word would refuse; text()
    // keeps it. toolNeedsDisplay does not name this tool, so its description stays the same in a
    // server without a display.
    tools.push_back(makeTool(u"set_view"_s,
        u"Orient the 3D camera to look straight at a view, then fit. Pass a canonical view (\"front\", \"back\", \"top\", \"bottom\", \"left\", \"right\", \"axo\"/\"iso\"), \"face:<id>\" (e.g. \"face:F12\") to look head-on at any planar/cylindrical face, or \"fit\" to just refit. Use \"focus on\"/\"focus off\" to toggle per-view reading mode: with focus on, each standard view shows only its own dimensions (so a screenshot reads like a drawing sheet instead of every view's callouts superimposed). Pair with screenshot to inspect a projection."_s,
        QJsonObject { { u"view"_s,
            stringProperty(
                u"front|back|top|bottom|left|right|axo|iso, or face:<id>, or fit, or \"focus on\"/\"focus off\""_s) } },
        QJsonArray { u"view"_s }));
    // The name has to match the one toolNeedsDisplay compares with; renamed only here, the tool
    // would lose its notice when there is no display.
    tools.push_back(makeTool(u"screenshot"_s,
        u"Save the current 3D viewport to an image file and return its path. Useful to visually check the dimensions just placed."_s,
        QJsonObject { { u"path"_s,
            stringProperty(u"Optional output file path (.png or .bmp); a temp file is used when omitted"_s) } },
        QJsonArray()));
    // ToolArgReader::line fits this argument: inner blanks pass and a line break inside is
    // refused, so two commands need two calls.
    tools.push_back(makeTool(u"run_command"_s,
        u"Escape hatch: run a raw Velto console command (help, list, query, measure, show, describe) and return its text output. Also handles \"drawing report json\", \"drawing export pdf|dxf <path>\", \"dimension assembly <A> <B>\", \"assembly contact <A> <B>\" and \"dimensions list\"."_s,
        QJsonObject { { u"line"_s, stringProperty(u"The command line to run"_s) } }, QJsonArray { u"line"_s }));

    return tools;
}

// An exact, case-sensitive match on one name. A further tool that cannot work without a display
// must be added here, or its description would go out unchanged.
bool toolNeedsDisplay(const QString& name)
{
    return name == u"screenshot"_s;
}

// Without a display the tool stays in the list with its name and schema, and only its description
// changes. A call to it still passes argumentProblem, so the error the notice speaks of has to
// come from running the tool.
std::vector<ToolDefinition> toolDefinitions(bool display)
{
    std::vector<ToolDefinition> tools = toolDefinitions();
    if (!display) {
        // describeWithoutDisplay gives back the same text for the other tools, so the loop needs
        // no test of its own. Each tool must pass through once: a second pass would put the notice
        // there twice.
        for (ToolDefinition& tool : tools)
            tool.description = describeWithoutDisplay(tool);
    }
    return tools;
}

QString describeWithoutDisplay(const ToolDefinition& tool)
{
    if (!toolNeedsDisplay(tool.name))
        return tool.description;
    // The notice goes in front, so it is read before what the tool offers. The u prefix and the _s
    // suffix apply to all the joined pieces, and the closing blank parts the notice from the
    // description.
    return u"UNAVAILABLE in this server: it runs without a display, so there is no 3D view to render (every call "
           "answers with an error). Start the server with an X display (DISPLAY set, or under xvfb-run -a) to use "
           "it. "_s
        + tool.description;
}

} // namespace velto
