// The leak report of a program whose block was never freed, as the main procedure writes it at
// exit. Usage: leak_report_probe [detached]. "detached" starts the probe again without
// standard output, as Explorer starts a program of the GUI subsystem, and waits for it.
#include <app/leak_report.h>
#include <engine/storage_pool.h>

#include <platform/win32.h>

#include <cstring>
#include <string>

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "detached") == 0) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring commandLine = L"\"" + std::wstring(path) + L"\"";
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(path, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process)) {
      return 1;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return int(status);
  }
  storage_pool::Configure();
  storage_pool::Allocate(24, 8);
  app::PrintLeakReport();
  return 0;
}
