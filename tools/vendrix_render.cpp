// vendrix-render [--size WxH] [--center X,Y] [--scale SX,SY] [--points TEXT] -o FILE.png TEXT
//
// Renders TEXT through the real main window on the headless display: the graph bitmap is
// W x H (default 300 x 300), the view centred on (X, Y) (default 0,0) with SX, SY pixels per
// unit (default 100,100); the points text, if given, is accepted in the points window, whose
// Accept runs the draw command, else Enter runs it. The graph bitmap goes to FILE.png, the
// table box's text to standard output with LF line ends, then the storage pool's leak report.
//
// Exit status: 0; 1 for bad options (usage on standard error); 2 when the program showed a
// parse error or refused a point line, 3 for any other error box (the box's text goes to
// standard error and no picture is written); 4 when the picture cannot be written.
#include <app/main_window.h>
#include <engine/storage_pool.h>
#include <func_graph/axes.h>
#include <platform/headless/headless.h>
#include <winapi/forms.h>
#include <winapi/strings.h>

#include <png.h>

#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int BAD_OPTIONS = 1;
constexpr int INPUT_REFUSED = 2;
constexpr int OTHER_ERROR = 3;
constexpr int CANNOT_WRITE = 4;

// The graph keeps at least this much of the client area; larger pictures than the maximum are
// refused rather than allocated.
constexpr int MIN_SIDE = 100;
constexpr int MAX_SIDE = 16384;

constexpr const char* USAGE =
    "usage: vendrix-render [--size WxH] [--center X,Y] [--scale SX,SY] [--points TEXT]\n"
    "                      -o FILE.png [--] TEXT\n"
    "  --size WxH     graph size in pixels, each side 100 .. 16384 (default 300x300)\n"
    "  --center X,Y   plane point at the centre of the graph (default 0,0)\n"
    "  --scale SX,SY  pixels per unit, positive (default 100,100)\n"
    "  --points TEXT  points, one per line as two expressions, accepted before drawing\n";

struct OPTIONS {
  int Width = 300;
  int Height = 300;
  Float_80 CenterX = 0;
  Float_80 CenterY = 0;
  Float_80 ScaleX = 100;
  Float_80 ScaleY = 100;
  std::optional<std::string> Points;
  std::string Output;
  std::optional<std::string> Text;
};

std::optional<long> ParseInteger(const std::string& text) {
  if (text.empty() || text.front() == '+' || text.front() == '-') return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0') return std::nullopt;
  return value;
}

std::optional<Float_80> ParseReal(const std::string& text) {
  if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const Float_80 value = std::strtold(text.c_str(), &end);
  if (errno != 0 || *end != '\0' || !std::isfinite(value)) return std::nullopt;
  return value;
}

// "A<separator>B" split into its two halves.
std::optional<std::pair<std::string, std::string>> SplitPair(const std::string& text,
                                                             char separator) {
  const std::size_t at = text.find(separator);
  if (at == std::string::npos) return std::nullopt;
  return std::pair{text.substr(0, at), text.substr(at + 1)};
}

bool ReadSize(const std::string& text, OPTIONS& options) {
  const auto halves = SplitPair(text, 'x');
  if (!halves) return false;
  const auto w = ParseInteger(halves->first), h = ParseInteger(halves->second);
  if (!w || !h || *w < MIN_SIDE || *h < MIN_SIDE || *w > MAX_SIDE || *h > MAX_SIDE) return false;
  options.Width = int(*w);
  options.Height = int(*h);
  return true;
}

bool ReadRealPair(const std::string& text, Float_80& a, Float_80& b, bool positive) {
  const auto halves = SplitPair(text, ',');
  if (!halves) return false;
  const auto x = ParseReal(halves->first), y = ParseReal(halves->second);
  if (!x || !y || (positive && (*x <= 0 || *y <= 0))) return false;
  a = *x;
  b = *y;
  return true;
}

// One option with its value; false for anything it does not know or cannot read.
bool ReadOption(std::string_view name, const std::string& value, OPTIONS& options) {
  if (name == "--size") return ReadSize(value, options);
  if (name == "--center") return ReadRealPair(value, options.CenterX, options.CenterY, false);
  if (name == "--scale") return ReadRealPair(value, options.ScaleX, options.ScaleY, true);
  if (name == "--points") {
    options.Points = value;
    return true;
  }
  if (name == "-o") {
    options.Output = value;
    return !value.empty();
  }
  return false;
}

std::optional<OPTIONS> ReadOptions(int argc, char** argv) {
  OPTIONS options;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (!optionsEnded && argument == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && argument.size() > 1 && argument.front() == '-') {
      if (i + 1 >= argc || !ReadOption(argument, argv[i + 1], options)) return std::nullopt;
      ++i;
    } else if (!options.Text) {
      options.Text = std::string(argument);
    } else {
      return std::nullopt;
    }
  }
  if (!options.Text || options.Output.empty()) return std::nullopt;
  return options;
}

