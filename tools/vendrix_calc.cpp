// vendrix-calc [TEXT...]: calculates each text exactly as the calculator window does and prints
// the lines its result edit would show. Without arguments every line of standard input is one
// text. A parse error prints the error box's message on standard error and still lists the
// expressions read before it; an evaluation error prints the error's description and no line of
// that text. Exit status: 0, 2 after any parse error, 3 after any evaluation error.
#include <app/calculation.h>
#include <engine/func_lib.h>
#include <engine/storage_pool.h>
#include <winapi/forms.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <string>

namespace {

constexpr int PARSE_FAILED = 2;
constexpr int EVALUATION_FAILED = 3;

void WriteError(const std::string& text) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s\n", text.c_str());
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

// Arguments are texts; without any, each line of standard input is one, calculated as soon as
// it is read.
int CalculateAll(int argc, char** argv) {
  CALCULATOR calculator;
  int status = 0;
  for (int i = 1; i < argc; ++i) status = std::max(status, calculator.Calculate(argv[i]));
  if (argc > 1) return status;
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
  const int status = CalculateAll(argc, argv);
  std::fflush(stdout);
  storage_pool::PrintReport();
  return status;
}
