// Ctrl+Shift+C in any of the program's forms copies the graph as shown to the clipboard as a
// picture, in two forms: CF_DIB and the registered format "PNG" (which X desktops read as
// image/bmp and image/png). The picture replaces what the clipboard held, text included, as on
// any desktop; a copy that fails says why in an error box, and one that fails before the
// clipboard is opened leaves it as it was.
#pragma once

#include <platform/win32.h>
#include <winapi/bitmaps.h>
#include <winapi/forms.h>

#include <string>

namespace graph_copy {

// The bitmap's pixels as a packed DIB: a BITMAPINFOHEADER (32 bits, BI_RGB, rows bottom-up),
// then the rows. Empty for a bitmap without pixels or of another bit count.
std::string Dib(const WINAPI::BITMAPS::TBITMAP& bitmap);

// Puts the bitmap on the clipboard for `owner`, everything made before the clipboard is
// opened. Empty when done, else what went wrong, for the error box.
std::string Copy(HWND owner, const WINAPI::BITMAPS::TBITMAP& bitmap);

// The target of a form's Ctrl+Shift+C, a row of its table: a hidden button whose command copies
// the main window's graph (an error box says why it could not) and gives the focus back to the
// control that had it. The form's WM_COMMAND handler must call OnAccelerator, which notes that
// control before an accelerator focuses its target.
void CopyGraph(WINAPI::FORMS::THANDLER_VALUES& values);
void OnAccelerator(WINAPI::FORMS::THANDLER_VALUES& values);
inline constexpr WINAPI::FORMS::TROW COPY_ROW{
    WINAPI::FORMS::TKIND::BUTTON, "", WS_CHILD, 0, WINAPI::FORMS::Fixed(0), CopyGraph,
    WINAPI::FORMS::ControlShift('C'), nullptr};

}  // namespace graph_copy