struct FILE_CLOSER {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

struct PNG_WRITER {
  png_structp Png = nullptr;
  png_infop Info = nullptr;
  ~PNG_WRITER() { png_destroy_write_struct(&Png, &Info); }
};

// The picture's rows top-down, as 0x00RRGGBB words (the bitmap's rows are bottom-up).
const std::uint32_t* PictureRow(const WINAPI::BITMAPS::TBITMAP& bitmap, int y) {
  return static_cast<const std::uint32_t*>(bitmap.Bits) +
         std::size_t(bitmap.Height - 1 - y) * std::size_t(bitmap.Width);
}

constexpr std::uint32_t NO_COLOUR = 0xFFFFFFFFu;

// The colours of a picture in order of first appearance, top-down, while there are at most 256.
class PALETTE {
 public:
  // False when the colour would be the 257th.
  bool Add(std::uint32_t colour) {
    const std::size_t slot = SlotOf(colour);
    if (Keys[slot] == colour) return true;
    if (Colours.size() == 256) return false;
    Keys[slot] = colour;
    Indices[slot] = png_byte(Colours.size());
    Colours.push_back({png_byte(colour >> 16), png_byte(colour >> 8), png_byte(colour)});
    return true;
  }
  png_byte IndexOf(std::uint32_t colour) const { return Indices[SlotOf(colour)]; }
  const std::vector<png_color>& Entries() const { return Colours; }

