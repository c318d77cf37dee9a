// vendrix-render [--size WxH] [--center X,Y] [--scale SX,SY] [--points TEXT]
//                [--format png|svg|pdf] -o FILE TEXT
// vendrix-render --help | --version
//
// Renders TEXT through the real main window on the headless display: the graph bitmap is
// W x H (default 300 x 300), the view centred on (X, Y) (default 0,0) with SX, SY pixels per
// unit (default 100,100); the points text, if given, is accepted in the points window, whose
// Accept runs the draw command, else the window draws TEXT as it opens. The graph goes to FILE,
// the table box's text to standard output with LF line ends, then the storage pool's leak
// report. FILE is a PNG of the graph bitmap, or for SVG and PDF (by the name's extension, or
// --format) a vector picture: the graph bitmap's drawing is recorded as it is drawn, and the
// recording played onto cairo's surface.
//
// TEXT is what the user would have typed into the expression edit, special words included. An
// empty or blank TEXT draws the empty graph (grid, axes and labels on the background) with an
// empty table. "help" shows what the program shows when help is typed over its start-up
// picture: the drawing of "x" at the requested size and view, with the help text as the table.
// "exit" closes the program, which then shows no graph: no picture is written and no table
// printed, a message says so and the status is 5, for a script asked for a picture that the
// text cannot give.
//
// Options are the exact spellings above, read until "--"; every other argument is the TEXT,
// "-x" as well. Their numbers are decimal. Exit status: 0; 1 for bad options or a size larger
// than the display can hold (what is wrong, then the usage, on standard error); 2 when the
// program showed a parse error or refused a point line, 3 for any other error box (the box's
// text goes to standard error and no picture is written); 4 when the picture cannot be written
// (a file already there is kept as it was); 5 when the text closed the program ("exit"); 6 when
// the table cannot be written to standard output; 7 when no font is found to draw the labels.
#include <app/command_line.h>
#include <app/main_window.h>
#include <tools/png_picture.h>
#include <tools/vector_module.h>
#include <engine/storage_pool.h>
#include <func_graph/axes.h>
#include <platform/gdi/recording.h>
#include <platform/headless/headless.h>
#include <winapi/forms.h>
#include <winapi/strings.h>

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <csignal>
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
constexpr int PROGRAM_CLOSED = 5;
constexpr int CANNOT_WRITE_OUTPUT = 6;
constexpr int NO_FONT = 7;

// The first failed write to standard output, as errno told it (EIO when it did not say).
int OutputError = 0;

// Flushed at once, so that a failure is told by its own errno.
void WriteOut(std::string_view text) {
  const bool written =
      std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
  if (!written && OutputError == 0) OutputError = errno != 0 ? errno : EIO;
}

// Standard output's last bytes leave at the flush, and a failure may show only there or at the
// close: both are checked, and a failure is said on standard error.
bool OutputWritten() {
  if (std::fflush(stdout) != 0 && OutputError == 0) OutputError = errno != 0 ? errno : EIO;
  if (std::ferror(stdout) && OutputError == 0) OutputError = EIO;
  if (std::fclose(stdout) != 0 && OutputError == 0) OutputError = errno != 0 ? errno : EIO;
  if (OutputError == 0) return true;
  std::fprintf(stderr, "vendrix-render: cannot write standard output: %s\n",
               std::strerror(OutputError));
  return false;
}

// The draw command shows the help for this text without drawing, so the tool types it over the
// start-up picture rather than opening the window with it.
constexpr std::string_view HELP_TEXT = "help";

// The usage: the synopsis, the view options as vendrix has them too, then the tool's own.
constexpr const char* USAGE_SYNOPSIS =
    "usage: vendrix-render [--size WxH] [--center X,Y] [--scale SX,SY] [--points TEXT]\n"
    "                      [--format png|svg|pdf] -o FILE [--] TEXT\n"
    "       vendrix-render --help | -h | --version\n";
constexpr const char* USAGE_REST =
    "  --points TEXT  points, one per line as two expressions, accepted before drawing\n"
    "  --format F     png, svg or pdf (default: by FILE's extension .svg or .pdf, else png)\n"
    "  -o FILE        where the graph's picture goes\n"
    "Numbers are decimal. Every other argument is the TEXT, -x as well; after -- every one is.\n"
    "TEXT \"help\" prints the help over the start-up graph of x; \"exit\" writes no picture.\n"
    "Exit status: 0; 1 for bad options; 2 for a refused expression or point line; 3 for any\n"
    "other error box; 4 when the picture cannot be written; 5 when TEXT closed the program;\n"
    "6 when the table cannot be written to standard output; 7 when no font is found.\n";

enum class FORMAT { PNG, SVG, PDF };

std::string Usage() {
  return std::string(USAGE_SYNOPSIS) + command_line::VIEW_USAGE + USAGE_REST;
}

struct OPTIONS {
  command_line::VIEW_OPTIONS View;
  std::optional<std::string> Points;
  std::string Output;
  std::optional<FORMAT> Format;
  std::optional<std::string> Text;
};

