// vendrix-calc [--help | -h] [--version] [--] [TEXT...]: calculates each text exactly as the
// calculator window does and prints the lines its result edit would show. Without texts every
// line of standard input is one text. A parse error prints the error box's message on standard
// error and still lists the expressions read before it; an evaluation error prints the error's
// description and no line of that text. Only those exact spellings are options, read until
// "--"; every other argument is a text, "-2*3" as well. Exit status: 0, 2 after any parse
// error, 3 after any evaluation error, 4 when standard output could not be written, 130 after
// Ctrl+C (SIGINT), which stops a running calculation at once.
#include <app/calculation.h>
#include <app/failure_report.h>
#include <engine/func_lib.h>
#include <engine/storage_pool.h>
#include <winapi/forms.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <platform/win32.h>

#include <fcntl.h>
#include <io.h>
#endif

namespace {

constexpr int PARSE_FAILED = 2;
constexpr int EVALUATION_FAILED = 3;
constexpr int CANNOT_WRITE = 4;
constexpr int INTERRUPTED = 130;

volatile std::sig_atomic_t InterruptRequested = 0;

void OnInterrupt(int) { InterruptRequested = 1; }

// The first failed write to standard output, as errno told it (EIO when it did not say): a full
// disk, a closed pipe with SIGPIPE ignored. The calculation stops there.
int OutputError = 0;

void NoteWrite(FILE* stream, bool written) {
  if (!written && stream == stdout && OutputError == 0) OutputError = errno != 0 ? errno : EIO;
}

// Ctrl+C sets the flag; the engine's poll sees it inside a long calculation. Without
// SA_RESTART, a read of standard input that waits for a line is interrupted too. Windows has
// no sigaction: its C library calls the handler on a thread of its own, which only sets the
// flag as well.
void CatchInterrupt() {
#ifdef _WIN32
  std::signal(SIGINT, OnInterrupt);
#else
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
#endif
  FUNC_LIB::SetPollHook([] { return InterruptRequested != 0; });
}

#ifdef _WIN32
// A console shows the bytes of WriteFile in its own code page (437 or 866, say), never as UTF-8:
// there the text goes out as UTF-16 through WriteConsoleW. A file or a pipe takes the UTF-8
// bytes unchanged, as on Linux.
void Write(FILE* stream, std::string_view text) {
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  DWORD mode = 0;
  if (text.empty() || !GetConsoleMode(handle, &mode)) {
    NoteWrite(stream, std::fwrite(text.data(), 1, text.size(), stream) == text.size());
    return;
  }
  std::fflush(stream);
  const int size = int(std::min<std::size_t>(text.size(), std::numeric_limits<int>::max()));
  std::wstring wide(std::size_t(MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0)),
                    L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), int(wide.size()));
  for (std::size_t done = 0; done < wide.size();) {
    DWORD written = 0;
    const DWORD count = DWORD(std::min<std::size_t>(wide.size() - done, 16384));
    if (!WriteConsoleW(handle, wide.data() + done, count, &written, nullptr) || written == 0) {
      errno = EIO;
      NoteWrite(stream, false);
      return;
    }
    done += written;
  }
}
#else
void Write(FILE* stream, std::string_view text) {
  NoteWrite(stream, std::fwrite(text.data(), 1, text.size(), stream) == text.size());
}
#endif

void WriteError(const std::string& text) {
  std::fflush(stdout);
  Write(stderr, text + "\n");
}

class CALCULATOR {
 public:
  CALCULATOR() { FUNC_LIB::FillDictionary(Dictionary, XCell); }

  // The exit status of this text alone.
  int Calculate(const std::string& text) {
    calculation::FUNC_LIST list;
    try {
      const std::optional<std::string> message = calculation::ParseText(list, text, Dictionary);
      if (message) WriteError(*message);
      const std::string lines = calculation::ResultLines(list, XCell, "\n");
      Write(stdout, lines);
      return message ? PARSE_FAILED : 0;
    } catch (const FUNC_LIB::EINTERRUPTED&) {
      return INTERRUPTED;
    } catch (...) {
      WriteError(WINAPI::FORMS::DescribeCurrentError());
      return EVALUATION_FAILED;
    }
  }

 private:
  Float_80 XCell = std::numeric_limits<Float_80>::quiet_NaN();
  calculation::FUNC_DICTIONARY Dictionary;
};

