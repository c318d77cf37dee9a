// What the system reads from the application manifest of each program named: the systems it
// supports and its DPI settings, through an activation context made from the program's
// RT_MANIFEST 1, as the loader makes it when the program starts.
// Usage: manifest_probe PROGRAM.exe...
#include <platform/win32.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const wchar_t* SETTINGS_2005 = L"http://schemas.microsoft.com/SMI/2005/WindowsSettings";
constexpr const wchar_t* SETTINGS_2017 = L"http://schemas.microsoft.com/SMI/2017/WindowsSettings";

struct SETTING {
  const wchar_t* Namespace;
  const wchar_t* Name;
};

constexpr SETTING SETTINGS[] = {{SETTINGS_2005, L"dpiAware"}, {SETTINGS_2017, L"gdiScaling"}};

// The compatibility elements come in two layouts: Windows 7's GUID and type (20 bytes each,
// after a 4-byte count), and the later one with MaxVersionTested, 8-byte aligned, which Windows 10
// and Wine return. The size written tells which.
struct OLD_ELEMENT {
  GUID Id;
  DWORD Type;
};

struct NEW_ELEMENT {
  GUID Id;
  DWORD Type;
  ULONGLONG MaxVersionTested;
};

template <typename ELEMENT>
void PrintSystems(const unsigned char* elements, DWORD count) {
  for (DWORD i = 0; i < count; ++i) {
    ELEMENT element;
    std::memcpy(&element, elements + i * sizeof(ELEMENT), sizeof element);
    if (element.Type != ACTCTX_COMPATIBILITY_ELEMENT_TYPE_OS) continue;
    const GUID& id = element.Id;
    std::printf("supportedOS {%08lx-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}\n",
                static_cast<unsigned long>(id.Data1), id.Data2, id.Data3, id.Data4[0],
                id.Data4[1], id.Data4[2], id.Data4[3], id.Data4[4], id.Data4[5], id.Data4[6],
                id.Data4[7]);
  }
}

void PrintSupportedSystems(HANDLE context) {
  std::vector<unsigned char> buffer(4096);
  SIZE_T needed = 0;
  if (!QueryActCtxW(0, context, nullptr, CompatibilityInformationInActivationContext,
                    buffer.data(), buffer.size(), &needed)) {
    std::printf("no compatibility information (error %lu)\n", GetLastError());
    return;
  }
  DWORD count = 0;
  std::memcpy(&count, buffer.data(), sizeof count);
  if (needed == sizeof(DWORD) + count * sizeof(OLD_ELEMENT)) {
    PrintSystems<OLD_ELEMENT>(buffer.data() + sizeof(DWORD), count);
  } else {
    PrintSystems<NEW_ELEMENT>(buffer.data() + alignof(NEW_ELEMENT), count);
  }
}

void PrintSettings(HANDLE context) {
  for (const SETTING& setting : SETTINGS) {
    wchar_t value[64] = L"";
    SIZE_T written = 0;
    const bool found = QueryActCtxSettingsW(0, context, setting.Namespace, setting.Name, value,
                                            64, &written);
    std::printf("%ls %ls\n", setting.Name, found ? value : L"(none)");
  }
}

}  // namespace

int main(int argc, char** argv) {
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    const std::wstring path(argv[i], argv[i] + std::char_traits<char>::length(argv[i]));
    ACTCTXW request{};
    request.cbSize = sizeof request;
    request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    request.lpSource = path.c_str();
    request.lpResourceName = MAKEINTRESOURCEW(1);
    const HANDLE context = CreateActCtxW(&request);
    if (context == INVALID_HANDLE_VALUE) {
      std::printf("%s: no manifest (error %lu)\n", argv[i], GetLastError());
      status = 1;
      continue;
    }
    PrintSupportedSystems(context);
    PrintSettings(context);
    ReleaseActCtx(context);
  }
  return status;
}
