#include <platform/gdi/fonts.h>
#include <platform/kernel/utf.h>
#include <platform/never_destroyed.h>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <system_error>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace PLATFORM::GDI {
namespace {

// The face every missing face falls back to: fixed pitch, with Cyrillic.
constexpr const char* FALLBACK_FACE = "DejaVu Sans Mono";
// The face of an empty face name.
constexpr const char* DEFAULT_FACE = "DejaVu Sans";
constexpr int DEFAULT_CELL_HEIGHT = 16;
// Larger sizes are drawn at this em height, so that one glyph's coverage stays a few MB.
constexpr double LARGEST_EM = 1000.0;
// Code points below this get a direct glyph slot (Latin, Greek and Cyrillic).
constexpr char32_t DIRECT_GLYPHS = 0x500;

struct FACE_FILE {
  std::string Path;
  int Index = 0;
  bool Bold = false;
};

struct PATTERN_DELETER {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using PATTERN = std::unique_ptr<FcPattern, PATTERN_DELETER>;

bool HasFamily(FcPattern* match, const std::string& family) {
  FcChar8* value = nullptr;
  for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &value) == FcResultMatch; ++i) {
    if (FcStrCmpIgnoreCase(value, reinterpret_cast<const FcChar8*>(family.c_str())) == 0) {
      return true;
    }
  }
  return false;
}

// fontconfig's configuration is loaded once, by the preloading thread or else by the first
// match. Its loading may run on any thread while no other thread calls into fontconfig, so
// every call made here waits for that thread first (UseFontconfig).
struct FONTCONFIG_START {
  std::thread Preloading;
  bool Started = false;  // preloading was asked for, or a match was made
  bool ReleasedAtExit = false;
};

FONTCONFIG_START& FontconfigStart() {
  static NEVER_DESTROYED<FONTCONFIG_START> start;
  return *start;
}

void JoinPreloading() {
  std::thread& preloading = FontconfigStart().Preloading;
  if (preloading.joinable()) preloading.join();
}

void ReleaseFontconfig() {
  JoinPreloading();
  FcFini();
}

// fontconfig's own configuration is released at exit, so that leak checks see nothing of it.
// A match made later (by code running during exit) loads it again.
void ReleaseFontconfigAtExit() {
  FONTCONFIG_START& start = FontconfigStart();
  if (!start.ReleasedAtExit) start.ReleasedAtExit = std::atexit(ReleaseFontconfig) == 0;
}

void UseFontconfig() {
  ReleaseFontconfigAtExit();
  JoinPreloading();
  FontconfigStart().Started = true;
}

// fontconfig always answers with its best face; `exact` rejects one of another family.
std::optional<FACE_FILE> MatchFace(const std::string& family, bool bold, bool italic,
                                   bool exact) {
  PATTERN pattern(FcPatternCreate());
  if (!pattern) return std::nullopt;
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  if (!exact) FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>("ru"));
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  PATTERN match(FcFontMatch(nullptr, pattern.get(), &result));
  if (!match || (exact && !HasFamily(match.get(), family))) return std::nullopt;
  FcChar8* file = nullptr;
  if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch) return std::nullopt;
  FACE_FILE face{reinterpret_cast<const char*>(file), 0, false};
  FcPatternGetInteger(match.get(), FC_INDEX, 0, &face.Index);
  int weight = FC_WEIGHT_REGULAR;
  FcPatternGetInteger(match.get(), FC_WEIGHT, 0, &weight);
  face.Bold = weight >= FC_WEIGHT_DEMIBOLD;
  return face;
}

std::optional<FACE_FILE> FindFace(const std::string& family, bool bold, bool italic) {
  if (auto face = MatchFace(family, bold, italic, true)) return face;
  if (auto face = MatchFace(FALLBACK_FACE, bold, italic, true)) return face;
  return MatchFace("monospace", bold, italic, false);
}

class FREETYPE_FONT final : public FONT_INSTANCE {
 public:
  // The face is shared by every size made of it; the size is this font's own.
  FREETYPE_FONT(FT_Face face, FT_Size size, const FACE_FILE& file, bool embolden)
      : Face(face), Size(size), Embolden(embolden) {
    Origin.Path = file.Path;
    Origin.Index = file.Index;
    Origin.Embolden = embolden;
  }
  ~FREETYPE_FONT() override { FT_Done_Size(Size); }
  FREETYPE_FONT(const FREETYPE_FONT&) = delete;
  FREETYPE_FONT& operator=(const FREETYPE_FONT&) = delete;

  bool SetSize(const FONT_REQUEST& request);
  const FONT_METRICS& Metrics() const override;
  const FACE_SOURCE& Source() const override { return Origin; }
  const GLYPH& Glyph(char32_t codePoint) override;

 private:
  GLYPH Render(char32_t codePoint);

