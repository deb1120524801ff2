#pragma once

#include "core/StepStructureCheck.h"

#include <QString>

#include <Interface_InterfaceModel.hxx>

namespace velto {

// The fault the kernel's parser noted on the file it read into `model`, as
// a refusal ("The STEP file cannot be read: its syntax is broken in entity
// #96 on line 120."), empty when it read the whole text. The parser skips
// what it cannot parse (a lost parenthesis, a value no STEP file holds) with
// no more than a note in the model's global check, and leaves an entity
// behind that reads as another one, or crashes or hangs the translators.
// `graph` is the structure scan of the same text, which places the fault.
QString stepParserFault(const Handle(Interface_InterfaceModel) & model, const StepEntityGraph& graph);

} // namespace velto