// The format --format names.
std::optional<FORMAT> FormatNamed(std::string_view name) {
  if (name == "png") return FORMAT::PNG;
  if (name == "svg") return FORMAT::SVG;
  if (name == "pdf") return FORMAT::PDF;
  return std::nullopt;
}

// Without --format, the file name's extension, in either case, chooses; PNG for any other.
FORMAT FormatOf(const OPTIONS& options) {
  if (options.Format) return *options.Format;
  const std::string& name = options.Output;
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || name.find('/', dot) != std::string::npos) return FORMAT::PNG;
  std::string extension = name.substr(dot + 1);
  for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (extension == "svg") return FORMAT::SVG;
  if (extension == "pdf") return FORMAT::PDF;
  return FORMAT::PNG;
}

bool IsOption(std::string_view name) {
  return command_line::IsViewOption(name) || name == "--points" || name == "--format" ||
         name == "-o";
}

// One option with its value; false for anything it does not know or cannot read, with
// `error` set where there is more to say than that the value is bad.
bool ReadOption(std::string_view name, const std::string& value, OPTIONS& options,
                std::string& error) {
  if (command_line::IsViewOption(name)) {
    return command_line::ReadViewOption(name, value, options.View, error);
  }
  if (name == "--points") {
    options.Points = value;
    return true;
  }
  if (name == "-o") {
    options.Output = value;
    return !value.empty();
  }
  if (name == "--format") {
    options.Format = FormatNamed(value);
    if (!options.Format) error = "--format takes png, svg or pdf, not \"" + value + "\"";
    return options.Format.has_value();
  }
  return false;
}

// What the command line asks for: a picture with its options, or the help, the version or a
// usage error (`Error` says what is wrong).
struct COMMAND_LINE {
  OPTIONS Options;
  bool Help = false;
  bool Version = false;
  std::string Error;
};

COMMAND_LINE ReadCommandLine(int argc, char** argv) {
  COMMAND_LINE line;
  OPTIONS& options = line.Options;
  const auto readOption = [&options](std::string_view name, const std::string& value,
                                     std::string& error) {
    return ReadOption(name, value, options, error);
  };
  const auto takeText = [&options](std::string_view argument, std::string& error) {
    if (!options.Text) {
      options.Text = std::string(argument);
      return true;
    }
    error = "one TEXT only; \"" + std::string(argument) + "\" is a second one";
    // A misspelt option reads as a TEXT.
    if (argument.starts_with('-') || options.Text->starts_with('-')) {
      error += " (the options are --size, --center, --scale, --points, --format and -o)";
    }
    return false;
  };
  const command_line::ASKED asked =
      command_line::Read(argc, argv, IsOption, readOption, takeText, line.Error);
  line.Help = asked == command_line::ASKED::HELP;
  line.Version = asked == command_line::ASKED::VERSION;
  if (asked != command_line::ASKED::RUN) return line;
  if (options.Output.empty()) line.Error = "no picture file (-o FILE)";
  if (!options.Text) line.Error = "no TEXT to draw";
  return line;
}

// The bitmap's rows are bottom-up: its top row is the last one in memory.
bool WritePicture(const std::string& path, const WINAPI::BITMAPS::TBITMAP& bitmap) {
  if (!bitmap.Bits) return false;
  const auto* top = static_cast<const std::uint32_t*>(bitmap.Bits) +
                    std::size_t(std::max(bitmap.Height - 1, 0)) * std::size_t(bitmap.Width);
  return png_picture::Write(path, top, bitmap.Width, bitmap.Height, -bitmap.Width);
}

// The writer of vector pictures from its module, VENDRIX_VECTOR_MODULE relative to this
// program's folder, loaded here so that a PNG never loads cairo; nullptr, with `error` saying
// why, when it cannot be loaded.
vector_module::WRITE LoadVectorWriter(std::string& error) {
  std::string self(4096, '\0');
  const ssize_t length = readlink("/proc/self/exe", self.data(), self.size());
  if (length <= 0 || std::size_t(length) == self.size()) {
    error = "the folder of vendrix-render is not known";
    return nullptr;
  }
  self.resize(std::size_t(length));
  const std::string path = self.substr(0, self.rfind('/') + 1) + VENDRIX_VECTOR_MODULE;
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  const auto* entry =
      module ? static_cast<const vector_module::WRITE*>(dlsym(module, vector_module::ENTRY))
             : nullptr;
  if (!entry) {
    const char* why = dlerror();
    error = "cannot load the vector pictures' module: " + std::string(why ? why : path);
    return nullptr;
  }
  return *entry;
}

