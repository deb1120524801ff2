/*
 * Pins down how STEP keywords are sorted into families, first one keyword at a time and then for
 * the several keywords of a complex instance. The single-keyword checks go straight to
 * stepKeywordFamily; the complex ones pass each part through it and fold the answers with
 * combinedStepKeywordFamily. The expected values work as a rule book: Shape is the fallback, and a
 * more telling family displaces it. No state is shared between the tests, so they can run in any
 * order.
 */
#include "core/StepKeywordFamily.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

// What the shapes are made of stays Shape, whatever words of the other
// families its keyword holds in passing (every REPRESENTATION holds
// "PRESENTATION"); unknown and misspelt keywords too, since they may stand
// for a lost shape entity.
TEST(StepKeywordFamily, TellsWhatAKeywordIsAbout)
{
    // Several entries are near misses of keywords in the table below, so a loose substring match
    // fails here. DIMENSIONAL_EXPONENTS begins like DIMENSION_TEXT_ASSOCIATIVITY, yet is Shape and
    // not Annotation; SHAPE_REPRESENTATION is Shape, but becomes Feature once _WITH_PARAMETERS
    // follows.
    const char* const shapes[] = { "CARTESIAN_POINT", "DIRECTION", "VECTOR", "AXIS2_PLACEMENT_2D", "AXIS2_PLACEMENT_3D",
        "LINE", "CIRCLE", "B_SPLINE_CURVE_WITH_KNOTS", "TRIMMED_CURVE", "COMPOSITE_CURVE", "PCURVE", "SURFACE_CURVE",
        "PLANE", "CYLINDRICAL_SURFACE", "SURFACE_OF_REVOLUTION", "VERTEX_POINT", "EDGE_CURVE", "ORIENTED_EDGE",
        "EDGE_LOOP", "FACE_OUTER_BOUND", "ADVANCED_FACE", "CLOSED_SHELL", "MANIFOLD_SOLID_BREP", "BREP_WITH_VOIDS",
        "SHELL_BASED_SURFACE_MODEL", "GEOMETRIC_CURVE_SET", "MAPPED_ITEM", "REPRESENTATION_MAP", "REPRESENTATION",
        "SHAPE_REPRESENTATION", "ADVANCED_BREP_SHAPE_REPRESENTATION", "MANIFOLD_SURFACE_SHAPE_REPRESENTATION",
        "GEOMETRICALLY_BOUNDED_WIREFRAME_SHAPE_REPRESENTATION", "SHAPE_REPRESENTATION_RELATIONSHIP",
        "REPRESENTATION_RELATIONSHIP_WITH_TRANSFORMATION", "ITEM_DEFINED_TRANSFORMATION",
        "SHAPE_DEFINITION_REPRESENTATION", "CONTEXT_DEPENDENT_SHAPE_REPRESENTATION", "PRODUCT_DEFINITION_SHAPE",
        "PRODUCT_DEFINITION", "PRODUCT_DEFINITION_WITH_ASSOCIATED_DOCUMENTS", "NEXT_ASSEMBLY_USAGE_OCCURRENCE",
        "PRODUCT", "SHAPE_ASPECT", "PROPERTY_DEFINITION", "UNCERTAINTY_MEASURE_WITH_UNIT", "DIMENSIONAL_EXPONENTS",
        "GEOMETRIC_REPRESENTATION_CONTEXT", "LENGTH_UNIT", "DOCUMENT_FILE", "CARTESIAN_POINX", "" };
    for (const char* keyword : shapes)
        EXPECT_EQ(stepKeywordFamily(keyword), StepKeywordFamily::Shape) << keyword;
    // Where a keyword holds words of two families, its row fixes which one wins.
    // TESSELLATED_ANNOTATION_OCCURRENCE is Annotation, not Tessellated; DATUM_FEATURE is
    // Annotation, while FEATURE_COMPONENT_DEFINITION is Feature; TEXT_LITERAL is Annotation, but
    // DRAUGHTING_PRE_DEFINED_TEXT_FONT is Presentation.
    const struct {
        const char* keyword;
        StepKeywordFamily family;
    } others[] = {
        { "DIMENSION_TEXT_ASSOCIATIVITY", StepKeywordFamily::Annotation },
        { "DRAUGHTING_CALLOUT", StepKeywordFamily::Annotation },
        { "ANNOTATION_TEXT_OCCURRENCE", StepKeywordFamily::Annotation },
        { "TESSELLATED_ANNOTATION_OCCURRENCE", StepKeywordFamily::Annotation },
        { "TEXT_LITERAL", StepKeywordFamily::Annotation },
        { "LINEAR_DIMENSION", StepKeywordFamily::Annotation },
        { "GEOMETRIC_TOLERANCE_WITH_DATUM_REFERENCE", StepKeywordFamily::Annotation },
        { "DATUM_FEATURE", StepKeywordFamily::Annotation },
        { "DRAUGHTING_MODEL", StepKeywordFamily::Annotation },
        { "STYLED_ITEM", StepKeywordFamily::Presentation },
        { "PRESENTATION_STYLE_ASSIGNMENT", StepKeywordFamily::Presentation },
        { "MECHANICAL_DESIGN_GEOMETRIC_PRESENTATION_REPRESENTATION", StepKeywordFamily::Presentation },
        { "COLOUR_RGB", StepKeywordFamily::Presentation },
        { "DRAUGHTING_PRE_DEFINED_TEXT_FONT", StepKeywordFamily::Presentation },
        { "CAMERA_IMAGE_3D_WITH_SCALE", StepKeywordFamily::Presentation },
        { "PRESENTATION_LAYER_ASSIGNMENT", StepKeywordFamily::Presentation },
        { "GEOMETRICALLY_BOUNDED_2D_WIREFRAME_REPRESENTATION", StepKeywordFamily::Drawing },
        { "DRAWING_SHEET_REVISION", StepKeywordFamily::Drawing },
        { "FEATURE_COMPONENT_DEFINITION", StepKeywordFamily::Feature },
        { "ROUND_HOLE", StepKeywordFamily::Feature },
        { "CIRCULAR_CLOSED_PROFILE", StepKeywordFamily::Feature },
        { "SHAPE_REPRESENTATION_WITH_PARAMETERS", StepKeywordFamily::Feature },
        { "TESSELLATED_SHAPE_REPRESENTATION", StepKeywordFamily::Tessellated },
        { "TRIANGULATED_FACE", StepKeywordFamily::Tessellated },
        { "COORDINATES_LIST", StepKeywordFamily::Tessellated },
    };
    // EXPECT rather than ASSERT lets the loop go on after a mismatch, so one run lists all the
    // wrong keywords, each named by the streamed text.
    for (const auto& c : others)
        EXPECT_EQ(stepKeywordFamily(c.keyword), c.family) << c.keyword;
}