#ifdef _WIN32
// The arguments after the program's name, in UTF-8. Windows passes main's arguments in the ANSI
// code page and turns "\n" into "\r\n" on text streams: so the arguments are read from the
// UTF-16 command line, and the streams carry their bytes unchanged, as they do on Linux. Only
// input typed on a console stays a text stream, where Ctrl+Z ends it as a Windows user expects.
std::vector<std::string> Arguments(int, char**) {
  for (FILE* stream : {stdin, stdout, stderr}) {
    DWORD mode = 0;
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    if (stream != stdin || !GetConsoleMode(handle, &mode)) _setmode(_fileno(stream), _O_BINARY);
  }
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> texts;
  for (int i = 1; i < count; ++i) {
    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, arguments[i], -1, nullptr, 0, nullptr, nullptr);
    std::string text(std::size_t(std::max(bytes, 1)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, arguments[i], -1, text.data(), bytes, nullptr, nullptr);
    text.pop_back();
    texts.push_back(std::move(text));
  }
  LocalFree(arguments);
  return texts;
}
#else
std::vector<std::string> Arguments(int argc, char** argv) { return {argv + 1, argv + argc}; }
#endif

constexpr const char* USAGE =
    "usage: vendrix-calc [--] [TEXT...]\n"
    "       vendrix-calc --help | -h | --version\n"
    "Calculates every expression of each TEXT as the calculator window does; without a TEXT,\n"
    "each line of standard input is one. Every argument but these options is a TEXT, such as\n"
    "-2*3; after -- every argument is one.\n"
    "Exit status: 0; 2 after a parse error; 3 after an evaluation error; 4 when standard\n"
    "output cannot be written; 130 after Ctrl+C.\n";

// What the command line asks for: the texts to calculate, or the help or the version, each
// ending the run at once.
struct COMMAND_LINE {
  std::vector<std::string> Texts;
  std::optional<int> Status;
};

COMMAND_LINE ReadCommandLine(const std::vector<std::string>& arguments) {
  COMMAND_LINE line;
  bool optionsEnded = false;
  for (const std::string& argument : arguments) {
    if (optionsEnded) {
      line.Texts.emplace_back(argument);
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "--help" || argument == "-h") {
      Write(stdout, USAGE);
      line.Status = 0;
      return line;
    } else if (argument == "--version") {
      Write(stdout, "vendrix-calc " VENDRIX_VERSION "\n");
      line.Status = 0;
      return line;
    } else {
      line.Texts.emplace_back(argument);
    }
  }
  return line;
}

// Standard output's last bytes leave at the flush, and a failure may show only there or at the
// close: both are checked, and a failure is said on standard error.
bool OutputWritten() {
  if (std::fflush(stdout) != 0) NoteWrite(stdout, false);
  if (std::ferror(stdout)) NoteWrite(stdout, false);
  if (std::fclose(stdout) != 0) NoteWrite(stdout, false);
  if (OutputError == 0) return true;
  Write(stderr, std::string("vendrix-calc: cannot write standard output: ") +
                    std::strerror(OutputError) + "\n");
  return false;
}

// Each text is calculated; without any, each line of standard input is one, calculated as soon
// as it is read.
int CalculateAll(const std::vector<std::string>& texts) {
  CALCULATOR calculator;
  int status = 0;
  for (const std::string& text : texts) {
    status = std::max(status, calculator.Calculate(text));
    std::fflush(stdout);
    if (InterruptRequested) return INTERRUPTED;
    if (OutputError != 0) return status;
  }
  if (!texts.empty()) return status;
  std::string line;
  while (!InterruptRequested && OutputError == 0 && std::getline(std::cin, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    status = std::max(status, calculator.Calculate(line));
    if (std::fflush(stdout) != 0) NoteWrite(stdout, false);
  }
  return InterruptRequested ? INTERRUPTED : status;
}

}  // namespace

int main(int argc, char** argv) {
  app::ReportFailures("vendrix-calc");
  const COMMAND_LINE line = ReadCommandLine(Arguments(argc, argv));
  int status = line.Status.value_or(0);
  if (!line.Status) {
    storage_pool::Configure();
    CatchInterrupt();
    status = CalculateAll(line.Texts);
    storage_pool::PrintReport();
  }
  return OutputWritten() ? status : CANNOT_WRITE;
}
