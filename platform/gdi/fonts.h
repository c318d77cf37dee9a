// Fonts: faces found through fontconfig, rendered by FreeType, cached for the life of the
// process. One fontconfig match per distinct (face name, bold, italic), one FT_Face per face
// of a file, one FT_Size and one glyph cache per size. Cached objects are never freed before
// exit, so pointers to them stay valid.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace PLATFORM::GDI {

// What CreateFontW was asked for, as far as we honour it.
struct FONT_REQUEST {
  std::u16string Face;
  int Height = 0;  // < 0: em height in pixels; > 0: cell height; 0: the default size
  int Width = 0;   // average character width; 0: the face's own proportions
  int Weight = 0;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
};

// A glyph as grayscale coverage, positioned against the pen: its top-left pixel is at
// (pen x + Left, baseline - Top).
struct GLYPH {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Rows = 0;
  int Advance = 0;  // whole pixels, as text extents count them
  unsigned Index = 0;  // in the face; 0 is its missing-glyph box
  std::vector<std::uint8_t> Coverage;  // Rows rows of Width bytes
};

struct FONT_METRICS {
  int Ascent = 0;
  int Descent = 0;
  int InternalLeading = 0;
  int ExternalLeading = 0;
  int AveCharWidth = 0;
  int MaxCharWidth = 0;
  int UnderlineTop = 0;  // rows below the baseline
  int UnderlineThickness = 1;
  int StrikeOutTop = 0;  // rows above the baseline
};

// Where a font's glyphs come from, for drawing the same text elsewhere (vector pictures): the
// face in its file and the em size in pixels on each axis, emboldened where the face has no bold.
struct FACE_SOURCE {
  std::string Path;
  int Index = 0;
  double EmX = 0;
  double EmY = 0;
  bool Embolden = false;
};

// The rendered size of a face: metrics and glyphs. Text is drawn horizontally.
class FONT_INSTANCE {
 public:
  virtual ~FONT_INSTANCE() = default;
  virtual const FONT_METRICS& Metrics() const = 0;
  virtual const FACE_SOURCE& Source() const = 0;
  // Never fails: a character the face lacks gets the face's missing-glyph box.
  virtual const GLYPH& Glyph(char32_t codePoint) = 0;
};

// Starts loading fontconfig's configuration (the slow part of the first match: parsing the
// configuration files and mapping the font caches) on a background thread, so that it
// overlaps whatever the program does before it makes its first font. The first match waits
// for the thread, and so does the exit handler that releases the configuration: no thread
// outlives the process's exit handlers. Calls after the first, and calls after a match has
// been made, do nothing. Where the thread cannot be started or the configuration fails to
// load, the first match loads it itself, as it does without this call.
void PreloadFontConfiguration();

// The font for a request (a missing face falls back to a fixed-pitch face with Cyrillic,
// DejaVu Sans Mono), or nullptr when no usable face exists at all.
FONT_INSTANCE* OpenFont(const FONT_REQUEST& request);

}  // namespace PLATFORM::GDI
