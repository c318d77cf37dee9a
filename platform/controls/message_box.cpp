// MessageBoxW: a modal top-level window of its own class, owned by the caller's top-level
// window and centred over it, with an icon, the text and one OK button. It runs its own message
// loop (no accelerators of the program apply), so other windows keep being painted.
// Enter, Escape, Space and the close box answer IDOK.
// FIXME: only the OK button; the other button types (MB_OKCANCEL, MB_YESNO, ...) show OK too.
#include <platform/controls/edit_text.h>
#include <platform/controls/look.h>
#include <platform/controls/window_state.h>
#include <platform/driver.h>
#include <platform/never_destroyed.h>
#include <platform/user/user.h>

#include <algorithm>
#include <string>
#include <vector>

namespace PLATFORM::CONTROLS {
namespace {

constexpr int MARGIN = 12;
constexpr int ICON_SIZE = 32;
constexpr int MIN_BUTTON_WIDTH = 75;
constexpr int WRAP_CHARS = 60;

struct BOX {
  std::vector<std::u16string> Lines;
  UINT Icon = 0;
  HWND Button = nullptr;
  int LineHeight = 16;
  int TextLeft = MARGIN;
  int TextTop = MARGIN;
  int Answer = 0;
  BACK_BUFFER Buffer;
};

STATE_TABLE<BOX>& Boxes() {
  static NEVER_DESTROYED<STATE_TABLE<BOX>> table;
  return *table;
}

int Width(HDC dc, std::u16string_view text) { return MeasureText(dc, text).cx; }

std::u16string TrimmedRight(const std::u16string& text) {
  std::size_t end = text.find_last_not_of(u' ');
  return end == std::u16string::npos ? std::u16string() : text.substr(0, end + 1);
}

// The longest prefix of `text` (at least one character) no wider than `limit`.
std::size_t FittingCut(HDC dc, std::u16string_view text, int limit) {
  std::size_t low = 1, high = text.size();
  while (low < high) {
    std::size_t middle = (low + high + 1) / 2;
    if (Width(dc, text.substr(0, middle)) <= limit)
      low = middle;
    else
      high = middle - 1;
  }
  if (low < text.size() && IsLowSurrogate(text[low])) low = low > 1 ? low - 1 : low + 1;
  return low;
}

// Breaks one paragraph into lines no wider than `limit`, at blanks where it can.
void Wrap(HDC dc, std::u16string_view paragraph, int limit, std::vector<std::u16string>& lines) {
  std::u16string line;
  std::size_t i = 0;
  while (i < paragraph.size()) {
    std::size_t wordEnd = paragraph.find(u' ', i);
    wordEnd = wordEnd == std::u16string_view::npos ? paragraph.size() : wordEnd + 1;
    std::u16string candidate = line + std::u16string(paragraph.substr(i, wordEnd - i));
    if (!line.empty() && Width(dc, TrimmedRight(candidate)) > limit) {
      lines.push_back(TrimmedRight(line));
      candidate = std::u16string(paragraph.substr(i, wordEnd - i));
    }
    line = std::move(candidate);
    i = wordEnd;
    while (line.size() > 1 && Width(dc, TrimmedRight(line)) > limit) {
      std::size_t cut = FittingCut(dc, line, limit);
      lines.push_back(line.substr(0, cut));
      line.erase(0, cut);
    }
  }
  lines.push_back(TrimmedRight(line));
}

std::vector<std::u16string> Paragraphs(std::u16string_view text) {
  std::vector<std::u16string> result(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r' || text[i] == u'\n') {
      if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      result.emplace_back();
    } else {
      result.back().push_back(text[i]);
    }
  }
  return result;
}

struct LAYOUT {
  SIZE Client{};
  RECT Button{};
};

LAYOUT Measure(BOX& box, std::u16string_view text) {
  HDC dc = box.Buffer.Dc();
  SELECTION font(dc, DefaultFont());
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  box.LineHeight = std::max<int>(1, metrics.tmHeight + metrics.tmExternalLeading);
  int limit = std::min(GetSystemMetrics(SM_CXSCREEN) / 2,
                       WRAP_CHARS * std::max<int>(1, metrics.tmAveCharWidth));
  limit = std::max(limit, 200);
  for (const std::u16string& paragraph : Paragraphs(text)) Wrap(dc, paragraph, limit, box.Lines);
  int textWidth = 0;
  for (const std::u16string& line : box.Lines) textWidth = std::max(textWidth, Width(dc, line));
  int textHeight = int(box.Lines.size()) * box.LineHeight;
  bool icon = (box.Icon & MB_ICONMASK) != 0;
  box.TextLeft = MARGIN + (icon ? ICON_SIZE + MARGIN : 0);
  int top = std::max(textHeight, icon ? ICON_SIZE : 0);
  box.TextTop = MARGIN + (top - textHeight) / 2;
  int buttonWidth = std::max(MIN_BUTTON_WIDTH, Width(dc, u"OK") + 2 * MARGIN);
  int buttonHeight = box.LineHeight + 10;
  LAYOUT layout;
  layout.Client.cx = std::max(box.TextLeft + textWidth, buttonWidth) + MARGIN;
  layout.Client.cx = std::max<LONG>(layout.Client.cx, 2 * MARGIN + buttonWidth + 2 * MARGIN);
  layout.Client.cy = MARGIN + top + MARGIN + buttonHeight + MARGIN;
  int buttonLeft = (layout.Client.cx - buttonWidth) / 2, buttonTop = MARGIN + top + MARGIN;
  layout.Button = {buttonLeft, buttonTop, buttonLeft + buttonWidth, buttonTop + buttonHeight};
  return layout;
}

// Places the box so that its client area has the given size, centred over `over` (the screen
// when null) and kept on the screen.
void Place(HWND box, SIZE client, HWND over) {
  RECT window{}, inner{};
  GetWindowRect(box, &window);
  GetClientRect(box, &inner);
  int width = client.cx + (window.right - window.left) - inner.right;
  int height = client.cy + (window.bottom - window.top) - inner.bottom;
  int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
  RECT area{0, 0, screenWidth, screenHeight};
  if (over) GetWindowRect(over, &area);
  int x = (area.left + area.right - width) / 2, y = (area.top + area.bottom - height) / 2;
  x = std::clamp(x, 0, std::max(0, screenWidth - width));
  y = std::clamp(y, 0, std::max(0, screenHeight - height));
  MoveWindow(box, x, y, width, height, FALSE);
}

void DrawDisc(HDC dc, const RECT& r, COLORREF fill, COLORREF outline) {
  GDI_OBJECT brush(CreateSolidBrush(fill)), pen(CreatePen(PS_SOLID, 1, outline));
  SELECTION selectedBrush(dc, brush.Get()), selectedPen(dc, pen.Get());
  Ellipse(dc, r.left, r.top, r.right, r.bottom);
}

// Three strokes wide at 32 pixels, as wide for its size at any other.
void DrawCross(HDC dc, const RECT& r) {
  GDI_OBJECT pen(CreatePen(PS_SOLID, 1, RGB(255, 255, 255)));
  SELECTION selected(dc, pen.Get());
  const int size = int(r.right - r.left), inset = size * 9 / 32;
  const int strokes = std::max(3, size * 3 / 32), first = -(strokes / 2);
  int left = r.left + inset, top = r.top + inset, right = r.right - inset,
      bottom = r.bottom - inset;
  for (int d = first; d < first + strokes; ++d) {
    MoveToEx(dc, left + d, top, nullptr);
    LineTo(dc, right + d, bottom);
    MoveToEx(dc, right - 1 + d, top, nullptr);
    LineTo(dc, left - 1 + d, bottom);
  }
}

void DrawTriangle(HDC dc, const RECT& r) {
  int height = r.bottom - r.top - 2, middle = (r.left + r.right) / 2;
  for (int row = 0; row < height; ++row) {
    int half = row / 2 + 1;
    FillSolid(dc, {middle - half, r.top + 1 + row, middle + half, r.top + 2 + row}, RGB(0, 0, 0));
    if (half > 1) {
      FillSolid(dc, {middle - half + 1, r.top + 1 + row, middle + half - 1, r.top + 2 + row},
                RGB(255, 220, 0));
    }
  }
}

// In the system font (16 pixels, bold, at 32), grown with the icon.
void DrawGlyph(HDC dc, const RECT& r, const char16_t* glyph, COLORREF colour) {
  const int size = int(r.right - r.left);
  GDI_OBJECT font(CreateFontW(16 * size / ICON_SIZE, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET,
                              0, 0, 0, 0, u"DejaVu Sans"));
  SELECTION selected(dc, font.Get());
  SetTextColor(dc, colour);
  SetBkMode(dc, TRANSPARENT);
  SIZE extent = MeasureText(dc, glyph);
  TextOutW(dc, (r.left + r.right - extent.cx) / 2,
           (r.top + r.bottom - extent.cy) / 2 + 2 * size / ICON_SIZE, glyph, 1);
}

void DrawIcon(HDC dc, UINT icon, const RECT& r) {
  switch (icon & MB_ICONMASK) {
    case MB_ICONHAND:
      DrawDisc(dc, r, RGB(220, 0, 0), RGB(128, 0, 0));
      DrawCross(dc, r);
      break;
    case MB_ICONEXCLAMATION:
      DrawTriangle(dc, r);
      DrawGlyph(dc, r, u"!", RGB(0, 0, 0));
      break;
    case MB_ICONQUESTION:
    case MB_ICONASTERISK:
      DrawDisc(dc, r, RGB(0, 80, 200), RGB(0, 40, 120));
      DrawGlyph(dc, r, (icon & MB_ICONMASK) == MB_ICONQUESTION ? u"?" : u"i", RGB(255, 255, 255));
      break;
    default: break;
  }
}

// On a scaled desktop the icon is drawn again at the desktop's own resolution, and the display
// shows that in place of its scaled pixels: a disc of 32 pixels shown three times larger would
// be a staircase of blocks.
void ShowIconAtDesktopScale(HWND window, UINT icon) {
  const int quarters = Driver().ScaleQuarters();
  if (quarters <= 4 || !(icon & MB_ICONMASK)) return;
  const int size = (ICON_SIZE * quarters + 3) / 4;
  BACK_BUFFER picture;
  HDC dc = picture.Prepare(size, size);
  if (!dc || !picture.Pixels()) return;
  const RECT whole{0, 0, size, size};
  FillSystem(dc, whole, COLOR_BTNFACE);
  DrawIcon(dc, icon, whole);
  const std::uint32_t* pixels = picture.Pixels();
  std::vector<std::uint32_t> copy;
  copy.reserve(std::size_t(size) * std::size_t(size));
  for (int y = 0; y < size; ++y) {
    const std::uint32_t* row = pixels + std::ptrdiff_t(y) * picture.Width();
    for (int x = 0; x < size; ++x) copy.push_back(row[x] & 0x00FFFFFFu);
  }
  Driver().SetWindowDetail(window, {MARGIN, MARGIN, MARGIN + ICON_SIZE, MARGIN + ICON_SIZE},
                           std::move(copy), size, size);
}

void PaintBox(HWND window, BOX& box) {
  PAINT_SCOPE paint(window);
  RECT client{};
  GetClientRect(window, &client);
  HDC dc = box.Buffer.Prepare(client.right, client.bottom);
  if (!paint.Dc() || !dc) return;
  FillSystem(dc, client, COLOR_BTNFACE);
  DrawIcon(dc, box.Icon, {MARGIN, MARGIN, MARGIN + ICON_SIZE, MARGIN + ICON_SIZE});
  SELECTION font(dc, DefaultFont());
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  SetBkMode(dc, TRANSPARENT);
  for (std::size_t i = 0; i < box.Lines.size(); ++i) {
    const std::u16string& line = box.Lines[i];
    int y = box.TextTop + int(i) * box.LineHeight;
    if (!line.empty()) TextOutW(dc, box.TextLeft, y, line.data(), int(line.size()));
  }
  BitBlt(paint.Dc(), 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
}

bool IsBoxKey(HWND box, const MSG& message) {
  if (message.message != WM_KEYDOWN) return false;
  if (message.hwnd != box && GetParent(message.hwnd) != box) return false;
  return message.wParam == VK_RETURN || message.wParam == VK_ESCAPE;
}

// While it lives: the box is on the screen, known to the display, and its owner is disabled.
// Ending it (also by an exception out of a window procedure) undoes all three, the owner first
// so that the activation can go back to it.
class OPEN_BOX {
 public:
  OPEN_BOX(HWND box, HWND owner, HWND ownerTop, std::u16string_view text,
           std::u16string_view caption)
      : Box_(box), Owner_(ownerTop && IsWindowEnabled(ownerTop) ? ownerTop : nullptr) {
    if (Owner_) EnableWindow(Owner_, FALSE);
    ShowWindow(Box_, SW_SHOWNORMAL);
    USER::MessageBoxOpened(Box_, owner, text, caption);
  }
  OPEN_BOX(const OPEN_BOX&) = delete;
  OPEN_BOX& operator=(const OPEN_BOX&) = delete;
  ~OPEN_BOX() {
    USER::MessageBoxClosed(Box_);
    if (Owner_) EnableWindow(Owner_, TRUE);
    if (IsWindow(Box_)) DestroyWindow(Box_);
  }

 private:
  HWND Box_;
  HWND Owner_;
};

// Runs the box's own loop until it is answered or destroyed. Returns false when WM_QUIT came,
// with its exit code in *exitCode.
bool RunLoop(HWND window, const BOX& box, int* exitCode) {
  MSG message{};
  while (box.Answer == 0 && IsWindow(window)) {
    BOOL got = GetMessageA(&message, nullptr, 0, 0);
    if (got == 0) {
      *exitCode = int(message.wParam);
      return false;
    }
    if (got < 0) return true;
    if (IsBoxKey(window, message)) return true;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return true;
}

int ShowBox(HWND owner, std::u16string_view text, std::u16string_view caption, UINT type) {
  HWND ownerTop = IsWindow(owner) ? GetTopLevelWindow(owner) : nullptr;
  auto box = std::make_shared<BOX>();
  box->Icon = type & MB_ICONMASK;
  LAYOUT layout = Measure(*box, text);
  std::u16string title(caption);
  HWND window = CreateWindowExW(WS_EX_DLGMODALFRAME, MESSAGE_BOX_CLASS, title.c_str(),
                                WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, layout.Client.cx,
                                layout.Client.cy, ownerTop, nullptr, nullptr, nullptr);
  if (!window) return 0;
  Boxes().Add(window, box);
  Place(window, layout.Client, ownerTop);
  const RECT& b = layout.Button;
  box->Button = CreateWindowExW(0, u"button", u"OK", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON,
                                b.left, b.top, b.right - b.left, b.bottom - b.top, window,
                                reinterpret_cast<HMENU>(UINT_PTR(IDOK)), nullptr, nullptr);
  SendMessageW(box->Button, WM_SETFONT, reinterpret_cast<WPARAM>(DefaultFont()), 0);
  int exitCode = 0;
  bool quit = false;
  {
    OPEN_BOX open(window, owner, ownerTop, text, title);
    ShowIconAtDesktopScale(window, box->Icon);  // the box has its native window now
    SetFocus(box->Button);
    quit = !RunLoop(window, *box, &exitCode);
  }
  if (quit) PostQuitMessage(exitCode);
  return IDOK;
}

}  // namespace

LRESULT MessageBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<BOX> box = Boxes().Find(window);
  if (!box) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case WM_PAINT: PaintBox(window, *box); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_SETFOCUS:
      if (IsWindow(box->Button)) SetFocus(box->Button);
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) box->Answer = IDOK;
      return 0;
    case WM_CLOSE: box->Answer = IDOK; return 0;
    case WM_NCDESTROY: Boxes().Remove(window); break;
    default: break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace PLATFORM::CONTROLS

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  return PLATFORM::CONTROLS::ShowBox(owner, text ? text : u"", caption ? caption : u"Ошибка", type);
}
