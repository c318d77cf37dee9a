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
  SetHandler(nullptr, WM_WINDOWPOSCHANGING, OnWindowPosChanging);
  SetHandler(nullptr, WM_WINDOWPOSCHANGED, OnWindowPosChanged);
  SetHandler(nullptr, WM_REASSERT_SIZE, OnReassertSize);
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

namespace {

// The smallest window size the form's own WM_SIZING handler allows: the handler applied to the
// frame dragged by its bottom-right corner down to nothing. {0, 0} without a handler, and for a
// minimised window, which has no client area: a rule reading the frame off it would take the
// icon's rectangle for the frame.
SIZE SizingMinimum(HWND form) {
  const THANDLER* sizing = Module.Handlers.Find({form, WM_SIZING});
  RECT window{}, client{};
  if (!sizing || !GetWindowRect(form, &window) || !GetClientRect(form, &client) ||
      (client.right <= 0 && client.bottom <= 0)) {
    return {0, 0};
  }
  RECT probe{window.left, window.top, window.left, window.top};
  THANDLER_VALUES asked{form, WM_SIZING, WMSZ_BOTTOMRIGHT, reinterpret_cast<LPARAM>(&probe), 0,
                        false};
  const THANDLER handler = *sizing;
  handler(asked);
  return {probe.right - probe.left, probe.bottom - probe.top};
}

}  // namespace

void OnGetMinMaxInfo(THANDLER_VALUES& values) {
  auto* info = reinterpret_cast<MINMAXINFO*>(values.LParam);
  if (!info) return;
  const SIZE minimum = SizingMinimum(values.Wnd);
  info->ptMinTrackSize.x = std::max(info->ptMinTrackSize.x, minimum.cx);
  info->ptMinTrackSize.y = std::max(info->ptMinTrackSize.y, minimum.cy);
  values.Result = 0;
  values.CallDefault = false;
}

void OnWindowPosChanging(THANDLER_VALUES& values) {
  const auto* place = reinterpret_cast<const WINDOWPOS*>(values.LParam);
  if (!place || (place->flags & SWP_NOSIZE)) return;
  const SIZE minimum = SizingMinimum(values.Wnd);
  if (place->cx >= minimum.cx && place->cy >= minimum.cy) return;
  const bool insists = Module.Reasserted == values.Wnd && Module.Refused.cx == place->cx &&
                       Module.Refused.cy == place->cy;
  if (insists) return;
  Module.Reasserted = values.Wnd;
  Module.Refused = {place->cx, place->cy};
  Module.ReassertDue = true;
}

// Posted only once the change is over: handlers of the WM_SIZE inside it may dispatch messages,
// and a size set again in there is lost when the change ends.
void OnWindowPosChanged(THANDLER_VALUES& values) {
  values.Result = DefWindowProcW(values.Wnd, values.Msg, values.WParam, values.LParam);
  values.CallDefault = false;
  if (Module.ReassertDue && Module.Reasserted == values.Wnd) {
    Module.ReassertDue = false;
    PostMessageW(values.Wnd, WM_REASSERT_SIZE, 0, 0);
  }
}

void OnReassertSize(THANDLER_VALUES& values) {
  RECT window{};
  if (GetWindowRect(values.Wnd, &window)) {
    MoveWindow(values.Wnd, window.left, window.top, window.right - window.left,
               window.bottom - window.top, TRUE);
  }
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
