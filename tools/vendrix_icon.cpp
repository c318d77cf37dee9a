// vendrix-icon FILE.png SIZE | vendrix-icon FILE.ico SIZE...: writes the program's icon, the
// drawing of "MAINICON" at SIZE x SIZE pixels (1 to 256), as a PNG picture with transparent
// corners, or as a Windows icon file holding one image of each SIZE. Used by the build for the
// desktop's icon theme and the Windows resource. Exit status: 0, 1 when the file cannot be
// written, 2 for a usage error.
#include <app/main_icon.h>
#include <tools/icon_file.h>
#include <tools/png_picture.h>

#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int WRITE_FAILED = 1;
constexpr int USAGE_ERROR = 2;

constexpr const char* USAGE =
    "Usage: vendrix-icon FILE.png SIZE\n"
    "       vendrix-icon FILE.ico SIZE...\n"
    "Writes the program's icon at SIZE x SIZE pixels, SIZE from 1 to 256.\n";

int UsageError(const std::string& message) {
  std::fprintf(stderr, "vendrix-icon: %s\n%s", message.c_str(), USAGE);
  return USAGE_ERROR;
}

std::optional<int> ReadSize(std::string_view text) {
  int size = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), size);
  if (error != std::errc() || end != text.data() + text.size() || size < 1 || size > 256) {
    return std::nullopt;
  }
  return size;
}

bool EndsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
    std::fputs(USAGE, stdout);
    return 0;
  }
  if (argc < 3) return UsageError("a file and a size are needed");
  const std::string path = argv[1];
  const bool png = EndsWith(path, ".png");
  if (!png && !EndsWith(path, ".ico")) return UsageError("the file must end in .png or .ico");
  if (png && argc != 3) return UsageError("a PNG picture has one size");
  std::vector<icon_file::IMAGE> images;
  for (int i = 2; i < argc; ++i) {
    const std::optional<int> size = ReadSize(argv[i]);
    if (!size) return UsageError("not a size from 1 to 256: \"" + std::string(argv[i]) + "\"");
    images.push_back({*size, main_icon::Draw(*size)});
  }
  const bool written = png ? png_picture::WriteWithAlpha(path, images[0].Pixels.data(),
                                                         images[0].Size, images[0].Size)
                           : icon_file::Write(path, images);
  if (!written) {
    std::fprintf(stderr, "vendrix-icon: cannot write %s\n", path.c_str());
    return WRITE_FAILED;
  }
  return 0;
}
