// Popup menus: CreatePopupMenu, AppendMenuW, DestroyMenu and TrackPopupMenu. A tracked menu is
// a frameless top-level popup window of the menu class, owned by the caller's top-level window
// and shown without taking the activation; it holds the mouse capture and reads the keyboard in
// its own message loop, as the system's menus do.
#include <platform/rect.h>
#include <platform/user/window_manager.h>

#include <algorithm>

namespace PLATFORM::USER {
namespace {

constexpr const char16_t* MENU_CLASS = u"#32768";
constexpr int BORDER = 3;  // the raised frame and one pixel of face inside it
constexpr int TEXT_LEFT = 20;  // room for a check mark, as the system leaves it
constexpr int TEXT_RIGHT = 24;
constexpr int ITEM_PADDING = 3;  // above and below the text
constexpr int SEPARATOR_HEIGHT = 9;

std::vector<std::unique_ptr<MENU>>& Menus() { return Registry().Menus; }

// One TrackPopupMenu call: a copy of the items (the caller may destroy the menu meanwhile),
// their rectangles in the menu window's client coordinates, the highlighted item and the end.
struct TRACKING {
  HMENU Handle = nullptr;
  std::vector<MENU_ITEM> Items;
  std::vector<RECT> Rects;
  SIZE Size{};
  HFONT Font = nullptr;
  int Ascent = 0;
  int Hot = -1;
  bool RightButton = false;
  bool Done = false;
  UINT_PTR Chosen = 0;
};

bool Separator(const MENU_ITEM& item) { return (item.Flags & MF_SEPARATOR) != 0; }
bool Selectable(const MENU_ITEM& item) {
  return !Separator(item) && (item.Flags & (MF_GRAYED | MF_DISABLED)) == 0;
}

// The text without its "&" marks and the index of the underlined character (-1: none).
std::pair<std::u16string, int> Mnemonic(std::u16string_view text) {
  std::u16string shown;
  int underlined = -1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'&' && i + 1 < text.size()) {
      ++i;
      if (text[i] != u'&' && underlined < 0) underlined = int(shown.size());
    }
    shown.push_back(text[i]);
  }
  return {shown, underlined};
}

// Lower case for the mnemonic match: Latin and Cyrillic letters.
char16_t Lower(char16_t c) {
  if (c >= u'A' && c <= u'Z') return char16_t(c + 32);
  if (c >= 0x0410 && c <= 0x042F) return char16_t(c + 32);
  if (c >= 0x0400 && c <= 0x040F) return char16_t(c + 80);
  return c;
}

char16_t MnemonicOf(const MENU_ITEM& item) {
  auto [shown, underlined] = Mnemonic(item.Text);
  return underlined < 0 ? 0 : Lower(shown[std::size_t(underlined)]);
}

SIZE TextSize(HDC dc, std::u16string_view text) {
  SIZE size{0, 0};
  if (!text.empty()) GetTextExtentPoint32W(dc, text.data(), int(text.size()), &size);
  return size;
}

void Layout(TRACKING& menu) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ previous = SelectObject(dc, menu.Font);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  menu.Ascent = metrics.tmAscent;
  int itemHeight = metrics.tmHeight + 2 * ITEM_PADDING;
  int widest = 0;
  for (const MENU_ITEM& item : menu.Items) {
    if (Separator(item)) continue;
    widest = std::max<int>(widest, TextSize(dc, Mnemonic(item.Text).first).cx);
  }
  SelectObject(dc, previous);
  DeleteDC(dc);
  int width = BORDER + TEXT_LEFT + widest + TEXT_RIGHT + BORDER, y = BORDER;
  for (const MENU_ITEM& item : menu.Items) {
    int height = Separator(item) ? SEPARATOR_HEIGHT : itemHeight;
    menu.Rects.push_back({BORDER, y, width - BORDER, y + height});
    y += height;
  }
  menu.Size = {width, y + BORDER};
}

int ItemAt(const TRACKING& menu, POINT point) {
  for (std::size_t i = 0; i < menu.Items.size(); ++i) {
    if (!Separator(menu.Items[i]) && Contains(menu.Rects[i], point)) return int(i);
  }
  return -1;
}

void Fill(HDC dc, RECT rect, int colour) { FillRect(dc, &rect, GetSysColorBrush(colour)); }

