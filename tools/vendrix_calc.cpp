// vendrix-calc [TEXT...]: calculates each text exactly as the calculator window does and prints
// the lines its result edit would show. Without arguments every line of standard input is one
// text. A parse error prints the error box's message on standard error and still lists the
// expressions read before it; an evaluation error prints the error's description and no line of
// that text. Exit status: 0, 2 after any parse error, 3 after any evaluation error.
#include <app/calculation.h>
#include <engine/storage_pool.h>
#include <winapi/forms.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

#ifdef _WIN32
#include <platform/win32.h>

#include <fcntl.h>
#include <io.h>
#endif

namespace {

constexpr int PARSE_FAILED = 2;
constexpr int EVALUATION_FAILED = 3;

void WriteError(const std::string& text) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s\n", text.c_str());
}

class CALCULATOR {
 public:
  CALCULATOR() { calculation::FillDictionary(Dictionary, XCell); }

  // The exit status of this text alone.
  int Calculate(const std::string& text) {
    calculation::FUNC_LIST list;
    try {
      const std::optional<std::string> message = calculation::ParseText(list, text, Dictionary);
      if (message) WriteError(*message);
      const std::string lines = calculation::ResultLines(list, XCell, "\n");
      std::fwrite(lines.data(), 1, lines.size(), stdout);
      return message ? PARSE_FAILED : 0;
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
// Windows passes the arguments in the ANSI code page and turns "\n" into "\r\n" on text
// streams: the texts are read from the UTF-16 command line as UTF-8, and the streams carry
// their bytes unchanged, so that the tool reads and writes what it does on Linux.
std::vector<std::string> Texts(int, char**) {
  for (FILE* stream : {stdin, stdout, stderr}) _setmode(_fileno(stream), _O_BINARY);
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> texts;
  for (int i = 1; i < count; ++i) {
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, arguments[i], -1, nullptr, 0, nullptr, nullptr);
    std::string text(std::size_t(std::max(bytes, 1)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, arguments[i], -1, text.data(), bytes, nullptr, nullptr);
    text.pop_back();
    texts.push_back(std::move(text));
  }
  LocalFree(arguments);
  return texts;
}
#else
std::vector<std::string> Texts(int argc, char** argv) { return {argv + 1, argv + argc}; }
#endif

// Arguments are texts; without any, each line of standard input is one, calculated as soon as
// it is read.
int CalculateAll(const std::vector<std::string>& texts) {
  CALCULATOR calculator;
  int status = 0;
  for (const std::string& text : texts) status = std::max(status, calculator.Calculate(text));
  if (!texts.empty()) return status;
  std::string line;
  while (std::getline(std::cin, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    status = std::max(status, calculator.Calculate(line));
    std::fflush(stdout);
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  storage_pool::Configure();
  const int status = CalculateAll(Texts(argc, argv));
  std::fflush(stdout);
  storage_pool::PrintReport();
  return status;
}
