#include <app/failure_report.h>

#ifdef _WIN32
#include <platform/win32.h>
#include <winapi/forms.h>

#include <cstdlib>
#include <exception>
#include <string>
#endif

namespace app {

#ifdef _WIN32
namespace {

const char* Program = "program";

struct FATAL_EXCEPTION {
  DWORD Code;
  const char* Text;
};

constexpr FATAL_EXCEPTION FATAL_EXCEPTIONS[] = {
    {EXCEPTION_STACK_OVERFLOW, "the stack overflowed"},
    {EXCEPTION_ACCESS_VIOLATION, "access violation"},
    {EXCEPTION_IN_PAGE_ERROR, "a page could not be read in"},
    {EXCEPTION_ILLEGAL_INSTRUCTION, "illegal instruction"},
    {EXCEPTION_PRIV_INSTRUCTION, "privileged instruction"},
    {EXCEPTION_INT_DIVIDE_BY_ZERO, "integer division by zero"},
    {EXCEPTION_INT_OVERFLOW, "integer overflow"},
    {EXCEPTION_DATATYPE_MISALIGNMENT, "misaligned data"},
    {EXCEPTION_ARRAY_BOUNDS_EXCEEDED, "array bounds exceeded"},
};

// Room on the stack for the filter when the stack has overflowed.
constexpr ULONG STACK_GUARANTEE = 64 * 1024;

// A line built without the heap, which may be what failed.
struct LINE {
  char Text[512];
  std::size_t Size = 0;

  void Append(const char* text) {
    while (*text != '\0' && Size + 2 < sizeof Text) Text[Size++] = *text++;
    Text[Size] = '\0';
  }
  void AppendHex(DWORD value) {
    char digits[] = "0x00000000";
    for (int i = 9; i >= 2; --i, value >>= 4) digits[i] = "0123456789ABCDEF"[value & 15];
    Append(digits);
  }
};

std::wstring Wide(const char* text) {
  std::wstring wide(std::size_t(MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0)), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), int(wide.size()));
  return wide;
}

DWORD CALLBACK ShowBox(LPVOID line) {
  const std::wstring text = Wide(static_cast<const char*>(line));
  OutputDebugStringW(text.c_str());
  MessageBoxW(nullptr, text.c_str(), Wide(Program).c_str(), MB_OK | MB_ICONERROR | MB_TASKMODAL);
  return 0;
}

// Without standard error the line goes to the debugger's output and a message box, on a thread
// of its own: the failed thread may have no stack left.
void Say(LINE& line) {
  line.Append("\n");
  const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  DWORD written = 0;
  if (error != nullptr && error != INVALID_HANDLE_VALUE &&
      WriteFile(error, line.Text, DWORD(line.Size), &written, nullptr)) {
    return;
  }
  if (const HANDLE thread = CreateThread(nullptr, 0, ShowBox, line.Text, 0, nullptr)) {
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
  }
}

// Says the failure and ends the program with the exception's code. The line is static: after
// a stack overflow only a little stack is left.
[[noreturn]] void EndWithException(DWORD code) {
  static LINE line;
  line.Append(Program);
  line.Append(": ");
  const char* text = "unhandled exception";
  for (const FATAL_EXCEPTION& fatal : FATAL_EXCEPTIONS) {
    if (fatal.Code == code) text = fatal.Text;
  }
  line.Append(text);
  line.Append(" (exception ");
  line.AppendHex(code);
  line.Append(")");
  Say(line);
  TerminateProcess(GetCurrentProcess(), code);
  std::abort();
}

// A stack overflow is handled first, before the frame handlers of the search for a handler,
// which need more stack than is left (Wine then ends the program without a word).
LONG CALLBACK OnStackOverflow(EXCEPTION_POINTERS* exception) {
  const DWORD code = exception->ExceptionRecord->ExceptionCode;
  if (code == EXCEPTION_STACK_OVERFLOW) EndWithException(code);
  return EXCEPTION_CONTINUE_SEARCH;
}

// Any other fatal exception once nothing has handled it.
LONG CALLBACK OnUnhandledException(EXCEPTION_POINTERS* exception) {
  EndWithException(exception->ExceptionRecord->ExceptionCode);
}

[[noreturn]] void OnTerminate() {
  std::string what = "an error no handler caught";
  if (const std::exception_ptr error = std::current_exception()) {
    try {
      std::rethrow_exception(error);
    } catch (...) {
      std::string description = WINAPI::FORMS::DescribeCurrentError();
      while (!description.empty() && description.back() == '\n') description.pop_back();
      for (char& c : description) c = c == '\n' ? ' ' : c;
      what += ": " + description;
    }
  }
  LINE line;
  line.Append(Program);
  line.Append(": ");
  line.Append(what.c_str());
  Say(line);
  TerminateProcess(GetCurrentProcess(), 3);
  std::abort();
}

}  // namespace

void ReportFailures(const char* program) {
  Program = program;
  ULONG guarantee = STACK_GUARANTEE;
  SetThreadStackGuarantee(&guarantee);
  AddVectoredExceptionHandler(1, OnStackOverflow);
  SetUnhandledExceptionFilter(OnUnhandledException);
  std::set_terminate(OnTerminate);
}
#else
void ReportFailures(const char*) {}
#endif

}  // namespace app
