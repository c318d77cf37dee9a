// Recordings played onto cairo's SVG surface, rasterised again by librsvg at their size: the
// paths on the pixel grid cover exactly the pixels the DC painted.
#include <platform/cairo/playback.h>
#include <platform/gdi/recording.h>
#include <platform/gdi/surface.h>

#include <gtest/gtest.h>

#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using PLATFORM::GDI::RECORDING;

constexpr int SIDE = 40;
constexpr COLORREF RED = RGB(255, 0, 0), GREEN = RGB(0, 160, 0), BLUE = RGB(0, 0, 255);

// The process id in the path keeps runs at the same time apart. Within one run the drawings
// overwrite each other's files, so each has to be compared before the next is written.
fs::path Scratch(const std::string& name) {
  const fs::path dir = fs::path(VENDRIX_TEST_OUTPUT_DIR) / std::to_string(getpid());
  fs::create_directories(dir);
  return dir / name;
}

// A SIDE x SIDE bitmap on white, recording what is drawn on it.
struct RECORDED {
  // The bitmap is selected before recording starts, and the white fill comes after, so the fill is
  // part of the recording and the SVG gets the same background as the DC.
  RECORDED() {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = SIDE;
    // A negative height makes the rows run top-down.
    info.bmiHeader.biHeight = -SIDE;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    Dc = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    Bitmap = CreateDIBSection(Dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    SelectObject(Dc, Bitmap);
    const RECT all{0, 0, SIDE, SIDE};
    StartRecording();
    FillRect(Dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  ~RECORDED() {
    // The DC goes first: a bitmap cannot be deleted while it is selected into a DC.
    DeleteDC(Dc);
    DeleteObject(Bitmap);
  }
  // A void function of its own because gtest's fatal assertions cannot stand in a constructor. A
  // failure leaves only this function, not the test that called it.
  void StartRecording() { ASSERT_TRUE(PLATFORM::GDI::StartRecording(Dc)); }
  HDC Dc = nullptr;
  HBITMAP Bitmap = nullptr;
};

// 0x00RRGGBB, top-down.
std::vector<std::uint32_t> ReadPng(const fs::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  std::vector<std::uint32_t> pixels;
  // A file that cannot be read gives an empty vector, which never equals the 1600 pixels of the
  // DC.
  if (!png_image_begin_read_from_file(&image, path.c_str())) return pixels;
  image.format = PNG_FORMAT_BGRA;
  // PNG_IMAGE_SIZE counts bytes, four per pixel here: 6400 / 4 = 1600 for a 40 x 40 picture.
  std::vector<std::uint32_t> read(PNG_IMAGE_SIZE(image) / 4);
  if (!png_image_finish_read(&image, nullptr, read.data(), 0, nullptr)) return pixels;
  for (std::uint32_t p : read) pixels.push_back(p & 0xFFFFFF);
  return pixels;
}

// Goes row by row from the top and converts each COLORREF, so the result compares directly with
// what ReadPng returns.
std::vector<std::uint32_t> Pixels(HDC dc) {
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < SIDE; ++y) {
    for (int x = 0; x < SIDE; ++x) pixels.push_back(PLATFORM::GDI::ToPixel(GetPixel(dc, x, y)));
  }
  return pixels;
}

// A named list of GDI calls. Each one runs on a fresh RECORDED, so no pen, clip or pixel carries
// over from the drawing before.
struct DRAWING {
  std::string Name;
  std::function<void(HDC)> Draw;
};

const std::vector<DRAWING> DRAWINGS = {
    {"solid and styled straight lines, both ways, opaque and transparent",
     [](HDC dc) {
       const HPEN dot = CreatePen(PS_DOT, 1, BLUE), dash = CreatePen(PS_DASH, 1, RED);
       // The gaps of the dotted pen take this colour while the background mode is opaque; after
       // the switch to TRANSPARENT below, the dashed lines leave their gaps as they were.
       SetBkColor(dc, GREEN);
       SelectObject(dc, dot);
       MoveToEx(dc, 1, 2, nullptr);
       LineTo(dc, 39, 2);
       // Starts at (39, 2), where the previous LineTo left the current position.
       LineTo(dc, 39, 38);
       MoveToEx(dc, 30, 35, nullptr);
       LineTo(dc, 2, 35);
       LineTo(dc, 2, 5);
       SetBkMode(dc, TRANSPARENT);
       SelectObject(dc, dash);
       MoveToEx(dc, 5, 30, nullptr);
       LineTo(dc, 5, 1);
       MoveToEx(dc, 0, 20, nullptr);
       LineTo(dc, 40, 20);
       // Selecting a stock pen releases the dashed one, so that both created pens can be deleted
       // at the end.
       SelectObject(dc, GetStockObject(BLACK_PEN));
       MoveToEx(dc, 20, 40, nullptr);
       LineTo(dc, 20, 10);
       DeleteObject(dot);
       DeleteObject(dash);
     }},
    {"rectangles, fills, frames and pixels",
     [](HDC dc) {
       const HBRUSH red = CreateSolidBrush(RED);
       // Without a pen the first rectangle is only its red inside; the next ones add a black
       // outline.
       SelectObject(dc, GetStockObject(NULL_PEN));
       SelectObject(dc, red);
       Rectangle(dc, 4, 4, 8, 8);
       SelectObject(dc, GetStockObject(BLACK_PEN));
       // The left and right edges are given swapped, and the next rectangle is a single pixel, so
       // the SVG has to follow the DC in both odd cases.
       Rectangle(dc, 20, 2, 10, 12);
       Rectangle(dc, 30, 30, 31, 31);
       const RECT inverted{30, 38, 20, 25}, frame{2, 24, 14, 36};
       FillRect(dc, &inverted, red);
       FrameRect(dc, &frame, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
       SetPixel(dc, 1, 38, BLUE);
       SetPixel(dc, 38, 1, GREEN);
       SelectObject(dc, GetStockObject(WHITE_BRUSH));
       DeleteObject(red);
     }},
    {"clips",
     [](HDC dc) {
       const HBRUSH blue = CreateSolidBrush(BLUE);
       const RECT all{0, 0, SIDE, SIDE};
       SaveDC(dc);
       IntersectClipRect(dc, 5, 5, 25, 30);
       // The fill asks for the whole bitmap, but the clip leaves only columns 5 to 24 and rows 5
       // to 29.
       FillRect(dc, &all, blue);
       const HPEN dot = CreatePen(PS_DOT, 1, RED);
       SelectObject(dc, dot);
       MoveToEx(dc, 0, 10, nullptr);
       LineTo(dc, 40, 10);
       // Brings back the full clip and the earlier pen, so the line at y = 33 crosses the whole
       // width and the dotted pen is free to be deleted.
       RestoreDC(dc, -1);
       MoveToEx(dc, 0, 33, nullptr);
       LineTo(dc, 40, 33);
       DeleteObject(dot);
       DeleteObject(blue);
     }},
    {"blits, copied and stretched",
     [](HDC dc) {
       BITMAPINFO info{};
       info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
       info.bmiHeader.biWidth = info.bmiHeader.biHeight = 4;
       info.bmiHeader.biPlanes = 1;
       info.bmiHeader.biBitCount = 32;
       const HDC source = CreateCompatibleDC(nullptr);
       void* bits = nullptr;
       const HBITMAP bitmap = CreateDIBSection(source, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
       SelectObject(source, bitmap);
       // Sixteen different colours, from (0, 255, 80) to (240, 15, 80), so a pixel that is moved
       // or mirrored shows up in the comparison.
       for (int i = 0; i < 16; ++i) SetPixel(source, i % 4, i / 4, RGB(i * 16, 255 - i * 16, 80));
       BitBlt(dc, 2, 2, 4, 4, source, 0, 0, SRCCOPY);
       // Stretching without blending turns each source pixel into a plain block of 6 x 4 pixels
       // (24 / 4 by 16 / 4).
       SetStretchBltMode(dc, COLORONCOLOR);
       StretchBlt(dc, 10, 10, 24, 16, source, 0, 0, 4, 4, SRCCOPY);
       // The source is gone before the picture is written, so the recording has to hold the copied
       // pixels itself.
       DeleteDC(source);
       DeleteObject(bitmap);
     }},
};

TEST(VectorPicture, RasterisedSvgGivesTheDcsPixels) {
  for (const DRAWING& drawing : DRAWINGS) {
    RECORDED recorded;
    drawing.Draw(recorded.Dc);
    const std::optional<RECORDING> recording = PLATFORM::GDI::StopRecording(recorded.Dc);
    ASSERT_TRUE(recording);
    const fs::path svg = Scratch("drawing.svg"), png = Scratch("drawing.png");
    {
      // The inner block closes the stream, which flushes the SVG to disk before rsvg-convert reads
      // it.
      std::ofstream out(svg, std::ios::binary);
      const std::string error = PLATFORM::CAIRO::WriteVectorPicture(
          *recording, PLATFORM::CAIRO::VECTOR_FORMAT::SVG,
          [&out](const unsigned char* bytes, unsigned length) {
            return bool(out.write(reinterpret_cast<const char*>(bytes), length));
          });
      EXPECT_EQ(error, "") << drawing.Name;
    }
    const std::string command = "rsvg-convert -o '" + png.string() + "' '" + svg.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    // Compared as one truth value, so a failure prints the drawing's name and not two lists of
    // 1600 numbers.
    EXPECT_TRUE(ReadPng(png) == Pixels(recorded.Dc)) << drawing.Name;
  }
}

TEST(VectorPicture, FailuresSayWhy) {
  RECORDED recorded;
  const RECT r{2, 2, 8, 8};
  // The focus rectangle is a call the recording cannot keep. StopRecording still returns a
  // recording then, and only writing it gives the error.
  DrawFocusRect(recorded.Dc, &r);
  const std::optional<RECORDING> incomplete = PLATFORM::GDI::StopRecording(recorded.Dc);
  ASSERT_TRUE(incomplete);
  const auto keep = [](const unsigned char*, unsigned) { return true; };
  EXPECT_EQ(WriteVectorPicture(*incomplete, PLATFORM::CAIRO::VECTOR_FORMAT::PDF, keep),
            "the drawing holds calls a vector picture cannot repeat");
  EXPECT_EQ(WriteVectorPicture(RECORDING{}, PLATFORM::CAIRO::VECTOR_FORMAT::SVG, keep),
            "the picture is empty");

  // The same DC can record again once the first recording has stopped; this one holds the
  // rectangle without the white fill.
  recorded.StartRecording();
  Rectangle(recorded.Dc, 1, 1, 30, 30);
  const std::optional<RECORDING> drawn = PLATFORM::GDI::StopRecording(recorded.Dc);
  // A sink that returns false stands for a failed write, and both formats have to pass it on as an
  // error text.
  const auto refuse = [](const unsigned char*, unsigned) { return false; };
  for (const auto format : {PLATFORM::CAIRO::VECTOR_FORMAT::SVG, PLATFORM::CAIRO::VECTOR_FORMAT::PDF}) {
    EXPECT_EQ(WriteVectorPicture(*drawn, format, refuse), "error while writing to output stream");
  }
}

}  // namespace