 private:
  // Open addressing at most a quarter full, so probes stay short.
  static constexpr std::size_t SLOTS = 1024;
  std::size_t SlotOf(std::uint32_t colour) const {
    std::size_t slot = (colour * 2654435761u) >> 22;
    while (Keys[slot] != colour && Keys[slot] != NO_COLOUR) slot = (slot + 1) % SLOTS;
    return slot;
  }
  std::vector<std::uint32_t> Keys = std::vector<std::uint32_t>(SLOTS, NO_COLOUR);
  std::vector<png_byte> Indices = std::vector<png_byte>(SLOTS);
  std::vector<png_color> Colours;
};

// Whether the next eight pixels all have the colour `last`; a branch-free test the compiler
// can do in a few vector instructions.
bool SameEight(const std::uint32_t* pixels, std::uint32_t last) {
  std::uint32_t differ = 0;
  for (int k = 0; k < 8; ++k) differ |= pixels[k] ^ last;
  return (differ & 0xFFFFFF) == 0;
}

// The picture's palette, or nothing as soon as a 257th colour turns up (anti-aliased text
// usually brings one). Runs along a row are long, so they are passed over eight at a time.
std::optional<PALETTE> FindPalette(const WINAPI::BITMAPS::TBITMAP& bitmap) {
  PALETTE palette;
  std::uint32_t last = NO_COLOUR;
  for (int y = 0; y < bitmap.Height; ++y) {
    const std::uint32_t* row = PictureRow(bitmap, y);
    int x = 0;
    while (x < bitmap.Width) {
      if (x + 8 <= bitmap.Width && SameEight(row + x, last)) {
        x += 8;
        continue;
      }
      const std::uint32_t colour = row[x++] & 0xFFFFFF;
      if (colour == last) continue;
      if (!palette.Add(colour)) return std::nullopt;
      last = colour;
    }
  }
  return palette;
}

void ToIndices(const std::uint32_t* row, int width, const PALETTE& palette, png_byte* out) {
  std::uint32_t last = NO_COLOUR;
  png_byte lastIndex = 0;
  for (int x = 0; x < width; ++x) {
    const std::uint32_t colour = row[x] & 0xFFFFFF;
    if (colour != last) {
      last = colour;
      lastIndex = palette.IndexOf(colour);
    }
    out[x] = lastIndex;
  }
}

// 0x00RRGGBB words to R, G, B bytes, four pixels to three words at a time. A pixel left over
// is stored as four bytes R, G, B, 0 whose last byte the next one overwrites, so `out` needs
// one byte beyond the row.
void ToRgb(const std::uint32_t* row, int width, png_byte* out) {
  int x = 0;
  for (; x + 4 <= width; x += 4, out += 12) {
    const std::uint32_t p0 = __builtin_bswap32(row[x]), p1 = __builtin_bswap32(row[x + 1]);
    const std::uint32_t p2 = __builtin_bswap32(row[x + 2]), p3 = __builtin_bswap32(row[x + 3]);
    // Swapped, a pixel is B, G, R, 0 from the top byte down.
    const std::uint32_t words[3] = {(p0 >> 8) | ((p1 & 0xFF00) << 16),
                                    (p1 >> 16) | ((p2 & 0xFFFF00) << 8),
                                    (p2 >> 24) | (p3 & 0xFFFFFF00)};
    std::memcpy(out, words, sizeof words);
  }
  for (; x < width; ++x, out += 3) {
    const std::uint32_t rgb0 = __builtin_bswap32(row[x]) >> 8;
    std::memcpy(out, &rgb0, sizeof rgb0);
  }
}

// The bitmap as a PNG: 8-bit palette indices when the picture has at most 256 colours, else
// 8-bit RGB, converted a row at a time so that no copy of the whole picture is made.
bool WritePicture(const std::string& path, const WINAPI::BITMAPS::TBITMAP& bitmap) {
  if (!bitmap.Bits || bitmap.Width <= 0 || bitmap.Height <= 0) return false;
  std::unique_ptr<std::FILE, FILE_CLOSER> file(std::fopen(path.c_str(), "wb"));
  if (!file) return false;
  const std::optional<PALETTE> palette = FindPalette(bitmap);
  std::vector<png_byte> row(std::size_t(bitmap.Width) * (palette ? 1 : 3) + 1);
  PNG_WRITER writer;
  writer.Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!writer.Png) return false;
  writer.Info = png_create_info_struct(writer.Png);
  if (!writer.Info) return false;
  // libpng reports errors by longjmp back here; nothing with a destructor is made below.
  if (setjmp(png_jmpbuf(writer.Png))) return false;
  png_init_io(writer.Png, file.get());
  // Rows repeat the row above and runs of one colour are long, so plain rows and the fastest
  // level find long matches; fewer hash bits cut zlib's work of sliding its window.
  png_set_filter(writer.Png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(writer.Png, 1);
  png_set_compression_mem_level(writer.Png, 4);
  png_set_IHDR(writer.Png, writer.Info, png_uint_32(bitmap.Width), png_uint_32(bitmap.Height), 8,
               palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (palette) {
    png_set_PLTE(writer.Png, writer.Info, palette->Entries().data(),
                 int(palette->Entries().size()));
  }
  png_write_info(writer.Png, writer.Info);
  for (int y = 0; y < bitmap.Height; ++y) {
    if (palette) {
      ToIndices(PictureRow(bitmap, y), bitmap.Width, *palette, row.data());
    } else {
      ToRgb(PictureRow(bitmap, y), bitmap.Width, row.data());
    }
    png_write_row(writer.Png, row.data());
  }
  png_write_end(writer.Png, nullptr);
  return true;
}

// Answers every message box the program opens with Enter, so that the run goes on to its end.
void AnswerBoxes() {
  HEADLESS::AddStep([] {
    const auto& boxes = HEADLESS::MessageBoxes();
    if (boxes.empty() || !boxes.back().Open) return;
    HEADLESS::PressKey(VK_RETURN);
    AnswerBoxes();
  });
}

bool IsRefusal(const std::string& text) { return text.rfind("Exception name: ", 0) != 0; }

void SetUpView(const OPTIONS& options) {
  using namespace main_window;
  // The start-up drawing of "x" is not wanted at the final size: the list is emptied first.
  WINAPI::STRINGS::SetText(ExpressionEdit, "");
  DrawCommand();
  WINAPI::FORMS::SetClientSize(MainForm, options.Width + PanelWidth, options.Height);
  View.CenterX = options.CenterX;
  View.CenterY = options.CenterY;
  View.ScaleX = options.ScaleX;
  View.ScaleY = options.ScaleY;
}

void QueueDrawing(const OPTIONS& options) {
  WINAPI::STRINGS::SetText(main_window::ExpressionEdit, *options.Text);
  if (options.Points) {
    WINAPI::STRINGS::SetText(points_window::Edit, *options.Points);
    HEADLESS::AddStep([] {
      HEADLESS::PressKey('P', HEADLESS::ALT);
      HEADLESS::PressKey('A', HEADLESS::ALT);
    });
  } else {
    HEADLESS::AddStep([] { HEADLESS::PressKey(VK_RETURN); });
  }
  AnswerBoxes();
}

std::string WithLineFeeds(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

// The status of the run from the boxes it showed, their texts on standard error.
int ReportBoxes() {
  int status = 0;
  for (const HEADLESS::MESSAGE_BOX& box : HEADLESS::MessageBoxes()) {
    std::fprintf(stderr, "%s\n", box.Text.c_str());
    const int boxStatus = IsRefusal(box.Text) ? INPUT_REFUSED : OTHER_ERROR;
    if (boxStatus > status) status = boxStatus;
  }
  return status;
}

int Render(const OPTIONS& options) {
  HEADLESS::Install();
  FUNC_GRAPH::Start();
  main_window::CreateMainWindow();
  SetUpView(options);
  QueueDrawing(options);
  WINAPI::FORMS::MessageLoop();

  int status = ReportBoxes();
  if (status == 0) {
    if (!WritePicture(options.Output, main_window::GraphBitmap)) {
      std::fprintf(stderr, "vendrix-render: cannot write %s\n", options.Output.c_str());
      status = CANNOT_WRITE;
    } else {
      const std::string table = WithLineFeeds(WINAPI::STRINGS::GetText(main_window::TableBox));
      std::fwrite(table.data(), 1, table.size(), stdout);
    }
  }
  main_window::DestroyEngineObjects();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<OPTIONS> options = ReadOptions(argc, argv);
  if (!options) {
    std::fputs(USAGE, stderr);
    return BAD_OPTIONS;
  }
  storage_pool::Configure();
  const int status = Render(*options);
  std::fflush(stdout);
  storage_pool::PrintReport();
  main_window::Finish();
  return status;
}