void DrawFrame(HDC dc, SIZE size) {
  const int w = size.cx, h = size.cy;
  const struct {
    RECT Rect;
    int Colour;
  } edges[] = {
      {{0, 0, w - 1, 1}, COLOR_3DLIGHT},          {{0, 1, 1, h - 1}, COLOR_3DLIGHT},
      {{1, 1, w - 2, 2}, COLOR_BTNHIGHLIGHT},     {{1, 2, 2, h - 2}, COLOR_BTNHIGHLIGHT},
      {{0, h - 1, w, h}, COLOR_3DDKSHADOW},       {{w - 1, 0, w, h - 1}, COLOR_3DDKSHADOW},
      {{1, h - 2, w - 1, h - 1}, COLOR_BTNSHADOW}, {{w - 2, 1, w - 1, h - 2}, COLOR_BTNSHADOW},
  };
  for (const auto& edge : edges) Fill(dc, edge.Rect, edge.Colour);
}

void DrawText(HDC dc, const MENU_ITEM& item, int x, int y, int ascent, int colour) {
  auto [shown, underlined] = Mnemonic(item.Text);
  SetTextColor(dc, GetSysColor(colour));
  if (!shown.empty()) TextOutW(dc, x, y, shown.data(), int(shown.size()));
  if (underlined < 0) return;
  std::u16string_view all(shown);
  int left = x + TextSize(dc, all.substr(0, std::size_t(underlined))).cx;
  int width = TextSize(dc, all.substr(std::size_t(underlined), 1)).cx;
  Fill(dc, {left, y + ascent + 1, left + width, y + ascent + 2}, colour);
}

void DrawItem(HDC dc, const TRACKING& menu, int index) {
  const MENU_ITEM& item = menu.Items[std::size_t(index)];
  const RECT& r = menu.Rects[std::size_t(index)];
  if (Separator(item)) {
    int middle = (r.top + r.bottom) / 2 - 1;
    Fill(dc, {r.left + 1, middle, r.right - 1, middle + 1}, COLOR_BTNSHADOW);
    Fill(dc, {r.left + 1, middle + 1, r.right - 1, middle + 2}, COLOR_BTNHIGHLIGHT);
    return;
  }
  bool hot = index == menu.Hot, enabled = Selectable(item);
  if (hot) Fill(dc, r, COLOR_HIGHLIGHT);
  int x = r.left + TEXT_LEFT, y = r.top + ITEM_PADDING;
  if (enabled) {
    DrawText(dc, item, x, y, menu.Ascent, hot ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT);
  } else if (hot) {
    DrawText(dc, item, x, y, menu.Ascent, COLOR_GRAYTEXT);
  } else {  // engraved, as the classic look greys a menu item
    DrawText(dc, item, x + 1, y + 1, menu.Ascent, COLOR_BTNHIGHLIGHT);
    DrawText(dc, item, x, y, menu.Ascent, COLOR_BTNSHADOW);
  }
}

void Paint(HWND window, const TRACKING& menu) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  if (!dc) return;
  Fill(dc, {0, 0, menu.Size.cx, menu.Size.cy}, COLOR_BTNFACE);
  DrawFrame(dc, menu.Size);
  HGDIOBJ previous = SelectObject(dc, menu.Font);
  SetBkMode(dc, TRANSPARENT);
  for (std::size_t i = 0; i < menu.Items.size(); ++i) DrawItem(dc, menu, int(i));
  SelectObject(dc, previous);
  EndPaint(window, &paint);
}