  FT_Face Face;
  FT_Size Size;
  bool Embolden;
  FACE_SOURCE Origin;
  // The average width is the advance of "x", rendered when the metrics are first asked for:
  // most sizes made are never drawn with, and their hinting is the dearest part of a size.
  mutable FONT_METRICS Measures;
  mutable bool HasAveCharWidth = false;
  std::vector<std::unique_ptr<GLYPH>> Direct = std::vector<std::unique_ptr<GLYPH>>(DIRECT_GLYPHS);
  std::unordered_map<char32_t, std::unique_ptr<GLYPH>> Others;
};

// Sizes follow the Windows rules: a negative height is the em height, a positive one the cell
// height (the face's Windows ascent plus descent), and the cell is what the metrics report.
bool FREETYPE_FONT::SetSize(const FONT_REQUEST& request) {
  if (!FT_IS_SCALABLE(Face) || FT_Activate_Size(Size)) return false;
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(Face, FT_SFNT_OS2));
  double units = Face->units_per_EM;
  bool windowsMetrics = os2 && os2->version != 0xFFFF && os2->usWinAscent > 0;
  double ascent = windowsMetrics ? os2->usWinAscent : Face->ascender;
  double descent = windowsMetrics ? os2->usWinDescent : -Face->descender;
  if (ascent + descent <= 0) return false;
  int cell = request.Height > 0 ? request.Height : DEFAULT_CELL_HEIGHT;
  double em = request.Height < 0 ? -double(request.Height) : cell * units / (ascent + descent);
  em = std::clamp(em, 1.0, LARGEST_EM);
  double emX = em;
  if (request.Width > 0 && os2 && os2->xAvgCharWidth > 0) {
    emX = std::clamp(request.Width * units / os2->xAvgCharWidth, 1.0, LARGEST_EM);
  }
  if (FT_Set_Char_Size(Face, std::lround(emX * 64), std::lround(em * 64), 72, 72)) return false;
  Origin.EmX = double(std::lround(emX * 64)) / 64;
  Origin.EmY = double(std::lround(em * 64)) / 64;
  double scale = em / units;
  FONT_METRICS& m = Measures;
  // Rounding the cell as a whole keeps it growing with every pixel of em height.
  int cellHeight = int(std::lround((ascent + descent) * scale));
  m.Ascent = int(std::lround(ascent * scale));
  m.Descent = cellHeight - m.Ascent;
  m.InternalLeading = std::max(0, m.Ascent + m.Descent - int(std::lround(em)));
  m.ExternalLeading = std::max(0, int(std::lround((Face->height - ascent - descent) * scale)));
  m.MaxCharWidth = int(std::ceil(Face->max_advance_width * emX / units));
  m.UnderlineThickness = std::max(1, int(std::lround(Face->underline_thickness * scale)));
  double underline = -Face->underline_position * scale - m.UnderlineThickness / 2.0;
  m.UnderlineTop = std::clamp(int(std::lround(underline)), 0,
                              std::max(0, m.Descent - m.UnderlineThickness));
  m.StrikeOutTop = os2 && os2->yStrikeoutPosition > 0
                       ? int(std::lround(os2->yStrikeoutPosition * scale))
                       : int(std::lround(em * 0.3));
  return true;
}

const FONT_METRICS& FREETYPE_FONT::Metrics() const {
  if (!HasAveCharWidth) {
    Measures.AveCharWidth = const_cast<FREETYPE_FONT*>(this)->Glyph(U'x').Advance;
    HasAveCharWidth = true;
  }
  return Measures;
}

const GLYPH& FREETYPE_FONT::Glyph(char32_t codePoint) {
  std::unique_ptr<GLYPH>& slot =
      codePoint < DIRECT_GLYPHS ? Direct[codePoint] : Others[codePoint];
  if (!slot) slot = std::make_unique<GLYPH>(Render(codePoint));
  return *slot;
}

GLYPH FREETYPE_FONT::Render(char32_t codePoint) {
  GLYPH glyph;
  if (FT_Activate_Size(Size)) return glyph;
  FT_UInt index = FT_Get_Char_Index(Face, codePoint);
  if (FT_Load_Glyph(Face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL)) {
    index = 0;
    if (FT_Load_Glyph(Face, 0, FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL)) return glyph;
  }
  glyph.Index = index;
  FT_GlyphSlot slot = Face->glyph;
  if (Embolden) FT_GlyphSlot_Embolden(slot);
  glyph.Advance = int((slot->advance.x + 32) >> 6);
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) || slot->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) {
    return glyph;
  }
  const FT_Bitmap& bitmap = slot->bitmap;
  glyph.Left = slot->bitmap_left;
  glyph.Top = slot->bitmap_top;
  glyph.Width = int(bitmap.width);
  glyph.Rows = int(bitmap.rows);
  glyph.Coverage.resize(std::size_t(glyph.Width) * glyph.Rows);
  for (int y = 0; y < glyph.Rows; ++y) {
    const unsigned char* row = bitmap.buffer + std::ptrdiff_t(y) * bitmap.pitch;
    std::copy(row, row + glyph.Width, glyph.Coverage.begin() + std::ptrdiff_t(y) * glyph.Width);
  }
  return glyph;
}

