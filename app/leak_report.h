// The checked storage pool's leak report at the program's exit, on standard output. A Windows
// program of the GUI subsystem started from Explorer or a shortcut has no standard output: there
// the report goes to the debugger's output (OutputDebugString: a debugger, DebugView) instead of
// being lost.
#pragma once

namespace app {

// Writes storage_pool::Report(); nothing when it is empty.
void PrintLeakReport();

}  // namespace app
