#pragma once

#include <cstdint>
#include <string_view>

namespace velto {

// What an entity of a STEP file is about, told by its keyword: the shapes
// (topology, geometry, their representations and the product structure, and
// every keyword not named below), or one of the kinds of information beside
// them that the model does not show. A file may hold entities of those kinds
// that the kernel cannot type; losing them loses nothing of the model.
enum class StepKeywordFamily : std::uint8_t {
    Shape,
    Annotation, // dimensions, texts, callouts, tolerances and datums (PMI)
    Presentation, // styles, colours, fonts, layers, views and cameras
    Drawing, // drawing sheets and their 2D representations
    Feature, // form features and their parameters
    Tessellated, // mesh geometry, which this kernel version cannot show
};

// The family of one keyword, given in upper case. A keyword that names none
// of the other families is Shape: an unknown or misspelt one may stand for
// a lost shape entity.
StepKeywordFamily stepKeywordFamily(std::string_view keyword);

// The family of a complex instance, from the families of its parts so far
// and of one more part: the parts that name what it is about decide, not
// the generic ones every such instance carries (an annotation occurrence is
// also a GEOMETRIC_REPRESENTATION_ITEM); annotation wins over presentation
// (a styled annotation occurrence).
StepKeywordFamily combinedStepKeywordFamily(StepKeywordFamily parts, StepKeywordFamily part);

// Whether a reference loop may run through entities of this family: the
// schema itself requires some among annotations (a dimension text and its
// callout name each other), and reading them ends.
bool stepFamilyMayLoop(StepKeywordFamily family);

// Whether an entity of this keyword (in upper case) is product management
// data that no shape is read from: the protocol and context a file names,
// approvals, people and organisations, dates and times, documents, security
// classifications and the assignments that attach them. The kernel never
// follows their references to read a shape, so a loop among them (a
// protocol definition that names itself) leaves the shapes to read whole.
bool stepKeywordCarriesNoShape(std::string_view keyword);

// "annotation", "presentation", "drawing", "feature", "tessellated"; empty for
// Shape.
const char* stepKeywordFamilyName(StepKeywordFamily family);

} // namespace velto
