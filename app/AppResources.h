#pragma once

namespace velto {

// Registers the embedded icons. The resources live in a static library, whose
// registration object the linker would otherwise drop; every widget that
// shows an embedded file calls this first. Cheap after the first call.
void ensureAppResources();

} // namespace velto
