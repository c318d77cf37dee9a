// Recording DCs: a memory DC that keeps, besides drawing as before, every drawing call made on
// it in order, each after the state it was drawn with (pen, brush, font, colours, modes and
// clip), much as an enhanced metafile does. A recording is drawn again by PlayRecording onto
// any DC of this layer, where it gives the same pixels as the recorded DC got, or read by a
// vector back end that draws the same calls as paths and text.
//
// What is recorded: LineTo, Rectangle, Ellipse, SetPixel, FillRect, FrameRect, TextOutW, and
// BitBlt and StretchBlt from a memory DC (with a copy of the source bitmap as it was). A call
// that cannot be drawn again the same way (a blit from a window, DrawFocusRect, selecting
// another bitmap) marks the recording incomplete; its pixels are then not the recorded DC's.
#pragma once

#include <platform/gdi/fonts.h>
#include <platform/gdi/objects.h>
#include <platform/win32.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace PLATFORM::GDI {

struct DEVICE_CONTEXT;

// What a drawing call draws with. Coordinates are the DC's logical ones, which for a memory DC
// are the bitmap's pixels.
struct DRAWING_STATE {
  PEN_OBJECT Pen;
  BRUSH_OBJECT Brush;
  FONT_REQUEST Font;
  COLORREF TextColour = 0;
  COLORREF BackColour = 0;
  int BackMode = OPAQUE;
  int StretchMode = BLACKONWHITE;
  bool HasClip = false;
  RECT Clip{};  // the user clip; the bitmap's edges always clip
};

namespace RECORDS {
// The state every later call draws with, until the next one.
struct STATE {
  DRAWING_STATE Value;
};
// LineTo from the current position (From) to To.
struct LINE {
  POINT From, To;
};
struct RECTANGLE {
  RECT Bounds;
};
struct ELLIPSE {
  RECT Bounds;
};
struct PIXEL {
  POINT At;
  COLORREF Colour;
};
// FillRect and FrameRect with the brush they were given.
struct FILL {
  RECT Bounds;
  BRUSH_OBJECT Brush;
  bool Frame = false;
};
struct TEXT {
  POINT At;
  std::u16string Text;
};
// A top-down copy of a whole source bitmap, shared by the blits that read it unchanged.
struct PICTURE {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint32_t> Pixels;  // 0x00RRGGBB
};
// BitBlt (Stretch false: the source extent is the target's) or StretchBlt.
struct BLIT {
  RECT Target;  // left, top, width, height as given
  RECT Source;  // left, top, width, height as given
  bool Stretch = false;
  std::shared_ptr<const PICTURE> Picture;
};
}  // namespace RECORDS

using RECORD = std::variant<RECORDS::STATE, RECORDS::LINE, RECORDS::RECTANGLE, RECORDS::ELLIPSE,
                            RECORDS::PIXEL, RECORDS::FILL, RECORDS::TEXT, RECORDS::BLIT>;

struct RECORDING {
  int Width = 0;  // the bitmap the recording was made on
  int Height = 0;
  std::vector<RECORD> Records;
  bool Complete = true;
};

// Starts recording on a memory DC: from now on its drawing calls are kept, the first one after
// the DC's state as it is then. The pixels already in the bitmap are not part of the recording.
// False for anything but a memory DC, or one already recording.
bool StartRecording(HDC dc);

// The recording so far, and recording stops; nullopt when the DC was not recording.
std::optional<RECORDING> StopRecording(HDC dc);

// Draws the recording onto `target` (logical (0, 0) at the recording's (0, 0)); the target's
// own state is left as the recording's last state. False for a bad DC.
bool PlayRecording(HDC target, const RECORDING& recording);
// One record of a recording, played in order from the first: what PlayRecording does for each.
bool PlayRecord(HDC target, const RECORD& record);

// The hooks of the drawing calls: nothing happens unless `dc` records.
void Record(DEVICE_CONTEXT& dc, RECORD record);
void RecordBlit(DEVICE_CONTEXT& target, const DEVICE_CONTEXT& source, RECT to, RECT from,
                bool stretch);
void RecordIncomplete(DEVICE_CONTEXT& dc);

}  // namespace PLATFORM::GDI