// A font file mapped read-only, never copied: FreeType reads the tables and glyphs it needs
// straight from the page cache. Empty when the file cannot be mapped.
class MAPPED_FILE {
 public:
  explicit MAPPED_FILE(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat status {};
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
      void* bytes = mmap(nullptr, std::size_t(status.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
      if (bytes != MAP_FAILED) {
        Bytes = static_cast<const FT_Byte*>(bytes);
        Length = std::size_t(status.st_size);
      }
    }
    close(fd);
  }
  ~MAPPED_FILE() {
    if (Bytes) munmap(const_cast<FT_Byte*>(Bytes), Length);
  }
  MAPPED_FILE(const MAPPED_FILE&) = delete;
  MAPPED_FILE& operator=(const MAPPED_FILE&) = delete;

  const FT_Byte* Data() const { return Bytes; }
  std::size_t Size() const { return Length; }

 private:
  const FT_Byte* Bytes = nullptr;
  std::size_t Length = 0;
};

using MATCH_KEY = std::tuple<std::string, bool, bool>;
using FONT_KEY = std::tuple<std::string, int, int, int, bool>;

// Like the GDI objects that point into it, the cache lives until the process ends.
struct FONT_CACHE {
  FT_Library Library = nullptr;
  bool LibraryFailed = false;
  std::map<MATCH_KEY, std::optional<FACE_FILE>> Matches;
  // Font files mapped once, and each face in them opened once (nullptr: it cannot be);
  // every size of a face is an FT_Size of the same FT_Face.
  std::map<std::string, MAPPED_FILE> Files;
  std::map<std::pair<std::string, int>, FT_Face> Faces;
  std::map<FONT_KEY, std::unique_ptr<FREETYPE_FONT>> Fonts;
};

FONT_CACHE& Cache() {
  static NEVER_DESTROYED<FONT_CACHE> cache;
  return *cache;
}

FT_Library Library() {
  FONT_CACHE& cache = Cache();
  if (!cache.Library && !cache.LibraryFailed) {
    cache.LibraryFailed = FT_Init_FreeType(&cache.Library) != 0;
    if (cache.LibraryFailed) cache.Library = nullptr;
  }
  return cache.Library;
}

const std::optional<FACE_FILE>& CachedFace(const FONT_REQUEST& request) {
  std::string family = KERNEL::Utf16ToUtf8(request.Face);
  if (family.empty()) family = DEFAULT_FACE;
  bool bold = request.Weight >= 600;
  MATCH_KEY key{family, bold, request.Italic};
  auto& matches = Cache().Matches;
  auto found = matches.find(key);
  if (found == matches.end()) {
    UseFontconfig();
    found = matches.emplace(key, FindFace(family, bold, request.Italic)).first;
  }
  return found->second;
}

const MAPPED_FILE& FileBytes(const std::string& path) {
  auto& files = Cache().Files;
  auto found = files.find(path);
  if (found == files.end()) found = files.try_emplace(path, path).first;
  return found->second;
}

FT_Face OpenFace(const FACE_FILE& file) {
  auto& faces = Cache().Faces;
  auto found = faces.find({file.Path, file.Index});
  if (found != faces.end()) return found->second;
  FT_Library library = Library();
  const MAPPED_FILE& bytes = FileBytes(file.Path);
  FT_Face face = nullptr;
  if (!library || bytes.Size() == 0 ||
      FT_New_Memory_Face(library, bytes.Data(), FT_Long(bytes.Size()), file.Index, &face)) {
    face = nullptr;
  }
  return faces.emplace(std::pair(file.Path, file.Index), face).first->second;
}

std::unique_ptr<FREETYPE_FONT> LoadFont(const FACE_FILE& file, const FONT_REQUEST& request,
                                        bool embolden) {
  FT_Face face = OpenFace(file);
  FT_Size size = nullptr;
  if (!face || FT_New_Size(face, &size)) return nullptr;
  auto font = std::make_unique<FREETYPE_FONT>(face, size, file, embolden);
  if (!font->SetSize(request)) return nullptr;
  return font;
}

}  // namespace

void PreloadFontConfiguration() {
  FONTCONFIG_START& start = FontconfigStart();
  if (start.Started) return;
  start.Started = true;
  // Only the exit handler joins a thread that no match has waited for.
  ReleaseFontconfigAtExit();
  if (!start.ReleasedAtExit) return;
  try {
    start.Preloading = std::thread([] { FcInit(); });
  } catch (const std::system_error&) {
    // No thread: the first match loads the configuration, as it always could.
  }
}

FONT_INSTANCE* OpenFont(const FONT_REQUEST& request) {
  const std::optional<FACE_FILE>& file = CachedFace(request);
  if (!file) return nullptr;
  bool embolden = request.Weight >= 600 && !file->Bold;
  FONT_KEY key{file->Path, file->Index, request.Height, request.Width, embolden};
  auto& fonts = Cache().Fonts;
  auto found = fonts.find(key);
  if (found == fonts.end()) {
    found = fonts.emplace(key, LoadFont(*file, request, embolden)).first;
  }
  return found->second.get();
}

}  // namespace PLATFORM::GDI
