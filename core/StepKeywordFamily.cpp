#include "core/StepKeywordFamily.h"

#include <initializer_list>

namespace velto {

namespace {

bool containsAny(std::string_view keyword, std::initializer_list<std::string_view> parts)
{
    for (std::string_view part : parts) {
        if (keyword.find(part) != std::string_view::npos)
            return true;
    }
    return false;
}

bool endsWith(std::string_view keyword, std::string_view end)
{
    return keyword.size() >= end.size() && keyword.substr(keyword.size() - end.size()) == end;
}

} // namespace

// The words are parts of keywords that no topology, geometry, unit, context
// or product keyword holds. The order matters where one keyword holds words
// of two families: a tessellated annotation occurrence is an annotation, a
// datum feature a datum, a camera's 2D image a presentation.
StepKeywordFamily stepKeywordFamily(std::string_view keyword)
{
    if (containsAny(keyword,
            { "ANNOTATION", "CALLOUT", "TEXT_LITERAL", "COMPOSITE_TEXT", "TOLERANCE", "DATUM", "LEADER_",
                "TERMINATOR_SYMBOL", "DEFINED_SYMBOL", "SYMBOL_TARGET", "DRAUGHTING_MODEL", "DRAUGHTING_ELEMENTS",
                "DRAUGHTING_TITLE", "DIMENSIONAL_SIZE", "DIMENSIONAL_LOCATION", "DIMENSIONAL_CHARACTERISTIC",
                "SHAPE_DIMENSION", "ANGULAR_LOCATION", "ANGULAR_SIZE", "PROJECTION_CURVE", "DESIGN_AND_DRAUGHTING",
                "GEOMETRIC_ITEM_SPECIFIC_USAGE" })
        || keyword.substr(0, 10) == "DIMENSION_" || endsWith(keyword, "_DIMENSION"))
        return StepKeywordFamily::Annotation;
    // Every REPRESENTATION holds "PRESENTATION": only a keyword that starts
    // with it or holds it as a word of its own is one.
    if (keyword.substr(0, 12) == "PRESENTATION"
        || containsAny(keyword,
            { "_PRESENTATION", "STYLE", "COLOUR", "PRE_DEFINED", "FONT", "PRESENTED_ITEM", "INVISIBILITY", "CAMERA",
                "VIEW_VOLUME", "PLANAR_BOX", "PLANAR_EXTENT", "LIGHT_SOURCE" }))
        return StepKeywordFamily::Presentation;
    if (containsAny(keyword, { "DRAWING", "_2D_" }))
        return StepKeywordFamily::Drawing;
    if (containsAny(keyword,
            { "FEATURE", "HOLE", "_PROFILE", "SHAPE_DEFINING_RELATIONSHIP", "WITH_PARAMETERS",
                "DIRECTION_SHAPE_REPRESENTATION", "LOCATION_SHAPE_REPRESENTATION", "POCKET", "SLOT", "BOSS", "GROOVE",
                "THREAD", "CHAMFER", "EDGE_ROUND", "FILLET", "RIB_TOP", "PROTRUSION", "KNURL", "_PATTERN" }))
        return StepKeywordFamily::Feature;
    if (containsAny(keyword, { "TESSELLATED", "TRIANGULATED", "COORDINATES_LIST", "CUBIC_BEZIER" }))
        return StepKeywordFamily::Tessellated;
    return StepKeywordFamily::Shape;
}

StepKeywordFamily combinedStepKeywordFamily(StepKeywordFamily parts, StepKeywordFamily part)
{
    if (parts == StepKeywordFamily::Shape || parts == StepKeywordFamily::Presentation)
        return part == StepKeywordFamily::Shape ? parts : part;
    return parts;
}

bool stepFamilyMayLoop(StepKeywordFamily family)
{
    return family == StepKeywordFamily::Annotation || family == StepKeywordFamily::Presentation
        || family == StepKeywordFamily::Drawing;
}

bool stepKeywordCarriesNoShape(std::string_view keyword)
{
    // A product definition with its documents is still the product's
    // definition, which its shape hangs from.
    if (keyword.substr(0, 18) == "PRODUCT_DEFINITION")
        return false;
    return containsAny(keyword,
        { "APPLICATION_PROTOCOL", "APPLICATION_CONTEXT", "APPROVAL", "PERSON", "ORGANIZATION", "ORGANISATION", "DATE",
            "_TIME", "CALENDAR", "DOCUMENT", "SECURITY_CLASSIFICATION", "CERTIFICATION", "CONTRACT", "_ASSIGNMENT",
            "_ROLE", "PRODUCT_CATEGORY", "IDENTIFICATION", "EFFECTIVITY", "ADDRESS" });
}

const char* stepKeywordFamilyName(StepKeywordFamily family)
{
    switch (family) {
    case StepKeywordFamily::Shape:
        return "";
    case StepKeywordFamily::Annotation:
        return "annotation";
    case StepKeywordFamily::Presentation:
        return "presentation";
    case StepKeywordFamily::Drawing:
        return "drawing";
    case StepKeywordFamily::Feature:
        return "feature";
    case StepKeywordFamily::Tessellated:
        return "tessellated";
    }
    return "";
}

} // namespace velto
