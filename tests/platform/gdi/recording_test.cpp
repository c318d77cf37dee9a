/*
 * Records the drawing done on one memory DC, plays it onto a second bitmap and demands identical
 * pixels. DRAWINGS is the table of cases: Before sets up the DC ahead of StartRecording, Draw
 * issues the calls to capture, and OBJECTS keeps the handles they create alive until playback is
 * over. Two further tests cover the limits: calls that leave a recording incomplete, and DCs that
 * refuse to record. A start must be matched by one stop on the same DC; a second start or a second
 * stop fails.
 */
#include "canvas.h"

#include <platform/gdi/recording.h>

#include <functional>
#include <string>
#include <vector>

namespace GDI_TESTS {
namespace {

using PLATFORM::GDI::PlayRecording;
using PLATFORM::GDI::RECORDING;
using PLATFORM::GDI::StartRecording;
using PLATFORM::GDI::StopRecording;

constexpr COLORREF GREEN = RGB(0, 160, 0);

// Goes row by row from the top left, so canvases of equal size can be compared as plain vectors.
std::vector<COLORREF> Pixels(const CANVAS& canvas) {
  std::vector<COLORREF> pixels;
  for (int y = 0; y < canvas.Height; ++y) {
    for (int x = 0; x < canvas.Width; ++x) pixels.push_back(canvas.At(x, y));
  }
  return pixels;
}

// Objects made for a drawing, deleted after it.
struct OBJECTS {
  std::vector<HGDIOBJ> Made;
  // Hands the object back with its own type, so a creation call can be wrapped right inside
  // SelectObject or FillRect without a cast.
  template <typename HANDLE_TYPE>
  HANDLE_TYPE Keep(HANDLE_TYPE object) {
    Made.push_back(object);
    return object;
  }
  ~OBJECTS() {
    for (HGDIOBJ object : Made) DeleteObject(object);
  }
};

struct DRAWING {
  std::string Name;
  std::function<void(HDC, OBJECTS&)> Before;  // before the recording starts
  std::function<void(HDC, OBJECTS&)> Draw;
};

// Stands in for Before when a drawing starts from the DC's defaults. An empty std::function would
// throw when called.
void Nothing(HDC, OBJECTS&) {}

// The handle belongs to objects afterwards, so the caller must not delete it.
HFONT LabelFont(OBJECTS& objects, bool underline = false) {
  return objects.Keep(CreateFontW(-13, 0, 0, 0, FW_NORMAL, 0, underline, 0, RUSSIAN_CHARSET, 0, 0,
                                  0, 0, u"Lucida Console"));
}

const std::vector<DRAWING> DRAWINGS = {
    {"styled lines, opaque and transparent", Nothing,
     [](HDC dc, OBJECTS& objects) {
       // In opaque mode the gaps of a dotted pen are painted in the background colour, so the
       // green shows between the blue dots. Once the mode is TRANSPARENT the gaps of the red
       // dashes stay untouched. Playback has to reproduce both.
       SetBkColor(dc, GREEN);
       SelectObject(dc, objects.Keep(CreatePen(PS_DOT, 1, BLUE)));
       MoveToEx(dc, 2, 3, nullptr);
       LineTo(dc, 38, 3);
       LineTo(dc, 38, 30);
       SetBkMode(dc, TRANSPARENT);
       SelectObject(dc, objects.Keep(CreatePen(PS_DASH, 1, RED)));
       // Continues from (38, 30), where the last LineTo ended: the current position has to survive
       // the change of mode and pen.
       LineTo(dc, 1, 39);
       SelectObject(dc, GetStockObject(BLACK_PEN));
       LineTo(dc, 30, 10);
     }},
    {"rectangles, ellipses, pixels and brushes", Nothing,
     [](HDC dc, OBJECTS& objects) {
       SelectObject(dc, GetStockObject(NULL_PEN));
       SelectObject(dc, objects.Keep(CreateSolidBrush(RED)));
       Rectangle(dc, 4, 4, 8, 8);
       SelectObject(dc, GetStockObject(BLACK_PEN));
       Rectangle(dc, 20, 2, 10, 12);
       SelectObject(dc, GetStockObject(WHITE_BRUSH));
       Ellipse(dc, 15, 15, 24, 24);
       SelectObject(dc, GetStockObject(NULL_BRUSH));
       Ellipse(dc, 25, 20, 39, 28);
       SetPixel(dc, 1, 38, BLUE);
       // An inverted rectangle keeps its left and top edges and drops the right and bottom ones,
       // so this fills x 21 to 30 and y 31 to 38.
       const RECT inverted{30, 38, 20, 30};
       FillRect(dc, &inverted, objects.Keep(CreateSolidBrush(GREEN)));
       const RECT frame{2, 26, 14, 36};
       FrameRect(dc, &frame, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
     }},
    {"text, opaque with an underline and transparent", Nothing,
     [](HDC dc, OBJECTS& objects) {
       SelectObject(dc, LabelFont(objects, true));
       SetBkColor(dc, GREEN);
       SetTextColor(dc, BLUE);
       TextOutW(dc, 1, 2, u"-1,5", 4);
       SelectObject(dc, LabelFont(objects));
       SetBkMode(dc, TRANSPARENT);
       SetTextColor(dc, RED);
       TextOutW(dc, 3, 20, u"Ж\u00e9x", 3);
     }},
    {"clips, saved and restored", Nothing,
     [](HDC dc, OBJECTS& objects) {
       const HBRUSH red = objects.Keep(CreateSolidBrush(RED));
       const RECT all{0, 0, 40, 40};
       SaveDC(dc);
       IntersectClipRect(dc, 5, 5, 20, 30);
       FillRect(dc, &all, red);
       SaveDC(dc);
       // Clips intersect: x 5 to 20, y 5 to 30 cut with x 10 to 40, y 0 to 12 leaves x 10 to 20, y
       // 5 to 12. The line at y 8 therefore shows only from x 10 to 19.
       IntersectClipRect(dc, 10, 0, 40, 12);
       SelectObject(dc, GetStockObject(BLACK_PEN));
       MoveToEx(dc, 0, 8, nullptr);
       LineTo(dc, 40, 8);
       // Going to level 1 drops both snapshots at once and brings back the unclipped state, so the
       // line at y 35 runs across the full width.
       RestoreDC(dc, 1);
       MoveToEx(dc, 0, 35, nullptr);
       LineTo(dc, 40, 35);
     }},
    {"the state set before recording started",
     [](HDC dc, OBJECTS& objects) {
       // These calls come before StartRecording and are not captured as calls. Since played.Dc
       // begins with the defaults, the recording itself must carry the pen, brush, font, colours
       // and clip it started with.
       SelectObject(dc, objects.Keep(CreatePen(PS_DOT, 1, RED)));
       SelectObject(dc, objects.Keep(CreateSolidBrush(BLUE)));
       SelectObject(dc, LabelFont(objects));
       SetBkColor(dc, GREEN);
       SetTextColor(dc, RED);
       IntersectClipRect(dc, 0, 0, 30, 30);
     },
     [](HDC dc, OBJECTS&) {
       Rectangle(dc, 2, 2, 36, 20);
       TextOutW(dc, 4, 22, u"12", 2);
     }},
    {"blits from another bitmap and from itself", Nothing,
     [](HDC dc, OBJECTS& objects) {
       // This canvas is gone when the lambda returns, before playback begins, so the recording
       // can't go back to it for the pixels.
       CANVAS source(8, 8, BLUE);
       SetPixel(source.Dc, 1, 1, RED);
       SetPixel(source.Dc, 6, 2, GREEN);
       BitBlt(dc, 2, 2, 8, 8, source.Dc, 0, 0, SRCCOPY);
       // The source changes after the first blit: the second copies it as it is then.
       SetPixel(source.Dc, 3, 3, BLACK);
       SetStretchBltMode(dc, COLORONCOLOR);
       StretchBlt(dc, 12, 2, 20, 12, source.Dc, 0, 0, 8, 8, SRCCOPY);
       const RECT bar{0, 20, 40, 24};
       FillRect(dc, &bar, objects.Keep(CreateSolidBrush(RED)));
       // Source and destination are the same DC, and the negative height flips the copy upwards
       // from y 39. Rows 0 to 17 hold the two blits made above, so the result depends on the order
       // of the calls.
       StretchBlt(dc, 0, 39, 40, -18, dc, 0, 0, 40, 18, SRCCOPY);
     }},
};

TEST(Recording, PlayedOntoAnotherBitmapGivesTheSamePixels) {
  for (const DRAWING& drawing : DRAWINGS) {
    CANVAS recorded(40, 40), played(40, 40);
    // Declared after the canvases and so destroyed before them: its handles are deleted while
    // recorded.Dc may still have some selected, but only after playback.
    OBJECTS objects;
    drawing.Before(recorded.Dc, objects);
    ASSERT_TRUE(StartRecording(recorded.Dc));
    drawing.Draw(recorded.Dc, objects);
    const std::optional<RECORDING> recording = StopRecording(recorded.Dc);
    ASSERT_TRUE(recording) << drawing.Name;
    EXPECT_TRUE(recording->Complete) << drawing.Name;
    EXPECT_EQ(recording->Width, 40);
    // Two blank canvases would also compare equal, so a drawing must leave more than 20 pixels of
    // ink.
    EXPECT_GT(recorded.Ink({0, 0, 40, 40}), 20) << drawing.Name << ": nothing was drawn";
    ASSERT_TRUE(PlayRecording(played.Dc, *recording));
    TEST_SUPPORT::PIXEL_PICTURE picture(TestName(), played.Dc);
    EXPECT_TRUE(Pixels(played) == Pixels(recorded)) << drawing.Name;
  }
}

TEST(Recording, CallsItCannotRepeatMakeItIncomplete) {
  const std::vector<std::pair<std::string, std::function<void(HDC)>>> calls = {
      {"a focus rectangle",
       [](HDC dc) {
         const RECT r{2, 2, 10, 10};
         DrawFocusRect(dc, &r);
       }},
      {"a blit from a window's surface",
       [](HDC dc) {
         std::vector<std::uint32_t> pixels(16, 0xFF0000);
         PLATFORM::GDI::PIXEL_SURFACE surface{pixels.data(), 4, 4, 4};
         // The DC gets a pointer to surface, which points into pixels, so it is deleted before
         // either goes out of scope.
         const HDC window = PLATFORM::GDI::CreateSurfaceDC(&surface, {0, 0}, {0, 0, 4, 4});
         BitBlt(dc, 0, 0, 4, 4, window, 0, 0, SRCCOPY);
         DeleteDC(window);
       }},
      {"another bitmap selected",
       [](HDC dc) {
         CANVAS other(4, 4);
         const HBITMAP mine = static_cast<HBITMAP>(GetCurrentObject(dc, OBJ_BITMAP));
         // other.Bitmap has to leave its own DC before dc can take it; the default bitmap fills
         // the place.
         SelectObject(other.Dc, PLATFORM::GDI::DefaultBitmap());
         SelectObject(dc, other.Bitmap);
         // dc ends up with its own bitmap again, yet the recording stays incomplete: having
         // switched at all is enough.
         SelectObject(dc, mine);
         SelectObject(other.Dc, other.Bitmap);
       }},
  };
  for (const auto& [name, call] : calls) {
    CANVAS canvas(12, 12);
    ASSERT_TRUE(StartRecording(canvas.Dc));
    call(canvas.Dc);
    const std::optional<RECORDING> recording = StopRecording(canvas.Dc);
    ASSERT_TRUE(recording);
    // StopRecording still returns a recording here, so a caller has to look at Complete before
    // relying on playback.
    EXPECT_FALSE(recording->Complete) << name;
  }
}

TEST(Recording, OnlyMemoryDcsRecordAndOnlyOnce) {
  CANVAS canvas(4, 4);
  EXPECT_FALSE(StopRecording(canvas.Dc)) << "not recording";
  ASSERT_TRUE(StartRecording(canvas.Dc));
  EXPECT_FALSE(StartRecording(canvas.Dc)) << "already recording";
  EXPECT_TRUE(StopRecording(canvas.Dc));
  EXPECT_FALSE(StopRecording(canvas.Dc)) << "stopped";
  std::vector<std::uint32_t> pixels(16);
  PLATFORM::GDI::PIXEL_SURFACE surface{pixels.data(), 4, 4, 4};
  const HDC window = PLATFORM::GDI::CreateSurfaceDC(&surface, {0, 0}, {0, 0, 4, 4});
  // A DC over a caller's surface is refused, though a memory DC of the same size was accepted
  // above.
  EXPECT_FALSE(StartRecording(window));
  DeleteDC(window);
  EXPECT_FALSE(StartRecording(nullptr));
  EXPECT_FALSE(PlayRecording(nullptr, RECORDING{}));
}

}  // namespace
}  // namespace GDI_TESTS
