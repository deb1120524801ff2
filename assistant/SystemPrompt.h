#pragma once

#include <QString>

namespace velto {

// The prompt in force for the assistant panel: the "llm/systemPrompt"
// override when it is not empty, else the embedded ":/llm/system_prompt.md"
// (empty when that cannot be read, and the agent then sends no system
// message).
QString assistantSystemPrompt();

} // namespace velto
