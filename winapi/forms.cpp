// The registry, the handler maps, form and control creation and the window procedure.
#include <winapi/forms.h>
#include <winapi/forms_state.h>
#include <winapi/strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <memory>
#include <string>
#include <typeinfo>

namespace WINAPI::FORMS {

TFORMS_STATE Module;

const TFORMS_STATE& State = Module;

namespace {

constexpr UINT FORM_CLASS_STYLE = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC;

// The first form's set-up: font, class name, instance and the class itself. The class is a
// Unicode one (W calls, DefWindowProcW): Windows keeps an ANSI window's texts in the system's
// code page, which turns the Russian captions into question marks on most systems.
void RegisterFormClass(std::string_view caption) {
  if (!Module.FormFont)
    Module.FormFont = STRINGS::MakeFont("Lucida Console", 13, false, false, false);
  Module.ClassName = STRINGS::ToWide(caption);
  Module.Instance = GetModuleHandleA(nullptr);
  WNDCLASSW windowClass{};
  windowClass.style = FORM_CLASS_STYLE;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = Module.Instance;
  windowClass.hIcon = LoadIconA(Module.Instance, "MAINICON");
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(UINT_PTR(COLOR_BTNFACE + 1));
  windowClass.lpszClassName = Module.ClassName.Text;
  if (RegisterClassW(&windowClass) == 0) throw CANNOT_REGISTER_CLASS();
}

void RegisterBuiltInHandlers() {
  SetHandler(nullptr, WM_DESTROY, OnDestroy);
  SetHandler(nullptr, WM_CLOSE, OnClose);
  SetHandler(nullptr, WM_COMMAND, OnCommand);
  SetHandler(nullptr, WM_ACTIVATE, OnActivate);
  SetHandler(nullptr, WM_GETMINMAXINFO, OnGetMinMaxInfo);
}

// Records never leave the table, so a slot that holds a window is never handed out again: once
// all 65536 are taken, creation fails instead of overwriting a record in use.
void CheckFreeSlot() {
  if (Module.Windows[Module.NextIndex].Wnd != nullptr) throw CANNOT_CREATE_WINDOW();
}

void Record(HWND window) {
  const WORD i = Module.NextIndex;
  Module.Windows[i] = TWINDOW_INFO{window, i, nullptr, nullptr, nullptr, nullptr};
  Module.WindowMap.Insert(window, &Module.Windows[i]);
}

// ---- Error descriptions

struct FREE_DELETER {
  void operator()(char* text) const { std::free(text); }
};

std::string Demangled(const std::type_info* type) {
  if (!type) return "unknown exception";
  int status = 0;
  std::unique_ptr<char, FREE_DELETER> name(
      abi::__cxa_demangle(type->name(), nullptr, nullptr, &status));
  return status == 0 && name ? std::string(name.get()) : std::string(type->name());
}

// Shows the exception being handled in the "ERROR" box; if that fails too (no form in front,
// no memory), the description goes to standard error. Never throws.
void ReportCurrentError() noexcept {
  std::string description;
  try {
    description = DescribeCurrentError();
    ShowError(description);
  } catch (...) {
    std::fputs(description.empty() ? "Exception name: unknown" : description.c_str(), stderr);
    std::fputc('\n', stderr);
  }
}

LRESULT Dispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  THANDLER_VALUES values{window, message, wParam, lParam, 0, true};
  // Handlers are copied out of the map before the call: a handler may register others.
  const THANDLER* own = Module.Handlers.Find({window, message});
  const bool found1 = own != nullptr;
  bool default1 = false;
  if (found1) {
    THANDLER handler = *own;
    handler(values);
    default1 = values.CallDefault;
  }
  const THANDLER* every = Module.Handlers.Find({nullptr, values.Msg});
  const bool found2 = every != nullptr;
  bool default2 = false;
  if (found2) {
    THANDLER handler = *every;
    values.CallDefault = true;
    handler(values);
    default2 = values.CallDefault;
  }
  if (default1 || default2)
    return DefWindowProcW(values.Wnd, values.Msg, values.WParam, values.LParam);
  if (found1 || found2) return values.Result;
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

std::string DescribeCurrentError() {
  try {
    throw;
  } catch (const NAMED_ERROR& error) {
    return "Exception name: " + std::string(error.Name());
  } catch (const std::exception& error) {
    std::string text = "Exception name: " + Demangled(&typeid(error));
    if (*error.what() != '\0') text += "\nMessage: " + std::string(error.what());
    return text;
  } catch (...) {
    return "Exception name: " + Demangled(abi::__cxa_current_exception_type());
  }
}

void SetHandler(HWND window, UINT message, THANDLER handler) {
  Module.Handlers.Insert({window, message}, handler ? handler : IgnoreMessage);
}

THANDLER GetHandler(HWND window, UINT message) {
  return Module.Handlers.Lookup({window, message});
}

void IgnoreMessage(THANDLER_VALUES& values) { values.CallDefault = false; }

void OnDestroy(THANDLER_VALUES& values) {
  PostQuitMessage(0);
  values.CallDefault = false;
}

void OnGetMinMaxInfo(THANDLER_VALUES& values) {
  auto* info = reinterpret_cast<MINMAXINFO*>(values.LParam);
  const THANDLER* sizing = Module.Handlers.Find({values.Wnd, WM_SIZING});
  RECT window{}, client{};
  // A minimised window has no client area, and a rule reading the frame off it would take the
  // icon's rectangle for the frame.
  if (!info || !sizing || !GetWindowRect(values.Wnd, &window) ||
      !GetClientRect(values.Wnd, &client) || (client.right <= 0 && client.bottom <= 0)) {
    return;
  }
  RECT probe{window.left, window.top, window.left, window.top};
  THANDLER_VALUES asked{values.Wnd, WM_SIZING, WMSZ_BOTTOMRIGHT, reinterpret_cast<LPARAM>(&probe),
                        0, false};
  const THANDLER handler = *sizing;
  handler(asked);
  info->ptMinTrackSize.x = std::max(info->ptMinTrackSize.x, probe.right - probe.left);
  info->ptMinTrackSize.y = std::max(info->ptMinTrackSize.y, probe.bottom - probe.top);
  values.Result = 0;
  values.CallDefault = false;
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  try {
    if (Module.BlockCount != 0) return DefWindowProcW(window, message, wParam, lParam);
    return Dispatch(window, message, wParam, lParam);
  } catch (...) {
    ReportCurrentError();
  }
  return 0;
}

THANDLER_BLOCK::THANDLER_BLOCK() { ++Module.BlockCount; }
THANDLER_BLOCK::~THANDLER_BLOCK() { --Module.BlockCount; }

HWND CreateForm(std::string_view caption, DWORD style, HWND parent) {
  const int cx = GetSystemMetrics(SM_CXSCREEN);
  const int cy = GetSystemMetrics(SM_CYSCREEN);
  CheckFreeSlot();
  if (Module.FirstForm) RegisterFormClass(caption);
  HWND form = CreateWindowExW(0, Module.ClassName.Text, STRINGS::ToWide(caption).Text, style,
                              cx / 4, cy / 4, cx / 2, cy / 2, parent, nullptr, Module.Instance,
                              nullptr);
  if (!form) throw CANNOT_CREATE_WINDOW();
  SendMessageA(form, WM_SETFONT, reinterpret_cast<WPARAM>(Module.FormFont), 0);
  Record(form);
  if (Module.FirstForm) {
    RegisterBuiltInHandlers();
    Module.FirstForm = false;
  }
  ++Module.NextIndex;
  return form;
}

HWND CreateControl(std::string_view className, std::string_view text, DWORD style,
                   DWORD exStyle, HWND parent, TBOUNDS bounds, THANDLER command) {
  CheckFreeSlot();
  HWND control = CreateWindowExW(exStyle, STRINGS::ToWide(className).Text,
                                 STRINGS::ToWide(text).Text, style, bounds.X, bounds.Y,
                                 bounds.Width, bounds.Height, parent,
                                 reinterpret_cast<HMENU>(UINT_PTR(Module.NextIndex)),
                                 Module.Instance, nullptr);
  if (!control) throw CANNOT_CREATE_WINDOW();
  SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(Module.FormFont), 0);
  Module.Commands[Module.NextIndex] = command;
  Record(control);
  ++Module.NextIndex;
  return control;
}

void ShowError(std::string_view text) {
  if (!Module.Front) throw NO_MAIN_FORM();
  MessageBoxW(Module.Front->Wnd, STRINGS::ToWide(text).Text, STRINGS::ToWide("ERROR").Text,
              MB_ICONHAND);
}

}  // namespace WINAPI::FORMS