// The recording of the graph's drawing as a vector picture; an empty text, or why not.
std::string WriteVector(const std::string& path, FORMAT format) {
  std::optional<PLATFORM::GDI::RECORDING> recording =
      PLATFORM::GDI::StopRecording(main_window::State.GraphBitmap.DC);
  if (!recording) return "the graph's drawing was not recorded";
  std::string error;
  const vector_module::WRITE writeVectorPicture = LoadVectorWriter(error);
  if (!writeVectorPicture) return error;
  const bool written = png_picture::WriteFile(path, [&](std::FILE* file) {
    error = writeVectorPicture(
        *recording,
        format == FORMAT::SVG ? PLATFORM::CAIRO::VECTOR_FORMAT::SVG
                              : PLATFORM::CAIRO::VECTOR_FORMAT::PDF,
        [file](const unsigned char* bytes, unsigned length) {
          return std::fwrite(bytes, 1, length, file) == length;
        });
    return error.empty();
  });
  if (!written && error.empty()) error = std::strerror(errno != 0 ? errno : EIO);
  return error;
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

// The window opens at the requested size and view. Without points it draws TEXT at once;
// with points it opens without drawing, and the points window's Accept draws TEXT after the
// points. For "help" it opens with the program's own start-up drawing, and the help is typed
// over it afterwards.
main_window::START_OPTIONS StartOptions(const OPTIONS& options) {
  main_window::START_OPTIONS start;
  if (FormatOf(options) != FORMAT::PNG) {
    start.GraphMade = [](HDC graph) { PLATFORM::GDI::StartRecording(graph); };
  }
  start.GraphWidth = options.View.Width;
  start.GraphHeight = options.View.Height;
  start.CenterX = options.View.CenterX;
  start.CenterY = options.View.CenterY;
  start.ScaleX = options.View.ScaleX;
  start.ScaleY = options.View.ScaleY;
  if (*options.Text == HELP_TEXT) {
    start.Text = main_window::START_OPTIONS{}.Text;
  } else if (options.Points) {
    start.Text = std::nullopt;
  } else {
    start.Text = *options.Text;
  }
  return start;
}

// The help typed over the start-up picture, and Enter pressed.
void QueueHelp() {
  WINAPI::STRINGS::SetText(main_window::State.ExpressionEdit, std::string(HELP_TEXT));
  HEADLESS::AddStep([] { HEADLESS::PressKey(VK_RETURN); });
}

void QueuePoints(const OPTIONS& options) {
  WINAPI::STRINGS::SetText(main_window::State.ExpressionEdit, *options.Text);
  WINAPI::STRINGS::SetText(points_window::State.Edit, *options.Points);
  HEADLESS::AddStep([] {
    HEADLESS::PressKey('P', HEADLESS::ALT);
    HEADLESS::PressKey('A', HEADLESS::ALT);
  });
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
  HEADLESS::Install({.WindowPixels = false});
  FUNC_GRAPH::Start();
  if (!FUNC_GRAPH::LabelFontsFound()) {
    std::fprintf(stderr,
                 "vendrix-render: no font for the labels: \"%s\" was asked for, and neither it "
                 "nor a substitute was found\n",
                 FUNC_GRAPH::LABEL_FACE);
    return NO_FONT;
  }
  // A box the start-up drawing opens is answered by the loop inside it.
  if (!options.Points) AnswerBoxes();
  main_window::CreateMainWindow(StartOptions(options));
  if (options.Points) {
    QueuePoints(options);
  } else if (*options.Text == HELP_TEXT) {
    QueueHelp();
  }
  WINAPI::FORMS::MessageLoop();

  int status = ReportBoxes();
  if (status == 0 && !IsWindow(main_window::State.MainForm)) {
    std::fprintf(stderr, "vendrix-render: \"%s\" closed the program: no picture written\n",
                 options.Text->c_str());
    status = PROGRAM_CLOSED;
  } else if (status == 0) {
    const FORMAT format = FormatOf(options);
    std::string error;
    errno = 0;
    if (format != FORMAT::PNG) {
      error = WriteVector(options.Output, format);
    } else if (!WritePicture(options.Output, main_window::State.GraphBitmap)) {
      error = std::strerror(errno != 0 ? errno : EIO);
    }
    if (!error.empty()) {
      std::fprintf(stderr, "vendrix-render: cannot write %s: %s\n", options.Output.c_str(),
                   error.c_str());
      status = CANNOT_WRITE;
    } else {
      WriteOut(WithLineFeeds(WINAPI::STRINGS::GetText(main_window::State.TableBox)));
    }
  }
  main_window::DestroyEngineObjects();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // Beyond a file size limit the write fails and is reported, the old picture kept, where the
  // signal would end the tool halfway.
  std::signal(SIGXFSZ, SIG_IGN);
  const COMMAND_LINE line = ReadCommandLine(argc, argv);
  int status = 0;
  if (line.Help) {
    WriteOut(Usage());
  } else if (line.Version) {
    WriteOut("vendrix-render " VENDRIX_VERSION "\n");
  } else if (!line.Error.empty()) {
    std::fprintf(stderr, "vendrix-render: %s\n%s", line.Error.c_str(), Usage().c_str());
    status = BAD_OPTIONS;
  } else {
    storage_pool::Configure();
    status = Render(line.Options);
    storage_pool::PrintReport();
    main_window::Finish();
  }
  return OutputWritten() ? status : CANNOT_WRITE_OUTPUT;
}