TRACKING* TrackingOf(HWND window) {
  return reinterpret_cast<TRACKING*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

void SetHot(HWND window, TRACKING& menu, int hot) {
  if (menu.Hot == hot) return;
  menu.Hot = hot;
  InvalidateRect(window, nullptr, FALSE);
}

void Choose(TRACKING& menu, int index) {
  menu.Done = true;
  menu.Chosen = index >= 0 ? menu.Items[std::size_t(index)].Id : 0;
}

// The next item after `from` in the direction `step`, going round, separators passed over;
// greyed items are stopped at, as the system's menus do, though they cannot be chosen. -1 when
// there is none.
int NextItem(const TRACKING& menu, int from, int step) {
  const int count = int(menu.Items.size());
  int at = from;
  for (int tried = 0; tried < count; ++tried) {
    at = at < 0 ? (step > 0 ? 0 : count - 1) : (at + step + count) % count;
    if (!Separator(menu.Items[std::size_t(at)])) return at;
  }
  return -1;
}

void OnKey(HWND window, TRACKING& menu, UINT key) {
  switch (key) {
    case VK_UP: return SetHot(window, menu, NextItem(menu, menu.Hot, -1));
    case VK_DOWN: return SetHot(window, menu, NextItem(menu, menu.Hot, 1));
    case VK_HOME: return SetHot(window, menu, NextItem(menu, -1, 1));
    case VK_END: return SetHot(window, menu, NextItem(menu, -1, -1));
    case VK_RETURN:  // on a greyed item nothing happens
      if (menu.Hot < 0) return Choose(menu, -1);
      if (Selectable(menu.Items[std::size_t(menu.Hot)])) return Choose(menu, menu.Hot);
      return;
    case VK_ESCAPE:
    case VK_MENU:
    case VK_F10: return Choose(menu, -1);
    default: return;
  }
}

// The underlined letter: the one item that has it is chosen; among several the highlight moves
// to the next one.
void OnCharacter(HWND window, TRACKING& menu, char16_t c) {
  char16_t wanted = Lower(c);
  std::vector<int> matches;
  for (std::size_t i = 0; i < menu.Items.size(); ++i) {
    if (!Separator(menu.Items[i]) && MnemonicOf(menu.Items[i]) == wanted) matches.push_back(int(i));
  }
  if (matches.empty()) return;
  if (matches.size() == 1) {
    if (Selectable(menu.Items[std::size_t(matches[0])])) return Choose(menu, matches[0]);
    return SetHot(window, menu, matches[0]);
  }
  auto next = std::upper_bound(matches.begin(), matches.end(), menu.Hot);
  SetHot(window, menu, next == matches.end() ? matches.front() : *next);
}

LRESULT MenuProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  TRACKING* menu = TrackingOf(window);
  if (!menu) return DefWindowProcW(window, message, wParam, lParam);
  POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  bool inside = point.x >= 0 && point.y >= 0 && point.x < menu->Size.cx && point.y < menu->Size.cy;
  switch (message) {
    case WM_PAINT: Paint(window, *menu); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_MOUSEMOVE: SetHot(window, *menu, ItemAt(*menu, point)); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      if (!inside) Choose(*menu, -1);
      return 0;
    case WM_RBUTTONUP:
      if (!menu->RightButton) return 0;
      [[fallthrough]];
    case WM_LBUTTONUP: {
      int item = ItemAt(*menu, point);
      if (item >= 0 && Selectable(menu->Items[std::size_t(item)])) Choose(*menu, item);
      return 0;
    }
    case MN_GETHMENU: return reinterpret_cast<LRESULT>(menu->Handle);
    case WM_CAPTURECHANGED:
      if (reinterpret_cast<HWND>(lParam) != window) Choose(*menu, -1);
      return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
  }
}

bool EnsureMenuClass() {
  if (FindClass(MENU_CLASS)) return true;
  WNDCLASSW menuClass{};
  menuClass.lpfnWndProc = MenuProc;
  menuClass.lpszClassName = MENU_CLASS;
  return RegisterClassW(&menuClass) != 0;
}

// The menu's top-left corner: the alignment flags, then kept on the screen, flipped to the
// other side of the point where it would leave it, as the system places popup menus.
POINT Placement(UINT flags, int x, int y, SIZE size) {
  if (flags & TPM_RIGHTALIGN) x -= size.cx;
  else if (flags & TPM_CENTERALIGN) x -= size.cx / 2;
  if (flags & TPM_BOTTOMALIGN) y -= size.cy;
  else if (flags & TPM_VCENTERALIGN) y -= size.cy / 2;
  SIZE screen = Driver().ScreenSize();
  if (x + size.cx > screen.cx) x = std::max(0, x - size.cx);
  if (y + size.cy > screen.cy) y = std::max(0, y - size.cy);
  return {std::max(0, x), std::max(0, y)};
}

bool IsKeyboardMessage(UINT message) {
  return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN ||
         message == WM_SYSKEYUP || message == WM_CHAR || message == WM_SYSCHAR;
}

// The menu's own loop: until a choice, a close, the menu window's end or a change of the
// active window (the desktop took the focus elsewhere). False when WM_QUIT came.
bool RunMenu(HWND window, TRACKING& menu, HWND active, int* exitCode) {
  MSG message{};
  while (!menu.Done && IsWindow(window) && GetActiveWindow() == active) {
    BOOL got = GetMessageA(&message, nullptr, 0, 0);
    if (got == 0) {
      *exitCode = int(message.wParam);
      return false;
    }
    if (got < 0) return true;
    if (IsKeyboardMessage(message.message)) {
      if (message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN) {
        OnKey(window, menu, UINT(message.wParam));
      } else if (message.message == WM_CHAR || message.message == WM_SYSCHAR) {
        OnCharacter(window, menu, char16_t(message.wParam));
      }
      continue;
    }
    DispatchMessageA(&message);
  }
  return true;
}

// While it lives: the menu's font and, once shown, its window holding the capture. Ending it
// (also by an exception out of a window procedure) closes the window before the tracking state
// it points to goes.
class SHOWN_MENU {
 public:
  explicit SHOWN_MENU(TRACKING& menu) : Menu_(menu) {
    menu.Font = CreateFontW(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                            u"Lucida Console");
  }
  SHOWN_MENU(const SHOWN_MENU&) = delete;
  SHOWN_MENU& operator=(const SHOWN_MENU&) = delete;
  ~SHOWN_MENU() {
    Close();
    DeleteObject(Menu_.Font);
  }

