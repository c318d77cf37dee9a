// What a Windows program says when it fails outside its own error handling: a stack that
// overflows, an access violation or another fatal exception nothing handled, an error no catch
// block caught. Each ends the program at once with one line "PROGRAM: what failed" on standard
// error and a non-zero status: the exception's code, as Windows gives it, or 3 (abort's) for an
// uncaught error. A program without standard error (a GUI program started from Explorer) says
// it in a message box and on the debugger's output instead. On Linux the system and the C++
// library say these already (the shell's "Segmentation fault", terminate's message), and this
// does nothing.
#pragma once

namespace app {

// Call first in main; `program` names the program in the line (kept, not copied).
void ReportFailures(const char* program);

}  // namespace app
