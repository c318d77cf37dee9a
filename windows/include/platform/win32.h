// The Windows build: the program's interface header is the system's own <windows.h>, plus the
// few system headers whose calls the Windows-only code makes.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif

#include <windows.h>
#include <windowsx.h>
#include <shellapi.h>

// Two system macros collide with the program's names: the framework's namespace WINAPI and the
// curve drawing's Yield. Every system declaration that uses them is above, so they go.
#undef WINAPI
#undef Yield