  HWND Window() const { return Window_; }
  bool Show(POINT at, HWND ownerTop) {
    Window_ = CreateWindowExW(0, MENU_CLASS, u"", WS_POPUP, at.x, at.y, Menu_.Size.cx,
                              Menu_.Size.cy, ownerTop, nullptr, nullptr, nullptr);
    if (!Window_) return false;
    SetWindowLongPtrW(Window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&Menu_));
    ShowWindow(Window_, SW_SHOWNOACTIVATE);
    SetCapture(Window_);
    return true;
  }
  void Close() {
    if (!IsWindow(Window_)) return;
    SetWindowLongPtrW(Window_, GWLP_USERDATA, 0);
    DestroyWindow(Window_);
  }

 private:
  TRACKING& Menu_;
  HWND Window_ = nullptr;
};

}  // namespace

}  // namespace PLATFORM::USER

using namespace PLATFORM;
using namespace PLATFORM::USER;

HMENU CreatePopupMenu() {
  auto menu = std::make_unique<MENU>();
  std::uint32_t number = AllocateHandle(HANDLE_KIND::MENU, menu.get());
  if (number == 0) return nullptr;
  Menus().push_back(std::move(menu));
  return ToHandle<HMENU>(number);
}

BOOL AppendMenuW(HMENU handle, UINT flags, UINT_PTR id, LPCWSTR text) {
  auto* menu = Lookup<MENU>(handle, HANDLE_KIND::MENU);
  if (!menu) return FALSE;
  bool separator = flags & MF_SEPARATOR;
  if (!separator && !text) return FALSE;
  menu->Items.push_back({flags, separator ? 0 : id, separator ? u"" : std::u16string(text)});
  return TRUE;
}

namespace {

const MENU_ITEM* ItemOf(HMENU handle, UINT position, UINT flags) {
  auto* menu = Lookup<MENU>(handle, HANDLE_KIND::MENU);
  if (!menu || !(flags & MF_BYPOSITION) || position >= menu->Items.size()) return nullptr;
  return &menu->Items[position];
}

}  // namespace

int GetMenuItemCount(HMENU handle) {
  auto* menu = Lookup<MENU>(handle, HANDLE_KIND::MENU);
  return menu ? int(menu->Items.size()) : -1;
}

UINT GetMenuItemID(HMENU handle, int position) {
  const MENU_ITEM* item = position < 0 ? nullptr : ItemOf(handle, UINT(position), MF_BYPOSITION);
  return item ? UINT(item->Id) : UINT(-1);
}

UINT GetMenuState(HMENU handle, UINT position, UINT flags) {
  const MENU_ITEM* item = ItemOf(handle, position, flags);
  return item ? item->Flags : UINT(-1);
}

int GetMenuStringW(HMENU handle, UINT position, LPWSTR buffer, int capacity, UINT flags) {
  const MENU_ITEM* item = ItemOf(handle, position, flags);
  if (!item) return 0;
  int length = int(item->Text.size());
  if (!buffer || capacity <= 0) return length;
  int count = std::min(length, capacity - 1);
  std::copy_n(item->Text.data(), count, buffer);
  buffer[count] = 0;
  return count;
}

BOOL DestroyMenu(HMENU handle) {
  auto* menu = Lookup<MENU>(handle, HANDLE_KIND::MENU);
  if (!menu) return FALSE;
  ReleaseHandle(reinterpret_cast<std::uintptr_t>(handle));
  std::erase_if(Menus(), [&](const auto& owned) { return owned.get() == menu; });
  return TRUE;
}

BOOL TrackPopupMenu(HMENU handle, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  auto* source = Lookup<MENU>(handle, HANDLE_KIND::MENU);
  if (!source || source->Items.empty() || !IsWindow(owner) || !EnsureMenuClass()) return FALSE;
  TRACKING menu;
  menu.Handle = handle;
  menu.Items = source->Items;
  menu.RightButton = flags & TPM_RIGHTBUTTON;
  SHOWN_MENU shown(menu);
  Layout(menu);
  POINT at = Placement(flags, x, y, menu.Size);
  HWND active = GetActiveWindow();
  if (!shown.Show(at, GetTopLevelWindow(owner))) return FALSE;
  int exitCode = 0;
  bool quit = !RunMenu(shown.Window(), menu, active, &exitCode);
  shown.Close();
  if (quit) PostQuitMessage(exitCode);
  if (flags & TPM_RETURNCMD) return BOOL(menu.Chosen);
  if (menu.Chosen && !(flags & TPM_NONOTIFY) && IsWindow(owner)) {
    PostMessageW(owner, WM_COMMAND, MAKEWPARAM(int(menu.Chosen), 0), 0);
  }
  return menu.Chosen != 0;
}