// A complex instance is what its telling parts say, whatever generic part
// every such instance carries.
TEST(StepKeywordFamily, AComplexInstanceIsWhatItsTellingPartsSay)
{
    // Folds from left to right, with the family found so far as the first argument, so the order
    // of the parts in a list is part of what is tested.
    const auto of = [](std::initializer_list<const char*> parts) {
        // Shape is the starting value because it must give way to any telling part; a list without
        // one ends as Shape.
        StepKeywordFamily family = StepKeywordFamily::Shape;
        for (const char* part : parts)
            family = combinedStepKeywordFamily(family, stepKeywordFamily(part));
        return family;
    };
    // STYLED_ITEM alone is Presentation and comes last here, so it must not displace the
    // Annotation already found.
    EXPECT_EQ(of({ "ANNOTATION_OCCURRENCE", "GEOMETRIC_REPRESENTATION_ITEM", "REPRESENTATION_ITEM", "STYLED_ITEM" }),
        StepKeywordFamily::Annotation);
    // The reverse order: Presentation is found first and must yield to the later annotation part.
    EXPECT_EQ(
        of({ "GEOMETRIC_REPRESENTATION_ITEM", "STYLED_ITEM", "ANNOTATION_OCCURRENCE" }), StepKeywordFamily::Annotation);
    // SHAPE_ASPECT, which is Shape by itself, comes after ROUND_HOLE and must not reset Feature.
    EXPECT_EQ(of({ "CHARACTERIZED_OBJECT", "FEATURE_DEFINITION", "INSTANCED_FEATURE", "ROUND_HOLE", "SHAPE_ASPECT" }),
        StepKeywordFamily::Feature);
    EXPECT_EQ(of({ "BOUNDED_CURVE", "B_SPLINE_CURVE", "B_SPLINE_CURVE_WITH_KNOTS", "CURVE",
                  "GEOMETRIC_REPRESENTATION_ITEM", "RATIONAL_B_SPLINE_CURVE", "REPRESENTATION_ITEM" }),
        StepKeywordFamily::Shape);
    // Three of these four names hold "CONTEXT" after other generic words, and two hold
    // "PRESENTATION" inside "REPRESENTATION"; none may pull the instance out of Shape.
    EXPECT_EQ(of({ "GEOMETRIC_REPRESENTATION_CONTEXT", "GLOBAL_UNCERTAINTY_ASSIGNED_CONTEXT",
                  "GLOBAL_UNIT_ASSIGNED_CONTEXT", "REPRESENTATION_CONTEXT" }),
        StepKeywordFamily::Shape);
}

} // namespace
} // namespace velto
