// Scripted Win32 call sequences, each printing what it observed: built against our platform
// layer (headless display) and against the real interfaces (run under Wine), so that the two
// traces can be compared line by line. Every line starts with its case's name. Glyph pixels
// are left out: the fonts differ.
#include <platform/win32.h>

#ifndef _WIN32
#include <platform/headless/headless.h>
#endif

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

std::string CaseName;

void Trace(const std::string& line) { std::printf("%s: %s\n", CaseName.c_str(), line.c_str()); }

std::string Hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%06X", unsigned(value));
  return text;
}

// ---- Pixels: a 10 x 10 bottom-up 32-bit DIB section in a memory DC.

constexpr int SIDE = 10;

struct CANVAS {
  HDC Dc = CreateCompatibleDC(nullptr);
  std::uint32_t* Bits = nullptr;
  HBITMAP Bitmap = nullptr;
  HGDIOBJ Old = nullptr;

  CANVAS() {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = SIDE;
    info.bmiHeader.biHeight = SIDE;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    Bitmap = CreateDIBSection(Dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    Bits = static_cast<std::uint32_t*>(bits);
    Old = SelectObject(Dc, Bitmap);
    RECT all{0, 0, SIDE, SIDE};
    FillRect(Dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  ~CANVAS() {
    SelectObject(Dc, Old);
    DeleteObject(Bitmap);
    DeleteDC(Dc);
  }
  CANVAS(const CANVAS&) = delete;
  CANVAS& operator=(const CANVAS&) = delete;

  // Row y of the picture (top-down), read from the memory: bottom-up rows.
  std::uint32_t At(int x, int y) const {
    return Bits[std::size_t(SIDE - 1 - y) * SIDE + std::size_t(x)] & 0xFFFFFF;
  }

  // The picture as rows of letters for the colours the cases draw with ('.' white, 'k' black,
  // 'r' red, 'g' green, 'b' blue); a row with any other colour is shown as its 0xRRGGBB values.
  void Show() const {
    static const std::map<std::uint32_t, char> letters{
        {0xFFFFFF, '.'}, {0x000000, 'k'}, {0xFF0000, 'r'}, {0x008000, 'g'}, {0x0000FF, 'b'}};
    for (int y = 0; y < SIDE; ++y) {
      std::string row, values;
      bool lettered = true;
      for (int x = 0; x < SIDE; ++x) {
        const auto found = letters.find(At(x, y));
        lettered = lettered && found != letters.end();
        if (found != letters.end()) row += found->second;
        values += " " + Hex(At(x, y));
      }
      Trace(lettered ? row : values.substr(1));
    }
  }
};

struct PEN {
  HPEN Pen;
  PEN(int style, COLORREF colour) : Pen(CreatePen(style, 1, colour)) {}
  ~PEN() { DeleteObject(Pen); }
  PEN(const PEN&) = delete;
  PEN& operator=(const PEN&) = delete;
};

struct BRUSH {
  HBRUSH Brush;
  explicit BRUSH(COLORREF colour) : Brush(CreateSolidBrush(colour)) {}
  ~BRUSH() { DeleteObject(Brush); }
  BRUSH(const BRUSH&) = delete;
  BRUSH& operator=(const BRUSH&) = delete;
};

constexpr COLORREF RED = RGB(255, 0, 0);
constexpr COLORREF BLUE = RGB(0, 0, 255);
constexpr COLORREF GREEN = RGB(0, 128, 0);

void Line(HDC dc, int x0, int y0, int x1, int y1) {
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
}

void SolidLines() {
  CANVAS c;
  PEN pen(PS_SOLID, RED);
  SelectObject(c.Dc, pen.Pen);
  Line(c.Dc, 1, 1, 8, 1);  // the end point is left out
  Line(c.Dc, 1, 3, 1, 8);
  Line(c.Dc, 3, 3, 8, 8);
  Line(c.Dc, 8, 3, 6, 9);
  SelectObject(c.Dc, GetStockObject(BLACK_PEN));
  c.Show();
}

void DottedLines(int mode) {
  CANVAS c;
  PEN pen(PS_DOT, RED);
  SelectObject(c.Dc, pen.Pen);
  SetBkMode(c.Dc, mode);
  SetBkColor(c.Dc, BLUE);
  Line(c.Dc, 0, 1, 10, 1);
  Line(c.Dc, 1, 3, 9, 3);
  Line(c.Dc, 0, 5, 0, 10);
  Line(c.Dc, 2, 5, 7, 10);
  SelectObject(c.Dc, GetStockObject(BLACK_PEN));
  c.Show();
}

// Where the dot pattern starts: lines joined by LineTo alone, a MoveToEx to the current
// point, a corner, and a line shorter than one dot.
void JoinedDottedLines() {
  CANVAS c;
  PEN pen(PS_DOT, RED);
  SelectObject(c.Dc, pen.Pen);
  SetBkColor(c.Dc, BLUE);
  MoveToEx(c.Dc, 0, 1, nullptr);
  LineTo(c.Dc, 4, 1);
  LineTo(c.Dc, 10, 1);
  MoveToEx(c.Dc, 0, 3, nullptr);
  LineTo(c.Dc, 2, 3);
  MoveToEx(c.Dc, 2, 3, nullptr);
  LineTo(c.Dc, 10, 3);
  MoveToEx(c.Dc, 0, 5, nullptr);
  LineTo(c.Dc, 5, 5);
  LineTo(c.Dc, 5, 10);
  MoveToEx(c.Dc, 7, 6, nullptr);
  LineTo(c.Dc, 8, 6);
  LineTo(c.Dc, 10, 6);
  SelectObject(c.Dc, GetStockObject(BLACK_PEN));
  c.Show();
}

void Shapes(bool nullPen, bool nullBrush) {
  CANVAS c;
  PEN pen(PS_SOLID, RED);
  BRUSH brush(GREEN);
  SelectObject(c.Dc, nullPen ? GetStockObject(NULL_PEN) : static_cast<HGDIOBJ>(pen.Pen));
  SelectObject(c.Dc, nullBrush ? GetStockObject(NULL_BRUSH) : static_cast<HGDIOBJ>(brush.Brush));
  Rectangle(c.Dc, 1, 1, 5, 4);
  Ellipse(c.Dc, 3, 4, 10, 10);
  SelectObject(c.Dc, GetStockObject(BLACK_PEN));
  SelectObject(c.Dc, GetStockObject(WHITE_BRUSH));
  c.Show();
}

void FillRects() {
  CANVAS c;
  BRUSH brush(BLUE);
  RECT inside{1, 1, 4, 3}, outside{7, 7, 20, 20}, empty{5, 5, 5, 9}, inverted{9, 2, 6, 4},
      upsideDown{1, 8, 3, 6};
  for (const RECT* r : {&inside, &outside, &empty, &inverted, &upsideDown}) {
    FillRect(c.Dc, r, brush.Brush);
  }
  c.Show();
}

// A picture with a distinct colour per pixel column, for the copies.
void Stripes(CANVAS& c) {
  for (int y = 0; y < SIDE; ++y) {
    for (int x = 0; x < SIDE; ++x) SetPixel(c.Dc, x, y, RGB(20 * x, 20 * y, 100));
  }
}

void Blits() {
  CANVAS c;
  Stripes(c);
  BitBlt(c.Dc, 2, 1, 6, 6, c.Dc, 0, 0, SRCCOPY);    // overlapping, to the lower right
  BitBlt(c.Dc, 0, 8, 6, 6, c.Dc, 4, 8, SRCCOPY);    // overlapping, to the left, cut at the bottom
  BitBlt(c.Dc, -2, -2, 4, 4, c.Dc, 6, 6, SRCCOPY);  // cut at the top left
  c.Show();
}

void Stretches() {
  CANVAS source;
  Stripes(source);
  CANVAS c;
  StretchBlt(c.Dc, 0, 0, 6, 4, source.Dc, 0, 0, 3, 2, SRCCOPY);    // twice as large
  StretchBlt(c.Dc, 6, 0, 4, 4, source.Dc, 0, 0, 8, 8, SRCCOPY);    // half as large
  StretchBlt(c.Dc, 0, 6, 4, 4, source.Dc, 8, 8, 4, 4, SRCCOPY);    // the source cut at its edge
  StretchBlt(source.Dc, 4, 4, 6, 6, source.Dc, 2, 2, 3, 3, SRCCOPY);  // within one DC
  c.Show();
  source.Show();
}

// The stretching modes when a copy shrinks: by a whole factor and by 10 to 3, or mirrored.
void StretchModes(std::initializer_list<int> modes, bool mirrored) {
  CANVAS source;
  Stripes(source);
  for (const int mode : modes) {
    CANVAS c;
    const int initial = GetStretchBltMode(c.Dc);
    const int bad = SetStretchBltMode(c.Dc, 0);
    const int previous = SetStretchBltMode(c.Dc, mode);
    Trace("mode " + std::to_string(mode) + ": initial " + std::to_string(initial) + ", bad " +
          std::to_string(bad) + ", previous " + std::to_string(previous) + ", now " +
          std::to_string(GetStretchBltMode(c.Dc)));
    if (mirrored) {
      StretchBlt(c.Dc, 5, 5, 4, 4, source.Dc, 9, 9, -8, -8, SRCCOPY);
    } else {
      StretchBlt(c.Dc, 0, 0, 4, 4, source.Dc, 0, 0, 8, 8, SRCCOPY);
      StretchBlt(c.Dc, 5, 0, 3, 3, source.Dc, 0, 0, 10, 10, SRCCOPY);
    }
    c.Show();
  }
}

void DibLayout() {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 3;
  info.bmiHeader.biHeight = 2;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  HDC dc = CreateCompatibleDC(nullptr);
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  const auto* words = static_cast<const std::uint32_t*>(bits);
  std::string zeroed = "zeroed";
  for (int i = 0; i < 6; ++i) zeroed += " " + Hex(words[i]);
  Trace(zeroed);
  HGDIOBJ old = SelectObject(dc, bitmap);
  SetPixel(dc, 0, 0, RGB(1, 2, 3));
  SetPixel(dc, 2, 1, RGB(4, 5, 6));
  std::string memory = "memory";
  for (int i = 0; i < 6; ++i) memory += " " + Hex(words[i]);
  Trace(memory);
  Trace("GetPixel(0,0) " + Hex(GetPixel(dc, 0, 0)) + " outside " + Hex(GetPixel(dc, 3, 0)));
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

// ---- KERNEL32: the UTF-8 conversions.

std::string Units(const std::u16string& text, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += " " + Hex(text[std::size_t(i)]).substr(2);
  return out;
}

void ToWideCase(const char* name, const std::string& bytes, int count, int capacity) {
  std::u16string buffer(64, u'#');
  LPWSTR out = capacity == 0 ? nullptr : reinterpret_cast<LPWSTR>(buffer.data());
  const int got = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), count, out, capacity);
  Trace(std::string(name) + " -> " + std::to_string(got) +
        (capacity && got > 0 ? Units(buffer, got) : ""));
}

void ToUtf8Case(const char* name, const std::u16string& text, int count, int capacity) {
  std::string buffer(64, '#');
  LPSTR out = capacity == 0 ? nullptr : buffer.data();
  const int got = WideCharToMultiByte(CP_UTF8, 0, reinterpret_cast<LPCWSTR>(text.data()), count,
                                      out, capacity, nullptr, nullptr);
  std::string bytes;
  for (int i = 0; capacity && i < got; ++i) bytes += " " + Hex(std::uint8_t(buffer[std::size_t(i)])).substr(4);
  Trace(std::string(name) + " -> " + std::to_string(got) + bytes);
}

void Conversions() {
  ToWideCase("ascii with terminator, size", "abc", -1, 0);
  ToWideCase("ascii with terminator", "abc", -1, 8);
  ToWideCase("counted, no terminator", "abc", 2, 8);
  ToWideCase("cyrillic and a surrogate pair", "\xD0\xB9\xF0\x9F\x98\x80", 6, 8);
  ToWideCase("invalid byte", "a\xFF" "b", 3, 8);
  ToWideCase("truncated sequence", "a\xD0", 2, 8);
  ToWideCase("buffer too small", "abcdef", 6, 3);
  ToWideCase("empty counted", "", 0, 8);
  ToUtf8Case("with terminator, size", u"\u0439z", -1, 0);
  ToUtf8Case("with terminator", u"\u0439z", -1, 8);
  ToUtf8Case("surrogate pair", u"\U0001F600", 2, 8);
  ToUtf8Case("lone high surrogate", std::u16string(1, char16_t(0xD800)) + u"a", 2, 8);
  ToUtf8Case("buffer too small", u"\u0439\u0439", 2, 3);
}

// ---- USER32: windows, and the messages their procedures receive.

// The messages the program handles; the others are not traced (each system sends its own
// non-client, IME and position messages besides).
const std::map<UINT, const char*> MESSAGE_NAMES = {
    {WM_CREATE, "WM_CREATE"},         {WM_DESTROY, "WM_DESTROY"},
    {WM_MOVE, "WM_MOVE"},             {WM_SIZE, "WM_SIZE"},
    {WM_ACTIVATE, "WM_ACTIVATE"},     {WM_SETFOCUS, "WM_SETFOCUS"},
    {WM_KILLFOCUS, "WM_KILLFOCUS"},   {WM_ENABLE, "WM_ENABLE"},
    {WM_CLOSE, "WM_CLOSE"},           {WM_SHOWWINDOW, "WM_SHOWWINDOW"},
    {WM_NCDESTROY, "WM_NCDESTROY"},   {WM_KEYDOWN, "WM_KEYDOWN"},
    {WM_KEYUP, "WM_KEYUP"},           {WM_CHAR, "WM_CHAR"},
    {WM_COMMAND, "WM_COMMAND"},       {WM_SYSKEYDOWN, "WM_SYSKEYDOWN"},
    {WM_SYSCHAR, "WM_SYSCHAR"},       {WM_SYSCOMMAND, "WM_SYSCOMMAND"},
};

// Messages a case traces besides those, while it holds an EXTRA.
std::map<UINT, const char*> ExtraNames;

struct EXTRA {
  explicit EXTRA(std::map<UINT, const char*> names) { ExtraNames = std::move(names); }
  ~EXTRA() { ExtraNames.clear(); }
  EXTRA(const EXTRA&) = delete;
  EXTRA& operator=(const EXTRA&) = delete;
};

// Called with every message the recording procedure gets, before it is traced.
std::function<void(HWND, UINT, WPARAM, LPARAM)> OnMessage;

// Messages the recording procedure answers itself, without DefWindowProcW, while listed: in
// every window, or in AnswersOnly alone while that is set.
std::map<UINT, LRESULT> Answers;
HWND AnswersOnly = nullptr;

std::map<HWND, std::string> WindowNames;
std::string Creating;  // the name of the window being created, given at its first message
bool Recording = false;

std::string NameOf(HWND window) {
  if (!window) return "null";
  const auto found = WindowNames.find(window);
  return found == WindowNames.end() ? "other" : found->second;
}

// A top-level window's client area depends on the frame's metrics, which differ between
// systems and themes: its WM_SIZE and WM_MOVE say "client" when they agree with GetClientRect
// and ClientToScreen. A child's are its own numbers.
std::string Place(HWND window, UINT message, LPARAM lParam) {
  const int x = short(LOWORD(lParam)), y = short(HIWORD(lParam));
  const std::string numbers = std::to_string(x) + "," + std::to_string(y);
  if (GetParent(window)) return numbers;
  RECT client{};
  GetClientRect(window, &client);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  const bool agrees = message == WM_SIZE ? client.right == x && client.bottom == y
                                         : origin.x == x && origin.y == y;
  return agrees ? "client" : "not the client's " + numbers;
}

std::string Details(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
    case WM_MOVE: return " " + std::to_string(wParam) + " " + Place(window, message, lParam);
    case WM_ACTIVATE:
      return " " + (LOWORD(wParam) == WA_INACTIVE ? std::string("inactive")
                                                  : std::to_string(LOWORD(wParam))) +
             " " + NameOf(reinterpret_cast<HWND>(lParam));
    case WM_SETFOCUS:
    case WM_KILLFOCUS: return " " + NameOf(reinterpret_cast<HWND>(wParam));
    case WM_SHOWWINDOW:
    case WM_NCCALCSIZE:
    case WM_ENABLE: return " " + std::to_string(wParam);
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_CHAR:
    case WM_SYSCHAR: return " " + Hex(std::uint32_t(wParam)).substr(2);
    case WM_COMMAND:
      return " " + std::to_string(LOWORD(wParam)) + " " + std::to_string(HIWORD(wParam)) + " " +
             NameOf(reinterpret_cast<HWND>(lParam));
    case WM_SYSCOMMAND: return " " + Hex(std::uint32_t(wParam & 0xFFF0)).substr(2);
    case WM_CAPTURECHANGED: return " " + NameOf(reinterpret_cast<HWND>(lParam));
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL: return " " + std::to_string(short(HIWORD(wParam)));
    case WM_TIMER: return " " + std::to_string(wParam);
    case WM_SETCURSOR: {
      const short hit = short(LOWORD(lParam));
      return " " + NameOf(reinterpret_cast<HWND>(wParam)) + " " +
             (hit == HTCLIENT ? std::string("HTCLIENT") : std::to_string(hit)) + " " +
             Hex(HIWORD(lParam)).substr(2);
    }
    case WM_WINDOWPOSCHANGED: {
      // What the flags say was kept and shown; systems add flags of their own. Those of
      // WM_WINDOWPOSCHANGING are the caller's, where a system may mark more as unchanged.
      const UINT flags = reinterpret_cast<const WINDOWPOS*>(lParam)->flags;
      return std::string(flags & SWP_NOSIZE ? " nosize" : "") +
             (flags & SWP_NOMOVE ? " nomove" : "") + (flags & SWP_SHOWWINDOW ? " show" : "") +
             (flags & SWP_HIDEWINDOW ? " hide" : "");
    }
    default: return "";
  }
}

// What WM_GETMINMAXINFO proposed last, and the minimum tracking size the procedure answers
// (none while zero).
MINMAXINFO Proposed{};
POINT MinimumTrack{0, 0};
int MinMaxAsked = 0;

LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!WindowNames.count(window) && !Creating.empty()) WindowNames[window] = Creating;
  if (OnMessage) OnMessage(window, message, wParam, lParam);
  if (message == WM_GETMINMAXINFO && lParam) {
    if (Recording && ExtraNames.count(message)) Trace(NameOf(window) + " WM_GETMINMAXINFO");
    auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
    Proposed = *info;
    ++MinMaxAsked;
    if (MinimumTrack.x) info->ptMinTrackSize = MinimumTrack;
    return 0;
  }
  if (Recording) {
    const auto known = MESSAGE_NAMES.find(message);
    const auto extra = ExtraNames.find(message);
    const char* name = known != MESSAGE_NAMES.end() ? known->second
                       : extra != ExtraNames.end()  ? extra->second
                                                    : nullptr;
    if (name) Trace(NameOf(window) + " " + name + Details(window, message, wParam, lParam));
  }
  if (const auto answer = Answers.find(message);
      answer != Answers.end() && (!AnswersOnly || AnswersOnly == window)) {
    return answer->second;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

const WCHAR* Wide(const char16_t* text) { return reinterpret_cast<const WCHAR*>(text); }

const WCHAR* const CLASS_NAME = Wide(u"ConformanceWindow");

void RegisterRecordingClass() {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = RecordingProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.lpszClassName = CLASS_NAME;
  RegisterClassW(&windowClass);
}

HWND Make(const char* name, const WCHAR* className, DWORD style, int x, int y, int width,
          int height, HWND parent = nullptr, int id = 0, DWORD exStyle = 0) {
  Creating = name;
  HWND window = CreateWindowExW(exStyle, className, Wide(u"Окно"), style, x, y, width, height, parent,
                                reinterpret_cast<HMENU>(UINT_PTR(id)), GetModuleHandleA(nullptr),
                                nullptr);
  Creating.clear();
  WindowNames[window] = name;
  return window;
}

// Everything queued, through the loop of a program with Unicode windows.
void Pump() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// Typed Cyrillic reaches a Unicode window unchanged through the W loop.
void WideCharacters() {
  HWND top = Make("top", CLASS_NAME, WS_OVERLAPPEDWINDOW, 0, 0, 200, 150);
  Recording = true;
  for (const char16_t c : u"Жx") {
    if (c) PostMessageW(top, WM_CHAR, c, 0);
  }
  Pump();
  SendMessageW(top, WM_CHAR, u'й', 0);
  Recording = false;
  DestroyWindow(top);
}

std::string Number(LRESULT value) { return std::to_string(static_cast<long long>(value)); }

// Creation, the first ShowWindow and a visible child.
void CreateAndShow() {
  Recording = true;
  HWND top = Make("top", CLASS_NAME, WS_OVERLAPPEDWINDOW, 10, 20, 300, 200);
  Trace("created; visible " + Number(IsWindowVisible(top)));
  ShowWindow(top, SW_SHOW);
  Trace("shown; active " + NameOf(GetActiveWindow()) + ", focus " + NameOf(GetFocus()));
  Make("child", CLASS_NAME, WS_CHILD | WS_VISIBLE, 5, 6, 50, 40, top, 7);
  Trace("child created");
  Pump();
  Recording = false;
  DestroyWindow(top);
}

// MoveWindow of a top-level window and of a child, with and without a new size; hiding.
void MoveAndHide() {
  HWND top = Make("top", CLASS_NAME, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 20, 300, 200);
  HWND child = Make("child", CLASS_NAME, WS_CHILD | WS_VISIBLE, 5, 6, 50, 40, top, 7);
  Pump();
  Recording = true;
  MoveWindow(top, 30, 40, 320, 210, TRUE);
  Trace("moved and sized");
  MoveWindow(top, 35, 45, 320, 210, TRUE);
  Trace("moved");
  MoveWindow(top, 35, 45, 320, 210, TRUE);
  Trace("unchanged");
  MoveWindow(child, 8, 9, 60, 40, TRUE);
  Trace("child moved and sized");
  ShowWindow(child, SW_HIDE);
  Trace("child hidden");
  Pump();
  Recording = false;
  DestroyWindow(top);
}

// SetFocus within a window, to another top-level window, and to nothing; DestroyWindow of the
// active window with its children.
void FocusAndDestroy() {
  HWND first = Make("first", CLASS_NAME, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
  HWND a = Make("a", CLASS_NAME, WS_CHILD | WS_VISIBLE, 5, 5, 50, 40, first, 1);
  HWND b = Make("b", CLASS_NAME, WS_CHILD | WS_VISIBLE, 60, 5, 50, 40, first, 2);
  HWND second = Make("second", CLASS_NAME, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 350, 0, 300, 200);
  HWND c = Make("c", CLASS_NAME, WS_CHILD | WS_VISIBLE, 5, 5, 50, 40, second, 3);
  Pump();
  Recording = true;
  Trace("active " + NameOf(GetActiveWindow()) + ", focus " + NameOf(GetFocus()));
  Trace("SetFocus(a) " + NameOf(SetFocus(a)));
  Trace("SetFocus(b) " + NameOf(SetFocus(b)));
  Trace("SetFocus(c) " + NameOf(SetFocus(c)));
  Trace("active " + NameOf(GetActiveWindow()));
  const HWND before = SetFocus(nullptr);
  Trace("SetFocus(null) " + NameOf(before) + ", focus " + NameOf(GetFocus()));
  Trace("SetFocus(first) " + NameOf(SetFocus(first)));
  SetFocus(c);
  const BOOL destroyed = DestroyWindow(second);
  Trace("DestroyWindow(second) " + Number(destroyed) + ", is window " + Number(IsWindow(c)) +
        ", active " + NameOf(GetActiveWindow()) + ", focus " + NameOf(GetFocus()));
  Pump();
  Recording = false;
  DestroyWindow(first);
}

// What DefWindowProcW answers for the messages the program leaves to it.
void DefaultAnswers() {
  HWND top = Make("top", CLASS_NAME, WS_OVERLAPPEDWINDOW, 0, 0, 200, 150);
  std::u16string buffer(16, u'#');
  Trace("WM_SETTEXT " + Number(DefWindowProcW(top, WM_SETTEXT, 0,
                                              reinterpret_cast<LPARAM>(Wide(u"Привет")))));
  Trace("WM_GETTEXTLENGTH " + Number(DefWindowProcW(top, WM_GETTEXTLENGTH, 0, 0)));
  const LRESULT got = DefWindowProcW(top, WM_GETTEXT, 4, reinterpret_cast<LPARAM>(buffer.data()));
  Trace("WM_GETTEXT into 4 " + Number(got) + Units(buffer, 5));
  Trace("WM_GETTEXT into 0 " + Number(DefWindowProcW(top, WM_GETTEXT, 0,
                                                     reinterpret_cast<LPARAM>(buffer.data()))));
  for (const auto& [message, name] :
       std::vector<std::pair<UINT, const char*>>{{WM_KEYDOWN, "WM_KEYDOWN"},
                                                 {WM_CHAR, "WM_CHAR"},
                                                 {WM_COMMAND, "WM_COMMAND"},
                                                 {WM_TIMER, "WM_TIMER"},
                                                 {WM_GETDLGCODE, "WM_GETDLGCODE"},
                                                 {WM_USER + 5, "WM_USER+5"}}) {
    Trace(std::string(name) + " " + Number(DefWindowProcW(top, message, 'A', 0)));
  }
  Recording = true;
  const LRESULT closed = DefWindowProcW(top, WM_SYSCOMMAND, SC_CLOSE, 0);
  Trace("WM_SYSCOMMAND SC_CLOSE " + Number(closed) + ", is window " + Number(IsWindow(top)));
  Recording = false;
}

// The edit control: selection, replacement, the limit, texts, typed characters, and the
// notifications its parent gets.
void EditControl() {
  HWND top = Make("top", CLASS_NAME, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
  HWND edit = Make("edit", Wide(u"edit"), WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 5, 5, 200, 24,
                   top, 9);
  Pump();
  const auto text = [&] {
    std::u16string buffer(32, u'#');
    const int n = GetWindowTextW(edit, reinterpret_cast<LPWSTR>(buffer.data()), 32);
    return Number(n) + Units(buffer, n);
  };
  const auto selection = [&] {
    DWORD start = 99, end = 99;
    const LRESULT packed = SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                                        reinterpret_cast<LPARAM>(&end));
    return "sel " + Number(LOWORD(packed)) + "," + Number(HIWORD(packed)) + " " +
           Number(start) + "," + Number(end);
  };
  Recording = true;
  Trace("WM_SETTEXT " + Number(SendMessageW(edit, WM_SETTEXT, 0,
                                            reinterpret_cast<LPARAM>(Wide(u"abcdef")))));
  Trace("text " + text() + " " + selection());
  SendMessageW(edit, EM_SETSEL, 1, 3);
  Trace("EM_SETSEL 1,3 " + selection());
  SendMessageW(edit, EM_SETSEL, 4, 2);
  Trace("EM_SETSEL 4,2 " + selection());
  SendMessageW(edit, EM_SETSEL, 0, -1);
  Trace("EM_SETSEL 0,-1 " + selection());
  SendMessageW(edit, EM_SETSEL, 2, 100);
  Trace("EM_SETSEL 2,100 " + selection());
  SendMessageW(edit, EM_SETSEL, 1, 3);
  SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(Wide(u"ЖЖЖ")));
  Trace("EM_REPLACESEL text " + text() + " " + selection());
  SendMessageW(edit, EM_LIMITTEXT, 8, 0);
  SendMessageW(edit, EM_SETSEL, 8, 8);
  SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(Wide(u"xyz")));
  Trace("over the limit text " + text() + " " + selection());
  SendMessageW(edit, EM_SETSEL, 0, 1);
  SendMessageW(edit, WM_CHAR, u'q', 1);
  Trace("typed q text " + text() + " " + selection());
  SendMessageW(edit, WM_CHAR, 8, 1);
  Trace("typed backspace text " + text() + " " + selection());
  SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Wide(u"0123456789")));
  Trace("WM_SETTEXT past the limit text " + text());
  Pump();
  Recording = false;
  DestroyWindow(top);
}

// The push button: a click of the mouse, Space, BM_CLICK.
void PushButton() {
  HWND top = Make("top", CLASS_NAME, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
  HWND button = Make("button", Wide(u"button"), WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 5, 5, 80,
                     24, top, 11);
  Pump();
  Recording = true;
  SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
  Trace("pressed; focus " + NameOf(GetFocus()) + ", capture " + NameOf(GetCapture()));
  SendMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
  Trace("released inside");
  SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
  SendMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(200, 100));
  Trace("released outside");
  SendMessageW(button, WM_KEYDOWN, VK_SPACE, 0x00390001);
  Trace("space down");
  SendMessageW(button, WM_KEYUP, VK_SPACE, LPARAM(0xC0390001u));
  Trace("space up");
  SendMessageW(button, BM_CLICK, 0, 0);
  Trace("BM_CLICK");
  Pump();
  Recording = false;
  DestroyWindow(top);
}

// TranslateAcceleratorW with a virtual-key and a character entry.
void Accelerators() {
  HWND top = Make("top", CLASS_NAME, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
  Pump();
  ACCEL entries[] = {{FVIRTKEY, 'S', 101}, {0, 'a', 102}};
  HACCEL table = CreateAcceleratorTableA(entries, 2);
  Recording = true;
  const std::pair<UINT, WPARAM> messages[] = {{WM_KEYDOWN, 'S'}, {WM_KEYUP, 'S'},
                                              {WM_KEYDOWN, 'T'}, {WM_CHAR, 'a'},
                                              {WM_CHAR, 'b'},    {WM_SYSKEYDOWN, 'S'}};
  for (const auto& [message, key] : messages) {
    MSG m{};
    m.hwnd = top;
    m.message = message;
    m.wParam = key;
    m.lParam = 1;
    Trace(std::string(MESSAGE_NAMES.at(message)) + " " + Hex(std::uint32_t(key)).substr(4) +
          " -> " + Number(TranslateAcceleratorW(top, table, &m)));
  }
  MSG m{};
  m.hwnd = top;
  m.message = WM_KEYDOWN;
  m.wParam = 'S';
  Trace("no table -> " + Number(TranslateAcceleratorW(top, nullptr, &m)));
  Pump();
  Recording = false;
  DestroyAcceleratorTable(table);
  DestroyWindow(top);
}

// A key pressed with modifiers held, as the user presses it: modifiers down, the key down and
// up, modifiers up, through the system's input (the desktop's text with it on our display).
enum MODIFIERS : unsigned { PLAIN = 0, WITH_SHIFT = 1, WITH_CONTROL = 2, WITH_ALT = 4 };

void PressKey(UINT key, unsigned modifiers) {
#ifdef _WIN32
  const auto send = [](UINT k, bool down) {
    keybd_event(BYTE(k), BYTE(MapVirtualKeyW(k, MAPVK_VK_TO_VSC)), down ? 0 : KEYEVENTF_KEYUP, 0);
  };
  const std::pair<unsigned, UINT> held[] = {
      {WITH_SHIFT, VK_SHIFT}, {WITH_CONTROL, VK_CONTROL}, {WITH_ALT, VK_MENU}};
  for (const auto& [flag, k] : held) {
    if (modifiers & flag) send(k, true);
  }
  send(key, true);
  send(key, false);
  for (auto k = std::rbegin(held); k != std::rend(held); ++k) {
    if (modifiers & k->first) send(k->second, false);
  }
#else
  HEADLESS::PressKey(key, (modifiers & WITH_SHIFT ? unsigned(HEADLESS::SHIFT) : 0u) |
                              (modifiers & WITH_CONTROL ? unsigned(HEADLESS::CONTROL) : 0u) |
                              (modifiers & WITH_ALT ? unsigned(HEADLESS::ALT) : 0u));
#endif
}

// The program's loop with its accelerator table: the Alt, Control and Shift entries taken only
// with their key held, Enter and Escape taken alone, a character entry with FALT taking the
// character of Alt and the key; what the table leaves reaches the window.
void AcceleratorKeys() {
  HWND top = Make("top", CLASS_NAME, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
  Pump();
  SetFocus(top);
  ACCEL entries[] = {{FVIRTKEY | FALT, 'E', 201},   {FVIRTKEY | FCONTROL, 'C', 202},
                     {FVIRTKEY | FSHIFT, 'S', 203}, {FVIRTKEY, VK_RETURN, 204},
                     {FVIRTKEY, VK_ESCAPE, 205},    {FALT, 'q', 206}};
  HACCEL table = CreateAcceleratorTableA(entries, int(std::size(entries)));
  Recording = true;
  const auto press = [&](const char* what, UINT key, unsigned modifiers) {
    Trace(what);
    PressKey(key, modifiers);
    MSG m;
    for (;;) {
      if (!PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
#ifndef _WIN32
        if (HEADLESS::InputPending()) continue;  // our display hands over an event at a time
#endif
        break;
      }
      if (TranslateAcceleratorW(top, table, &m)) continue;
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
  };
  press("Alt+E", 'E', WITH_ALT);
  press("E", 'E', PLAIN);
  press("Control+C", 'C', WITH_CONTROL);
  press("Shift+C", 'C', WITH_SHIFT);
  press("Shift+S", 'S', WITH_SHIFT);
  press("S", 'S', PLAIN);
  press("Enter", VK_RETURN, PLAIN);
  press("Escape", VK_ESCAPE, PLAIN);
  press("Alt+Q", 'Q', WITH_ALT);
  press("Q", 'Q', PLAIN);
  Recording = false;
  DestroyAcceleratorTable(table);
  DestroyWindow(top);
}

std::string Yes(bool value) { return value ? "yes" : "no"; }

SIZE WindowSize(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return {r.right - r.left, r.bottom - r.top};
}

// WM_GETMINMAXINFO's defaults, and the minimum it answers holding for MoveWindow of a
// top-level window but not of a child. Frame sizes differ between systems: the defaults are
// traced as how they relate to the system metrics and the window's own frame.
void MinMaxInfo() {
  HWND top = Make("top", CLASS_NAME, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 400, 300);
  HWND child = Make("child", CLASS_NAME, WS_CHILD | WS_VISIBLE, 5, 6, 50, 40, top, 7);
  Pump();
  MinMaxAsked = 0;
  MoveWindow(top, 10, 10, 420, 310, TRUE);
  RECT client{};
  GetClientRect(top, &client);
  const SIZE size = WindowSize(top);
  const LONG frameWidth = size.cx - client.right, frameHeight = size.cy - client.bottom;
  Trace("asked by MoveWindow " + Yes(MinMaxAsked > 0));
  Trace("minimum tracking size the metrics " +
        Yes(Proposed.ptMinTrackSize.x == GetSystemMetrics(SM_CXMINTRACK) &&
            Proposed.ptMinTrackSize.y == GetSystemMetrics(SM_CYMINTRACK)));
  // Maximised, the sizing borders lie outside the screen and the caption stays on it.
  Trace("maximised size the screen and the borders " +
        Yes(Proposed.ptMaxSize.x == GetSystemMetrics(SM_CXSCREEN) + frameWidth &&
            Proposed.ptMaxSize.y == GetSystemMetrics(SM_CYSCREEN) + frameWidth));
  Trace("maximised position the borders outside the screen " +
        Yes(Proposed.ptMaxPosition.x == -frameWidth / 2 &&
            Proposed.ptMaxPosition.y == -frameWidth / 2));
  Trace("the caption is more than a border " + Yes(frameHeight > frameWidth));
  MinimumTrack = {300, 200};
  MoveWindow(top, 20, 30, 100, 80, TRUE);
  SIZE taken = WindowSize(top);
  Trace("MoveWindow 100x80 took " + Number(taken.cx) + "x" + Number(taken.cy));
  MoveWindow(child, 1, 2, 10, 8, TRUE);
  taken = WindowSize(child);
  Trace("child MoveWindow 10x8 took " + Number(taken.cx) + "x" + Number(taken.cy));
  MinimumTrack = {0, 0};
  DestroyWindow(top);
}

// The A forms of the edit's text messages: text in the code page, converted.
void EditAnsi() {
  HWND top = Make("top", CLASS_NAME, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
  HWND edit = Make("edit", Wide(u"edit"), WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 5, 5, 200, 24,
                   top, 9);
  Pump();
  Trace("WM_SETTEXT " + Number(SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("ab"))));
  SendMessageW(edit, EM_SETSEL, 1, 1);
  const LRESULT replaced = SendMessageA(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>("xyz"));
  char buffer[16] = "###############";
  const LRESULT got = SendMessageA(edit, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer));
  Trace("EM_REPLACESEL " + Number(replaced) + ", text " + Number(got) + " " + buffer);
  Trace("WM_GETTEXTLENGTH " + Number(SendMessageA(edit, WM_GETTEXTLENGTH, 0, 0)));
  DestroyWindow(top);
}

// EnableWindow of windows holding the focus and the capture; SetCapture and ReleaseCapture
// with WM_CAPTURECHANGED; calls on a hidden and on a destroyed window.
void EnableFocusCapture() {
  HWND top = Make("top", CLASS_NAME, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
  HWND a = Make("a", CLASS_NAME, WS_CHILD | WS_VISIBLE, 5, 5, 50, 40, top, 1);
  HWND b = Make("b", CLASS_NAME, WS_CHILD | WS_VISIBLE, 60, 5, 50, 40, top, 2);
  Pump();
  SetFocus(a);
  EXTRA extra({{WM_CAPTURECHANGED, "WM_CAPTURECHANGED"}});
  Recording = true;
  // Each answer is taken before the state after it.
  const auto step = [&](const char* what, const std::string& answer) {
    Trace(std::string(what) + " " + answer + ", a enabled " + Yes(IsWindowEnabled(a)) +
          ", focus " + NameOf(GetFocus()) + ", capture " + NameOf(GetCapture()));
  };
  step("EnableWindow(a, FALSE) was disabled", Yes(EnableWindow(a, FALSE)));
  step("again, was disabled", Yes(EnableWindow(a, FALSE)));
  step("SetFocus(a) disabled", NameOf(SetFocus(a)));
  step("EnableWindow(a, TRUE) was disabled", Yes(EnableWindow(a, TRUE)));
  SetFocus(a);
  step("SetCapture(b)", NameOf(SetCapture(b)));
  step("SetCapture(a)", NameOf(SetCapture(a)));
  step("EnableWindow(a, FALSE)", Yes(EnableWindow(a, FALSE)));
  step("ReleaseCapture", Yes(ReleaseCapture()));
  step("ReleaseCapture again", Yes(ReleaseCapture()));
  EnableWindow(a, TRUE);
  SetFocus(b);
  step("EnableWindow(top, FALSE)", Yes(EnableWindow(top, FALSE)));
  Trace("top enabled " + Yes(IsWindowEnabled(top)) + ", b enabled " + Yes(IsWindowEnabled(b)));
  step("EnableWindow(top, TRUE)", Yes(EnableWindow(top, TRUE)));
  SetFocus(b);
  step("ShowWindow(b, SW_HIDE)", Yes(ShowWindow(b, SW_HIDE)));
  DestroyWindow(b);
  step("b destroyed: SetCapture", NameOf(SetCapture(b)));
  step("EnableWindow", Yes(EnableWindow(b, FALSE)));
  step("IsWindowEnabled", Yes(IsWindowEnabled(b)));
  step("SetFocus", NameOf(SetFocus(b)));
  ReleaseCapture();
  Pump();
  Recording = false;
  DestroyWindow(top);
}

// SetFocus to a hidden child, and destroying it with the focus.
void FocusHidden() {
  HWND top = Make("top", CLASS_NAME, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
  HWND b = Make("b", CLASS_NAME, WS_CHILD, 60, 5, 50, 40, top, 2);
  Pump();
  SetFocus(top);
  Recording = true;
  const HWND previous = SetFocus(b);
  Trace("SetFocus(b) hidden " + NameOf(previous) + ", focus " + NameOf(GetFocus()));
  DestroyWindow(b);
  Trace("b destroyed, focus " + NameOf(GetFocus()));
  Pump();
  Recording = false;
  DestroyWindow(top);
}

// Destroying the focused child: its WM_KILLFOCUS, the edit's EN_KILLFOCUS to its parent, and
// where the focus is afterwards.
void DestroyFocused() {
  HWND top = Make("top", CLASS_NAME, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
  HWND a = Make("a", CLASS_NAME, WS_CHILD | WS_VISIBLE, 5, 5, 50, 40, top, 1);
  HWND edit = Make("edit", Wide(u"edit"), WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 5, 50, 200, 24,
                   top, 9);
  Pump();
  SetFocus(edit);
  Pump();
  Recording = true;
  DestroyWindow(edit);
  Trace("edit destroyed, focus " + NameOf(GetFocus()) + ", active " + NameOf(GetActiveWindow()));
  SetFocus(a);
  DestroyWindow(a);
  Trace("a destroyed, focus " + NameOf(GetFocus()) + ", active " + NameOf(GetActiveWindow()));
  Pump();
  Recording = false;
  DestroyWindow(top);
}

// Alt+F4 as DefWindowProcW gets it: WM_SYSCOMMAND SC_CLOSE, then WM_CLOSE; from a child too.
void AltF4() {
  constexpr LPARAM ALT_F4 = 0x203E0001;  // scan code 0x3E, the Alt key down
  HWND top = Make("top", CLASS_NAME, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
  HWND child = Make("child", CLASS_NAME, WS_CHILD | WS_VISIBLE, 5, 5, 50, 40, top, 1);
  Pump();
  Recording = true;
  SendMessageW(top, WM_KEYDOWN, VK_F4, 0x003E0001);
  Trace("F4 alone, is window " + Yes(IsWindow(top)));
  SendMessageW(child, WM_SYSKEYDOWN, VK_F4, ALT_F4);
  Trace("Alt+F4 in the child, is window " + Yes(IsWindow(top)));
  if (IsWindow(top)) SendMessageW(top, WM_SYSKEYDOWN, VK_F4, ALT_F4);
  Trace("Alt+F4, is window " + Yes(IsWindow(top)));
  Pump();
  Recording = false;
  DestroyWindow(top);
}

// MessageBoxW as the program shows it: its owner disabled while it runs, the focus given back
// afterwards. The box is answered with Enter from a message posted before it opened.
void MessageBoxes(UINT type) {
  constexpr UINT ANSWER = WM_USER + 7;
  HWND top = Make("top", CLASS_NAME, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
  HWND a = Make("a", CLASS_NAME, WS_CHILD | WS_VISIBLE, 5, 5, 50, 40, top, 1);
  Pump();
  SetFocus(a);
  OnMessage = [&](HWND, UINT message, WPARAM, LPARAM) {
    if (message != ANSWER) return;
    const HWND box = GetActiveWindow();
    Trace("in the box: owner enabled " + Yes(IsWindowEnabled(top)) + ", active " +
          NameOf(box) + ", focus in the box " + Yes(GetFocus() && GetFocus() != a));
    PostMessageW(GetFocus(), WM_KEYDOWN, VK_RETURN, 0x001C0001);
    PostMessageW(GetFocus(), WM_KEYUP, VK_RETURN, LPARAM(0xC01C0001u));
  };
  PostMessageW(top, ANSWER, 0, 0);
  const int answer = MessageBoxW(top, Wide(u"Ошибка"), Wide(u"ERROR"), type);
  OnMessage = nullptr;
  Trace("answer " + Number(answer) + ", owner enabled " + Yes(IsWindowEnabled(top)) +
        ", active " + NameOf(GetActiveWindow()) + ", focus " + NameOf(GetFocus()));
  Pump();
  DestroyWindow(top);
}

// The loop: posted messages come before WM_QUIT, which GetMessageW answers with 0 and the
// code; PeekMessageW finds WM_QUIT too.
void LoopQuit() {
  HWND top = Make("top", CLASS_NAME, WS_OVERLAPPEDWINDOW, 0, 0, 200, 150);
  PostMessageW(top, WM_USER + 1, 0, 0);
  PostQuitMessage(3);
  PostMessageW(top, WM_USER + 2, 0, 0);
  MSG m{};
  BOOL got;
  while ((got = GetMessageW(&m, nullptr, 0, 0)) > 0) {
    if (m.message >= WM_USER) Trace("got WM_USER+" + Number(m.message - WM_USER));
    DispatchMessageW(&m);
  }
  Trace("GetMessageW " + Number(got) + ", WM_QUIT " + Yes(m.message == WM_QUIT) + ", code " +
        Number(LRESULT(m.wParam)));
  Trace("then PeekMessageW " + Yes(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)));
  PostQuitMessage(4);
  const BOOL peeked = PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE);
  Trace("PeekMessageW " + Yes(peeked) + ", WM_QUIT " + Yes(m.message == WM_QUIT) + ", code " +
        Number(LRESULT(m.wParam)));
  DestroyWindow(top);
}

// Pens wider than a pixel: how many pixels across a width-2 line is, and a PS_DOT pen wider
// than one drawing as a solid one (CreatePen: PS_DOT is valid only for a width of one).
struct WIDE_PEN_LINES {
  CANVAS Canvas;
  WIDE_PEN_LINES(int style, int width) {
    HPEN pen = CreatePen(style, width, RED);
    SelectObject(Canvas.Dc, pen);
    SetBkColor(Canvas.Dc, BLUE);
    Line(Canvas.Dc, 1, 2, 9, 2);
    Line(Canvas.Dc, 2, 5, 2, 9);
    Line(Canvas.Dc, 5, 5, 9, 9);
    SelectObject(Canvas.Dc, GetStockObject(BLACK_PEN));
    DeleteObject(pen);
  }
  int Across(bool row, int at, int from, int to) const {
    int count = 0;
    for (int i = from; i < to; ++i) {
      count += (row ? Canvas.At(i, at) : Canvas.At(at, i)) == 0xFF0000;  // red, as stored
    }
    return count;
  }
  bool operator==(const WIDE_PEN_LINES& other) const {
    for (int y = 0; y < SIDE; ++y) {
      for (int x = 0; x < SIDE; ++x) {
        if (Canvas.At(x, y) != other.Canvas.At(x, y)) return false;
      }
    }
    return true;
  }
};

void WidePens() {
  const WIDE_PEN_LINES solid(PS_SOLID, 2);
  // Across the middle of the horizontal line (rows 0 to 3 at column 5) and of the vertical
  // one (columns 0 to 4 at row 7).
  Trace("width 2: horizontal line " + Number(solid.Across(false, 5, 0, 4)) +
        " pixels high, vertical line " + Number(solid.Across(true, 7, 0, 5)) + " wide");
  const WIDE_PEN_LINES one(PS_SOLID, 1);
  Trace("width 1: horizontal line " + Number(one.Across(false, 5, 0, 4)) + " pixel high");
  Trace("width 0 as width 1 " + Yes(WIDE_PEN_LINES(PS_SOLID, 0) == one));
  Trace("PS_DOT width 2 as PS_SOLID width 2 " + Yes(WIDE_PEN_LINES(PS_DOT, 2) == solid));
  Trace("PS_DOT width 1 as PS_SOLID width 1 " + Yes(WIDE_PEN_LINES(PS_DOT, 1) == one));
}

void WidePenPicture() { WIDE_PEN_LINES(PS_SOLID, 2).Canvas.Show(); }

// The conversions' failures and GetLastError: MB_ERR_INVALID_CHARS and WC_ERR_INVALID_CHARS
// on ill-formed text, a buffer too small, missing text; apart, the flags and the default
// character that code page 65001 does not take.
void InvalidConversions(bool flags) {
  const auto toWide = [](const char* name, DWORD flags, const char* bytes, int count,
                         int capacity) {
    WCHAR buffer[8];
    SetLastError(0);
    const int got = MultiByteToWideChar(CP_UTF8, flags, bytes, count,
                                        capacity ? buffer : nullptr, capacity);
    Trace(std::string("to UTF-16 ") + name + " -> " + Number(got) + ", error " +
          Number(LRESULT(GetLastError())));
  };
  const auto toUtf8 = [](const char* name, DWORD flags, const std::u16string& text, int count,
                         int capacity, const char* defaultChar = nullptr) {
    char buffer[8];
    SetLastError(0);
    const int got =
        WideCharToMultiByte(CP_UTF8, flags, reinterpret_cast<LPCWSTR>(text.data()), count,
                            capacity ? buffer : nullptr, capacity, defaultChar, nullptr);
    Trace(std::string("to UTF-8 ") + name + " -> " + Number(got) + ", error " +
          Number(LRESULT(GetLastError())));
  };
  if (flags) {
    toWide("bad flags", MB_PRECOMPOSED, "ab", 2, 8);
    toUtf8("a default character", 0, u"ab", 2, 8, "?");
    toUtf8("bad flags", WC_COMPOSITECHECK, u"ab", 2, 8);
    return;
  }
  toWide("valid, MB_ERR_INVALID_CHARS", MB_ERR_INVALID_CHARS, "ab", 2, 8);
  toWide("invalid byte, MB_ERR_INVALID_CHARS", MB_ERR_INVALID_CHARS, "a\xFF" "b", 3, 8);
  toWide("truncated, MB_ERR_INVALID_CHARS", MB_ERR_INVALID_CHARS, "a\xD0", 2, 8);
  toWide("overlong, MB_ERR_INVALID_CHARS", MB_ERR_INVALID_CHARS, "\xC0\xAF", 2, 8);
  toWide("encoded surrogate, MB_ERR_INVALID_CHARS", MB_ERR_INVALID_CHARS, "\xED\xA0\x80", 3, 8);
  toWide("invalid byte, size only", MB_ERR_INVALID_CHARS, "a\xFF", 2, 0);
  toWide("invalid byte, no flag", 0, "a\xFF", 2, 8);
  toWide("buffer too small", 0, "abcdefghij", 10, 8);
  toWide("empty counted", 0, "", 0, 8);
  toWide("null text", 0, nullptr, 3, 8);
  toUtf8("valid, WC_ERR_INVALID_CHARS", WC_ERR_INVALID_CHARS, u"ab", 2, 8);
  toUtf8("lone high surrogate, WC_ERR_INVALID_CHARS", WC_ERR_INVALID_CHARS,
         std::u16string(1, char16_t(0xD800)) + u"a", 2, 8);
  toUtf8("lone low surrogate, WC_ERR_INVALID_CHARS", WC_ERR_INVALID_CHARS,
         std::u16string(1, char16_t(0xDC00)), 1, 8);
  toUtf8("lone surrogate, no flag", 0, std::u16string(1, char16_t(0xD800)), 1, 8);
  toUtf8("buffer too small", 0, u"abcdefghij", 10, 8);
  toUtf8("empty counted", 0, u"", 0, 8);
}

// WM_GETDLGCODE's answers, BS_NOTIFY's notifications and BM_CLICK on a disabled and on a
// hidden button.
void ButtonDefault() {
  HWND top = Make("top", CLASS_NAME, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
  HWND def = Make("default", Wide(u"button"), WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, 5, 5, 80,
                  24, top, 12);
  HWND push = Make("push", Wide(u"button"), WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON | BS_NOTIFY,
                   90, 5, 80, 24, top, 13);
  HWND line = Make("line", Wide(u"edit"), WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 5, 40, 100, 24,
                   top, 14);
  HWND lines = Make("lines", Wide(u"edit"),
                    WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, 5, 70,
                    100, 50, top, 15);
  Pump();
  for (const HWND w : {def, push, line, lines}) {
    Trace("WM_GETDLGCODE " + NameOf(w) + " " +
          Hex(std::uint32_t(SendMessageW(w, WM_GETDLGCODE, 0, 0))).substr(2));
  }
  Recording = true;
  SetFocus(push);
  Trace("focus to push");
  SetFocus(def);
  Trace("focus to default");
  SendMessageW(push, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
  SendMessageW(push, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
  SendMessageW(push, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(10, 10));
  SendMessageW(push, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
  Trace("clicked and double-clicked push");
  ShowWindow(def, SW_HIDE);
  Trace("BM_CLICK hidden " + Number(SendMessageW(def, BM_CLICK, 0, 0)));
  Pump();
  Recording = false;
  DestroyWindow(top);
}

// BM_CLICK on a disabled button.
void ButtonClickDisabled() {
  HWND top = Make("top", CLASS_NAME, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
  HWND button = Make("button", Wide(u"button"), WS_CHILD | WS_VISIBLE | WS_DISABLED, 5, 5, 80,
                     24, top, 12);
  Pump();
  Recording = true;
  Trace("BM_CLICK disabled " + Number(SendMessageW(button, BM_CLICK, 0, 0)) + ", focus " +
        NameOf(GetFocus()));
  Pump();
  Recording = false;
  DestroyWindow(top);
}

// The read-only multi-line edit with scroll bars and a sunken edge, as the program's table:
// typed characters are refused, EM_REPLACESEL is not; lines, soft breaks in a text set. Apart,
// the same with the notifications the parent gets, and texts with a lone '\r'.
void EditMultiline(bool notifications, bool loneReturns = false) {
  HWND top = Make("top", CLASS_NAME, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
  const DWORD style = WS_BORDER | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY |
                      ES_AUTOVSCROLL;
  HWND edit = Make("edit", Wide(u"edit"), WS_CHILD | WS_VISIBLE | style, 5, 5, 200, 60, top, 9,
                   WS_EX_CLIENTEDGE);
  Pump();
  Trace("styles kept " + Yes((DWORD(GetWindowLongPtrW(edit, GWL_STYLE)) & style) == style) +
        ", client edge " + Yes(GetWindowLongPtrW(edit, GWL_EXSTYLE) & WS_EX_CLIENTEDGE));
  std::u16string rows;
  for (int i = 1; i <= 20; ++i) rows += (i > 1 ? u"\r\n" : u"") + std::u16string(1, u'a' + i);
  SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(rows.c_str()));
  Trace("lines " + Number(SendMessageW(edit, EM_GETLINECOUNT, 0, 0)) + ", length " +
        Number(GetWindowTextLengthW(edit)));
  Recording = notifications;
  SendMessageW(edit, EM_SETSEL, 0, 0);
  SendMessageW(edit, WM_CHAR, 'x', 1);
  Trace("typed x, length " + Number(GetWindowTextLengthW(edit)));
  const LRESULT first = SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0);
  SendMessageW(edit, EM_SETSEL, 1000, 1000);
  SendMessageW(edit, EM_SCROLLCARET, 0, 0);
  const LRESULT scrolled = SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0);
  Trace("EM_SCROLLCARET to the end scrolls from line " + Number(first) + " down " +
        Yes(scrolled > first));
  SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(Wide(u"\r\nz")));
  Trace("EM_REPLACESEL, lines " + Number(SendMessageW(edit, EM_GETLINECOUNT, 0, 0)));
  const std::vector<const char16_t*> texts =
      loneReturns ? std::vector<const char16_t*>{u"ab\rcd", u"ab\r\r\r\ncd"}
                  : std::vector<const char16_t*>{u"ab\r\r\ncd\r\nef", u"ab\r\r\n", u"ab\ncd"};
  for (const char16_t* text : texts) {
    SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    const LRESULT count = SendMessageW(edit, EM_GETLINECOUNT, 0, 0);
    SendMessageW(edit, EM_SETSEL, 3, 3);
    DWORD start = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
    Trace("soft break set: lines " + Number(count) + ", length " +
          Number(GetWindowTextLengthW(edit)) + ", caret put inside at " + Number(start));
  }
  Pump();
  Recording = false;
  DestroyWindow(top);
}

bool EmptyExtentHeight = false;  // the empty text's extent is as high as the font, in "text"

// Text: CreateFontW's character height, the extents, TextOutW in the text colour, both
// background modes; WM_SETFONT and WM_GETFONT. Glyph shapes differ: only relations are traced.
void Text() {
  CANVAS c;
  HFONT font = CreateFontW(-8, 0, 0, 0, FW_DONTCARE, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                           Wide(u"Tahoma"));
  Trace("CreateFontW " + Yes(font != nullptr));
  const HGDIOBJ old = SelectObject(c.Dc, font);
  TEXTMETRICW metrics{};
  GetTextMetricsW(c.Dc, &metrics);
  Trace("character height 8 " + Yes(metrics.tmHeight - metrics.tmInternalLeading == 8));
  SIZE a{}, b{}, ab{}, none{-1, -1};
  const BOOL gotA = GetTextExtentPoint32W(c.Dc, Wide(u"a"), 1, &a);
  GetTextExtentPoint32W(c.Dc, Wide(u"b"), 1, &b);
  GetTextExtentPoint32W(c.Dc, Wide(u"ab"), 2, &ab);
  const BOOL gotNone = GetTextExtentPoint32W(c.Dc, Wide(u""), 0, &none);
  Trace("extent " + Yes(gotA) + ", widths add up " + Yes(ab.cx == a.cx + b.cx) +
        ", height the font's " + Yes(ab.cy == metrics.tmHeight) + ", empty " + Yes(gotNone) +
        " " + Number(none.cx) + " wide");
  EmptyExtentHeight = none.cy == metrics.tmHeight;
  Trace("no DC " + Yes(GetTextExtentPoint32W(nullptr, Wide(u"a"), 1, &a)));
  // The program's fonts: Cyrillic text in a RUSSIAN_CHARSET font, and FW_EXTRABOLD heavier.
  HFONT bold = CreateFontW(-8, 0, 0, 0, FW_EXTRABOLD, 0, 0, 0, RUSSIAN_CHARSET, 0, 0, 0, 0,
                           Wide(u"Tahoma"));
  SelectObject(c.Dc, bold);
  TEXTMETRICW boldMetrics{};
  GetTextMetricsW(c.Dc, &boldMetrics);
  SIZE cyrillic{};
  GetTextExtentPoint32W(c.Dc, Wide(u"Жй"), 2, &cyrillic);
  Trace("FW_EXTRABOLD heavier " + Yes(boldMetrics.tmWeight > metrics.tmWeight) +
        ", RUSSIAN_CHARSET measures Cyrillic " + Yes(cyrillic.cx > 0));
  SelectObject(c.Dc, font);
  DeleteObject(bold);
  const COLORREF first = SetTextColor(c.Dc, RED);
  const COLORREF second = SetTextColor(c.Dc, RED);
  Trace("SetTextColor previous " + Hex(first) + ", then " + Hex(second));
  SetBkMode(c.Dc, TRANSPARENT);
  Trace("TextOutW empty " + Yes(TextOutW(c.Dc, 1, 1, Wide(u"W"), 0)));
  TextOutW(c.Dc, 1, 1, Wide(u"W"), 1);
  int red = 0, outside = 0;
  GetTextExtentPoint32W(c.Dc, Wide(u"W"), 1, &a);
  for (int y = 0; y < SIDE; ++y) {
    for (int x = 0; x < SIDE; ++x) {
      const bool in = x >= 1 && x < 1 + a.cx && y >= 1 && y < 1 + a.cy;
      red += c.At(x, y) == 0xFF0000;
      outside += !in && c.At(x, y) != 0xFFFFFF;
    }
  }
  Trace("transparent: text colour drawn " + Yes(red > 0) + ", outside the extent " +
        Number(outside));
  RECT all{0, 0, SIDE, SIDE};
  FillRect(c.Dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetBkMode(c.Dc, OPAQUE);
  SetBkColor(c.Dc, BLUE);
  TextOutW(c.Dc, 2, 2, Wide(u"."), 1);
  GetTextExtentPoint32W(c.Dc, Wide(u"."), 1, &a);
  int white = 0;
  for (int y = 2; y < std::min(SIDE, 2 + int(a.cy)); ++y) {
    for (int x = 2; x < std::min(SIDE, 2 + int(a.cx)); ++x) white += c.At(x, y) == 0xFFFFFF;
  }
  Trace("opaque: the extent filled " + Yes(white == 0) + ", above it white " +
        Yes(c.At(2, 1) == 0xFFFFFF));
  SelectObject(c.Dc, old);
  HWND top = Make("top", CLASS_NAME, WS_OVERLAPPEDWINDOW, 0, 0, 200, 150);
  HWND edit = Make("edit", Wide(u"edit"), WS_CHILD | WS_VISIBLE, 5, 5, 100, 24, top, 9);
  HWND button = Make("button", Wide(u"button"), WS_CHILD | WS_VISIBLE, 5, 40, 80, 24, top, 11);
  for (const HWND w : {edit, button, top}) {
    SendMessageW(w, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    Trace("WM_GETFONT " + NameOf(w) +
          " the font set " + Yes(SendMessageW(w, WM_GETFONT, 0, 0) == LRESULT(font)));
  }
  DestroyWindow(top);
  DeleteObject(font);
}

BOOL DestroyedUpdate = FALSE;  // UpdateWindow's answer for a destroyed window, in "paint"

// WM_PAINT from UpdateWindow and sent directly, WM_ERASEBKGND from BeginPaint, a hidden
// window; GetDC and ReleaseDC.
void Painting() {
  HWND top = Make("top", CLASS_NAME, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
  HWND child = Make("child", CLASS_NAME, WS_CHILD | WS_VISIBLE, 5, 5, 50, 40, top, 1);
  HWND hidden = Make("hidden", CLASS_NAME, WS_CHILD, 60, 5, 50, 40, top, 2);
  Pump();
  UpdateWindow(top);
  EXTRA extra({{WM_PAINT, "WM_PAINT"}, {WM_ERASEBKGND, "WM_ERASEBKGND"}});
  Recording = true;
  Trace("UpdateWindow, nothing invalid " + Yes(UpdateWindow(top)));
  InvalidateRect(child, nullptr, TRUE);
  Trace("child invalidated, UpdateWindow(top) " + Yes(UpdateWindow(top)));
  Trace("UpdateWindow(child) " + Yes(UpdateWindow(child)));
  InvalidateRect(child, nullptr, FALSE);
  Trace("invalidated without erasing, UpdateWindow(child) " + Yes(UpdateWindow(child)));
  SendMessageW(child, WM_PAINT, 0, 0);
  Trace("WM_PAINT sent with nothing invalid");
  InvalidateRect(hidden, nullptr, TRUE);
  Trace("hidden, UpdateWindow " + Yes(UpdateWindow(hidden)));
  HDC dc = GetDC(child);
  Trace("GetDC " + Yes(dc != nullptr) + ", ReleaseDC " + Number(ReleaseDC(child, dc)));
  HDC screen = GetDC(nullptr);
  Trace("GetDC(null) " + Yes(screen != nullptr) + ", ReleaseDC " +
        Number(ReleaseDC(nullptr, screen)));
  HDC memory = CreateCompatibleDC(nullptr);
  Trace("ReleaseDC of a memory DC " + Number(ReleaseDC(child, memory)));
  DeleteDC(memory);
  Pump();
  Recording = false;
  DestroyWindow(top);
  Trace("destroyed: GetDC " + Yes(GetDC(child) != nullptr));
  DestroyedUpdate = UpdateWindow(child);
}

// Places: GetWindowRect and ScreenToClient against ClientToScreen, IsChild, the screen's
// metrics, LoadIconA.
void Geometry() {
  HWND top = Make("top", CLASS_NAME, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 20, 300, 200);
  HWND child = Make("child", CLASS_NAME, WS_CHILD | WS_VISIBLE, 5, 6, 50, 40, top, 1);
  HWND grandchild = Make("grandchild", CLASS_NAME, WS_CHILD | WS_VISIBLE, 2, 3, 20, 10, child, 2);
  HWND other = Make("other", CLASS_NAME, WS_OVERLAPPEDWINDOW, 0, 0, 100, 100);
  Pump();
  POINT origin{5, 6};
  ClientToScreen(top, &origin);
  RECT r{};
  GetWindowRect(child, &r);
  Trace("child GetWindowRect at its screen place " + Yes(r.left == origin.x && r.top == origin.y) +
        ", " + Number(r.right - r.left) + "x" + Number(r.bottom - r.top));
  POINT p = origin;
  const BOOL converted = ScreenToClient(child, &p);
  Trace("ScreenToClient(child) " + Yes(converted) + " " + Number(p.x) + "," + Number(p.y));
  p = origin;
  ScreenToClient(top, &p);
  Trace("ScreenToClient(top) " + Number(p.x) + "," + Number(p.y));
  RECT client{};
  GetClientRect(child, &client);
  Trace("child GetClientRect " + Number(client.left) + "," + Number(client.top) + "," +
        Number(client.right) + "," + Number(client.bottom));
  Trace("IsChild top child " + Yes(IsChild(top, child)) + ", top grandchild " +
        Yes(IsChild(top, grandchild)) + ", child top " + Yes(IsChild(child, top)) +
        ", top top " + Yes(IsChild(top, top)) + ", top other " + Yes(IsChild(top, other)) +
        ", null " + Yes(IsChild(nullptr, child)));
  Trace("screen " + Yes(GetSystemMetrics(SM_CXSCREEN) > 0 && GetSystemMetrics(SM_CYSCREEN) > 0));
  Trace("LoadIconA stock " + Yes(LoadIconA(nullptr, IDI_HAND) != nullptr) + ", missing " +
        Yes(LoadIconA(GetModuleHandleA(nullptr), "NOSUCHICON") != nullptr));
  DestroyWindow(top);
  p = {1, 1};
  Trace("destroyed: ScreenToClient " + Yes(ScreenToClient(child, &p)) + ", GetWindowRect " +
        Yes(GetWindowRect(child, &r)) + ", IsChild " + Yes(IsChild(top, child)));
  DestroyWindow(other);
}

// What DefWindowProcW does with the mouse: nothing for the buttons and moves, the wheel and
// the context menu passed to the parent.
void MouseMessages() {
  HWND top = Make("top", CLASS_NAME, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
  HWND child = Make("child", CLASS_NAME, WS_CHILD | WS_VISIBLE, 5, 5, 50, 40, top, 1);
  Pump();
  EXTRA extra({{WM_MOUSEWHEEL, "WM_MOUSEWHEEL"},
               {WM_CONTEXTMENU, "WM_CONTEXTMENU"},
               {WM_MOUSEMOVE, "WM_MOUSEMOVE"},
               {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"},
               {WM_LBUTTONUP, "WM_LBUTTONUP"},
               {WM_LBUTTONDBLCLK, "WM_LBUTTONDBLCLK"},
               {WM_RBUTTONDOWN, "WM_RBUTTONDOWN"},
               {WM_RBUTTONUP, "WM_RBUTTONUP"},
               {WM_RBUTTONDBLCLK, "WM_RBUTTONDBLCLK"}});
  Recording = true;
  for (const UINT message : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK,
                             WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK}) {
    Trace(std::string(ExtraNames.at(message)) + " answer " +
          Number(SendMessageW(child, message, 0, MAKELPARAM(3, 4))));
  }
  Trace("wheel answer " +
        Number(SendMessageW(child, WM_MOUSEWHEEL, MAKEWPARAM(0, -120), MAKELPARAM(40, 50))));
  Pump();
  Recording = false;
  DestroyWindow(top);
}

bool MinMaxAtShow = false;  // whether the first ShowWindow asked WM_GETMINMAXINFO, in "sizing"

// WM_SIZING comes only while the user drags a frame: creating, showing, moving and sizing
// send none; DefWindowProcW's answer for each edge leaves the rectangle as it was.
void Sizing() {
  EXTRA extra({{WM_SIZING, "WM_SIZING"}});
  Recording = true;
  HWND top = Make("top", CLASS_NAME, WS_OVERLAPPEDWINDOW, 0, 0, 300, 200);
  MinMaxAsked = 0;
  ShowWindow(top, SW_SHOWNORMAL);
  MinMaxAtShow = MinMaxAsked > 0;
  MoveWindow(top, 10, 10, 320, 220, TRUE);
  Pump();
  Trace("moved and sized");
  Recording = false;
  for (const auto& [edge, name] : std::vector<std::pair<WPARAM, const char*>>{
           {WMSZ_LEFT, "left"}, {WMSZ_RIGHT, "right"}, {WMSZ_TOP, "top"},
           {WMSZ_TOPLEFT, "top left"}, {WMSZ_TOPRIGHT, "top right"}, {WMSZ_BOTTOM, "bottom"},
           {WMSZ_BOTTOMLEFT, "bottom left"}, {WMSZ_BOTTOMRIGHT, "bottom right"}}) {
    RECT r{10, 10, 20, 20};
    const LRESULT answer = DefWindowProcW(top, WM_SIZING, edge, reinterpret_cast<LPARAM>(&r));
    Trace(std::string("WM_SIZING ") + name + " " + Number(answer) + ", unchanged " +
          Yes(r.left == 10 && r.top == 10 && r.right == 20 && r.bottom == 20));
  }
  DestroyWindow(top);
}

// The WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED pair, and what their flags say is kept.
void WindowPos() {
  EXTRA extra({{WM_WINDOWPOSCHANGING, "WM_WINDOWPOSCHANGING"},
               {WM_WINDOWPOSCHANGED, "WM_WINDOWPOSCHANGED"}});
  HWND top = Make("top", CLASS_NAME, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
  HWND child = Make("child", CLASS_NAME, WS_CHILD | WS_VISIBLE, 5, 5, 50, 40, top, 1);
  Pump();
  Recording = true;
  MoveWindow(child, 6, 7, 50, 40, TRUE);
  Trace("child moved");
  MoveWindow(child, 6, 7, 60, 30, TRUE);
  Trace("child sized");
  MoveWindow(child, 6, 7, 60, 30, TRUE);
  Trace("child unchanged");
  ShowWindow(child, SW_HIDE);
  Trace("child hidden");
  MoveWindow(top, 20, 30, 300, 200, TRUE);
  Trace("top moved");
  Pump();
  Recording = false;
  DestroyWindow(top);
}

// Creation: WM_GETMINMAXINFO for a top-level window only, then WM_NCCREATE, WM_NCCALCSIZE
// and WM_CREATE; DefWindowProcW's WM_NCCREATE gives the window its text, and creation fails
// when WM_NCCREATE answers FALSE or WM_CREATE -1.
void CreationOrder() {
  EXTRA extra({{WM_GETMINMAXINFO, "WM_GETMINMAXINFO"},
               {WM_NCCREATE, "WM_NCCREATE"},
               {WM_NCCALCSIZE, "WM_NCCALCSIZE"}});
  Recording = true;
  HWND top = Make("top", CLASS_NAME, WS_OVERLAPPEDWINDOW, 10, 20, 300, 200);
  Trace("top created");
  Make("child", CLASS_NAME, WS_CHILD, 5, 6, 50, 40, top, 7);
  Trace("child created");
  Recording = false;
  Answers = {{WM_NCCREATE, TRUE}};
  HWND untitled = Make("untitled", CLASS_NAME, WS_CHILD, 5, 6, 50, 40, top, 8);
  Answers.clear();
  Trace("WM_NCCREATE answered TRUE: created " + Yes(untitled != nullptr) + ", text length " +
        Number(GetWindowTextLengthW(untitled)));
  Recording = true;
  Answers = {{WM_NCCREATE, FALSE}};
  Trace("WM_NCCREATE answered FALSE: created " +
        Yes(Make("refused", CLASS_NAME, WS_CHILD, 5, 6, 50, 40, top, 9) != nullptr));
  Answers = {{WM_CREATE, -1}};
  Trace("WM_CREATE answered -1: created " +
        Yes(Make("failed", CLASS_NAME, WS_CHILD, 5, 6, 50, 40, top, 10) != nullptr));
  Answers.clear();
  Recording = false;
  DestroyWindow(top);
}

// What DefWindowProcW does with the pair: WM_WINDOWPOSCHANGING asks a top-level window's
// WM_GETMINMAXINFO and keeps its minimum, WM_WINDOWPOSCHANGED sends WM_MOVE and WM_SIZE. A
// procedure that answers them itself gets neither; a place it changes is the one taken.
void WindowPosDefaults() {
  EXTRA extra({{WM_GETMINMAXINFO, "WM_GETMINMAXINFO"},
               {WM_WINDOWPOSCHANGING, "WM_WINDOWPOSCHANGING"},
               {WM_WINDOWPOSCHANGED, "WM_WINDOWPOSCHANGED"}});
  HWND top = Make("top", CLASS_NAME, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
  HWND child = Make("child", CLASS_NAME, WS_CHILD | WS_VISIBLE, 5, 5, 50, 40, top, 1);
  Pump();
  const auto size = [](HWND window) {
    const SIZE s = WindowSize(window);
    return Number(s.cx) + "x" + Number(s.cy);
  };
  MinimumTrack = {250, 150};
  Recording = true;
  MoveWindow(top, 0, 0, 100, 80, TRUE);
  Trace("top sized to 100x80 took " + size(top));
  Answers = {{WM_WINDOWPOSCHANGING, 0}};
  MoveWindow(top, 0, 0, 120, 90, TRUE);
  Trace("WM_WINDOWPOSCHANGING answered: 120x90 took " + size(top));
  Answers = {{WM_WINDOWPOSCHANGED, 0}};
  MoveWindow(top, 5, 5, 300, 200, TRUE);
  MoveWindow(child, 6, 7, 60, 30, TRUE);
  Trace("WM_WINDOWPOSCHANGED answered: top " + size(top) + ", child " + size(child));
  Answers.clear();
  MinimumTrack = {0, 0};
  OnMessage = [&](HWND window, UINT message, WPARAM, LPARAM lParam) {
    if (window != child || message != WM_WINDOWPOSCHANGING) return;
    auto* place = reinterpret_cast<WINDOWPOS*>(lParam);
    place->cx = 33;
    place->cy = 22;
  };
  MoveWindow(child, 1, 2, 50, 40, TRUE);
  OnMessage = nullptr;
  Trace("child given 33x22 in WM_WINDOWPOSCHANGING took " + size(child));
  ShowWindow(child, SW_HIDE);
  Trace("child hidden");
  ShowWindow(child, SW_SHOW);
  Trace("child shown");
  Pump();
  Recording = false;
  DestroyWindow(top);
}

// A class as the program's forms have it: the whole window redrawn when its size changes, double
// clicks, a DC of its own, the button face's colour behind it.
const WCHAR* const FORM_CLASS_NAME = Wide(u"ConformanceForm");

void RegisterFormClass() {
  WNDCLASSW windowClass{};
  windowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC;
  windowClass.lpfnWndProc = RecordingProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(UINT_PTR(COLOR_BTNFACE + 1));
  windowClass.lpszClassName = FORM_CLASS_NAME;
  RegisterClassW(&windowClass);
}

// A click of the left button as the user makes it, at a point of a window's client area.
void Click(HWND window, int x, int y) {
#ifdef _WIN32
  POINT at{x, y};
  ClientToScreen(window, &at);
  SetCursorPos(at.x, at.y);
  mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
  mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
#else
  HEADLESS::Click(window, x, y);
#endif
}

// Everything queued, the input our display still holds included.
void PumpInput() {
  for (;;) {
    Pump();
#ifndef _WIN32
    if (HEADLESS::InputPending()) continue;
#endif
    break;
  }
}

// Two quick clicks: a double click for a class with CS_DBLCLKS, two presses for one without.
void ClassDoubleClicks() {
  HWND top = Make("top", CLASS_NAME, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
  HWND plain = Make("plain", CLASS_NAME, WS_CHILD | WS_VISIBLE, 5, 5, 50, 40, top, 1);
  HWND form = Make("form", FORM_CLASS_NAME, WS_CHILD | WS_VISIBLE, 60, 5, 50, 40, top, 2);
  Pump();
  EXTRA extra({{WM_LBUTTONDOWN, "WM_LBUTTONDOWN"},
               {WM_LBUTTONUP, "WM_LBUTTONUP"},
               {WM_LBUTTONDBLCLK, "WM_LBUTTONDBLCLK"}});
  Recording = true;
  for (const HWND w : {plain, form}) {
    Click(w, 10, 10);
    Click(w, 10, 10);
    PumpInput();
    Trace("clicked " + NameOf(w) + " twice");
  }
  Recording = false;
  DestroyWindow(top);
}

// What a wider and a taller window leave to paint, with CS_HREDRAW and CS_VREDRAW and without,
// as MoveWindow is asked to repaint or not.
void ClassRedraw() {
  HWND top = Make("top", CLASS_NAME, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
  HWND plain = Make("plain", CLASS_NAME, WS_CHILD | WS_VISIBLE, 5, 5, 50, 40, top, 1);
  HWND form = Make("form", FORM_CLASS_NAME, WS_CHILD | WS_VISIBLE, 5, 60, 50, 40, top, 2);
  Pump();
  UpdateWindow(top);
  RECT painted{};
  OnMessage = [&](HWND window, UINT message, WPARAM, LPARAM) {
    if (message != WM_PAINT || (window != plain && window != form)) return;
    PAINTSTRUCT paint{};
    BeginPaint(window, &paint);
    painted = paint.rcPaint;
    EndPaint(window, &paint);
  };
  for (const auto& [repaint, wider] :
       std::vector<std::pair<BOOL, bool>>{{FALSE, true}, {TRUE, true}, {TRUE, false}}) {
    for (const HWND w : {plain, form}) {
      RECT r{};
      GetWindowRect(w, &r);
      POINT at{r.left, r.top};
      ScreenToClient(top, &at);
      painted = {-1, -1, -1, -1};
      MoveWindow(w, at.x, at.y, r.right - r.left + (wider ? 10 : 0),
                 r.bottom - r.top + (wider ? 0 : 10), repaint);
      UpdateWindow(w);
      Trace(NameOf(w) + (wider ? " 10 wider" : " 10 taller") + ", repaint " + Number(repaint) +
            ": painted " +
            Number(painted.left) + "," + Number(painted.top) + "," + Number(painted.right) + "," +
            Number(painted.bottom));
    }
  }
  OnMessage = nullptr;
  DestroyWindow(top);
}

// A class's own DC: GetDC gives the same one each time, which keeps what was selected into it;
// another class's DC starts afresh.
void ClassOwnDc() {
  HWND top = Make("top", CLASS_NAME, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
  HWND plain = Make("plain", CLASS_NAME, WS_CHILD | WS_VISIBLE, 5, 5, 50, 40, top, 1);
  HWND form = Make("form", FORM_CLASS_NAME, WS_CHILD | WS_VISIBLE, 60, 5, 50, 40, top, 2);
  Pump();
  for (const HWND w : {plain, form}) {
    HDC first = GetDC(w);
    SetTextColor(first, RED);
    const int released = ReleaseDC(w, first);
    HDC second = GetDC(w);
    // A common DC's handle may come back too: only the own DC's sameness is traced.
    Trace(NameOf(w) + " ReleaseDC " + Number(released) + ", text colour kept " +
          Yes(SetTextColor(second, BLUE) == RED) +
          (w == form ? ", GetDC again the same " + Yes(first == second) : std::string()));
    ReleaseDC(w, second);
  }
  InvalidateRect(form, nullptr, FALSE);
  PAINTSTRUCT paint{};
  HDC painting = BeginPaint(form, &paint);
  HDC own = GetDC(form);
  Trace("form BeginPaint the own DC " + Yes(painting == own) + ", its text colour " +
        Hex(SetTextColor(painting, RED)));
  ReleaseDC(form, own);
  EndPaint(form, &paint);
  DestroyWindow(top);
}

// The class brush COLOR_BTNFACE + 1: DefWindowProcW's WM_ERASEBKGND fills with that colour.
void ClassBackground() {
  HWND top = Make("top", CLASS_NAME, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
  HWND form = Make("form", FORM_CLASS_NAME, WS_CHILD | WS_VISIBLE, 5, 5, 50, 40, top, 1);
  Pump();
  UpdateWindow(top);
  HDC dc = GetDC(form);
  SetPixel(dc, 3, 3, RED);
  const LRESULT erased = SendMessageW(form, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  Trace("WM_ERASEBKGND " + Number(erased) + ", the button face " +
        Yes(GetPixel(dc, 3, 3) == GetSysColor(COLOR_BTNFACE)));
  ReleaseDC(form, dc);
  DestroyWindow(top);
}

// A top-level window owned by another, as the calculator and points windows are: showing it
// activates it, destroying it gives the activation back; it is not a child, and goes with its
// owner.
void OwnedWindows() {
  HWND main = Make("main", CLASS_NAME, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
  Pump();
  Recording = true;
  HWND owned = Make("owned", CLASS_NAME, WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS, 320, 0, 200,
                    150, main);
  ShowWindow(owned, SW_SHOWNORMAL);
  Trace("shown: active " + NameOf(GetActiveWindow()) + ", focus " + NameOf(GetFocus()) +
        ", parent " + NameOf(GetParent(owned)) + ", IsChild " + Yes(IsChild(main, owned)));
  DestroyWindow(owned);
  Trace("destroyed: active " + NameOf(GetActiveWindow()) + ", focus " + NameOf(GetFocus()));
  owned = Make("owned", CLASS_NAME, WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS, 320, 0, 200, 150,
               main);
  ShowWindow(owned, SW_SHOWNORMAL);
  DestroyWindow(main);
  Trace("owner destroyed: owned is window " + Yes(IsWindow(owned)));
  Pump();
  Recording = false;
}

// Global memory blocks as the clipboard takes them: movable, their locks counted.
void GlobalMemory() {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 6);
  Trace("GlobalAlloc " + Yes(block != nullptr) + ", size at least 6 " +
        Yes(GlobalSize(block) >= 6));
  auto* first = static_cast<char*>(GlobalLock(block));
  auto* second = static_cast<char*>(GlobalLock(block));
  Trace("locked twice at one address " + Yes(first && first == second));
  std::memcpy(first, "vendr", 6);
  SetLastError(ERROR_INVALID_PARAMETER);
  const BOOL stillLocked = GlobalUnlock(block);
  Trace("first GlobalUnlock " + Number(stillLocked));
  SetLastError(ERROR_INVALID_PARAMETER);
  const BOOL unlocked = GlobalUnlock(block);
  const DWORD unlockedError = GetLastError();
  Trace("second GlobalUnlock " + Number(unlocked) + ", error " + Number(unlockedError));
  const BOOL notLocked = GlobalUnlock(block);
  const DWORD notLockedError = GetLastError();
  Trace("GlobalUnlock of an unlocked block " + Number(notLocked) + ", error " +
        Number(notLockedError));
  const char* again = static_cast<const char*>(GlobalLock(block));
  Trace("bytes kept " + std::string(again ? again : "none"));
  GlobalUnlock(block);
  Trace("GlobalFree " + Yes(GlobalFree(block) == nullptr));
}

HGLOBAL BlockOf(const std::string& bytes) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
  GlobalUnlock(block);
  return block;
}

std::string BytesOf(HANDLE block, std::size_t count) {
  const auto* bytes = static_cast<const char*>(GlobalLock(block));
  std::string copy = bytes ? std::string(bytes, count) : "none";
  if (bytes) GlobalUnlock(block);
  return copy;
}

// The clipboard as a program copies a picture: opened for a window, emptied (the window becomes
// the owner), a DIB and a registered format set, closed; then read back.
void ClipboardCalls() {
  HWND top = Make("top", CLASS_NAME, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
  Pump();
  const UINT png = RegisterClipboardFormatW(Wide(u"PNG"));
  Trace("registered PNG in range " + Yes(png >= 0xC000 && png <= 0xFFFF) +
        ", again the same " + Yes(RegisterClipboardFormatW(Wide(u"PNG")) == png) +
        ", without case the same " + Yes(RegisterClipboardFormatW(Wide(u"png")) == png) +
        ", another differs " + Yes(RegisterClipboardFormatW(Wide(u"Vendrix test")) != png));
  const BOOL emptiedClosed = EmptyClipboard();
  const BOOL closedClosed = CloseClipboard();
  const bool setClosed = SetClipboardData(CF_DIB, nullptr) != nullptr;
  Trace("closed: EmptyClipboard " + Number(emptiedClosed) + ", CloseClipboard " +
        Number(closedClosed) + ", SetClipboardData " + Yes(setClosed));
  const BOOL opened = OpenClipboard(top);
  const BOOL emptied = EmptyClipboard();
  Trace("OpenClipboard " + Number(opened) + ", EmptyClipboard " + Number(emptied) + ", owner " +
        NameOf(GetClipboardOwner()));
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = 1;
  header.biHeight = 1;
  header.biPlanes = 1;
  header.biBitCount = 32;
  header.biCompression = BI_RGB;
  const std::uint32_t pixel = 0x00123456;
  std::string dibBytes(reinterpret_cast<const char*>(&header), sizeof header);
  dibBytes.append(reinterpret_cast<const char*>(&pixel), sizeof pixel);
  HGLOBAL dib = BlockOf(dibBytes);
  HGLOBAL picture = BlockOf(std::string("PNG-bytes"));
  const bool dibSet = SetClipboardData(CF_DIB, dib) == dib;
  const bool pngSet = SetClipboardData(png, picture) == picture;
  Trace("SetClipboardData CF_DIB " + Yes(dibSet) + ", PNG " + Yes(pngSet));
  Trace("while open GetClipboardData CF_DIB " + Yes(GetClipboardData(CF_DIB) == dib));
  const BOOL closed = CloseClipboard();
  Trace("CloseClipboard " + Number(closed) + ", available CF_DIB " +
        Yes(IsClipboardFormatAvailable(CF_DIB)) + ", PNG " +
        Yes(IsClipboardFormatAvailable(png)) + ", owner " + NameOf(GetClipboardOwner()));
  OpenClipboard(nullptr);
  const bool dibBack = BytesOf(GetClipboardData(CF_DIB), dibBytes.size()) == dibBytes;
  Trace("read back: CF_DIB the same " + Yes(dibBack) + ", PNG " +
        BytesOf(GetClipboardData(png), 9));
  CloseClipboard();
  DestroyWindow(top);
}

// Opened for no window, emptying leaves the clipboard without owner, and setting data fails.
void ClipboardWithoutOwner() {
  OpenClipboard(nullptr);
  const BOOL emptied = EmptyClipboard();
  Trace("opened for no window: EmptyClipboard " + Number(emptied) + ", owner " +
        NameOf(GetClipboardOwner()));
  HGLOBAL refused = BlockOf(std::string("refused"));
  const bool set = SetClipboardData(CF_DIB, refused) != nullptr;
  Trace("SetClipboardData " + Yes(set) + ", available CF_DIB " +
        Yes(IsClipboardFormatAvailable(CF_DIB)));
  if (!set) GlobalFree(refused);
  CloseClipboard();
}

// Keys that move the view of the program's read-only table, pressed as the user presses them:
// EN_VSCROLL comes when the view changes (Control+End, Control+Home), not for a caret moved
// within it.
void EditKeysScroll() {
  HWND top = Make("top", CLASS_NAME, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
  HWND edit = Make("edit", Wide(u"edit"),
                   WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY |
                       ES_AUTOVSCROLL,
                   5, 5, 200, 60, top, 9, WS_EX_CLIENTEDGE);
  std::u16string rows;
  for (int i = 1; i <= 20; ++i) rows += (i > 1 ? u"\r\n" : u"") + std::u16string(1, u'a' + i);
  SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(rows.c_str()));
  Pump();
  SetFocus(edit);
  Pump();
  Recording = true;
  const auto press = [&](const char* what, UINT key, unsigned modifiers) {
    PressKey(key, modifiers);
    PumpInput();
    Trace(std::string(what) + ": first visible line " +
          Number(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0)));
  };
  press("Control+End", VK_END, WITH_CONTROL);
  press("Control+Home", VK_HOME, WITH_CONTROL);
  press("Down", VK_DOWN, PLAIN);
  Recording = false;
  DestroyWindow(top);
}

// The pointer moved to a point of a window's client area, or to a point of the screen, as the
// user moves it.
void MovePointer(HWND window, int x, int y) {
  POINT at{x, y};
  if (window) ClientToScreen(window, &at);
#ifdef _WIN32
  SetCursorPos(at.x, at.y);
  mouse_event(MOUSEEVENTF_MOVE, 0, 0, 0, 0);
#else
  HEADLESS::MoveMouse(at.x, at.y);
#endif
}

// Wheel notches at the pointer: positive away from the user, or tilted right.
void TurnWheel(bool horizontal, int notches) {
#ifdef _WIN32
  mouse_event(horizontal ? MOUSEEVENTF_HWHEEL : MOUSEEVENTF_WHEEL, 0, 0,
              DWORD(notches * WHEEL_DELTA), 0);
#else
  if (horizontal) {
    HEADLESS::HorizontalWheel(notches);
  } else {
    HEADLESS::Wheel(notches);
  }
#endif
}

// Waits for a condition the loop brings about (a timer falling due), taking and dispatching
// messages meanwhile; false when the generous deadline passed first.
bool PumpUntil(const std::function<bool(const MSG&)>& seen) {
  const DWORD start = GetTickCount();
  MSG m;
  while (GetTickCount() - start < 20000) {
    if (!PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) continue;
    const bool done = seen(m);
    TranslateMessage(&m);
    DispatchMessageW(&m);
    if (done) return true;
  }
  return false;
}

// Timers as the program's busy pointer uses one: SetTimer with a window and an id, the same id
// again replacing the timer, a thread timer without a window, unknown and destroyed windows,
// KillTimer of an id never set; WM_TIMER through the loop, after the posted messages.
void Timers() {
  HWND top = Make("top", CLASS_NAME, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
  HWND child = Make("child", CLASS_NAME, WS_CHILD | WS_VISIBLE, 5, 5, 50, 40, top, 1);
  HWND gone = Make("gone", CLASS_NAME, WS_CHILD | WS_VISIBLE, 60, 5, 50, 40, top, 2);
  Pump();
  Trace("SetTimer(top, 5, a minute) " + Number(SetTimer(top, 5, 60000, nullptr)));
  Trace("SetTimer(top, 5, 10 ms) again " + Number(SetTimer(top, 5, 10, nullptr)));
  Trace("SetTimer(child, 5) " + Number(SetTimer(child, 5, 60000, nullptr)));
  Trace("SetTimer(gone, 4) " + Number(SetTimer(gone, 4, 60000, nullptr)));
  DestroyWindow(gone);
  Trace("gone destroyed: KillTimer(gone, 4) " + Yes(KillTimer(gone, 4)));
  SetLastError(0);
  const UINT_PTR onGone = SetTimer(gone, 3, 10, nullptr);
  // The reference page promises a reason in GetLastError and names none.
  Trace("SetTimer(gone, 3) " + Number(onGone) + ", an error set " + Yes(GetLastError() != 0));
  const UINT_PTR thread = SetTimer(nullptr, 77, 60000, nullptr);
  Trace("SetTimer(null, 77) an id " + Yes(thread != 0));
  Trace("SetTimer(null, that id) again the same " +
        Yes(SetTimer(nullptr, thread, 10, nullptr) == thread));
  Trace("KillTimer(top, 99) never set " + Yes(KillTimer(top, 99)));
  Trace("KillTimer(null, 5) only the windows' " + Yes(KillTimer(nullptr, 5)));
  const BOOL killed = KillTimer(child, 5);
  Trace("KillTimer(child, 5) " + Yes(killed) + ", again " + Yes(KillTimer(child, 5)));
  bool topDue = false, threadDue = false;
  const bool both = PumpUntil([&](const MSG& m) {
    if (m.message != WM_TIMER) return false;
    if (m.hwnd == top && !topDue) {
      topDue = true;
      Trace("loop: WM_TIMER top " + Number(LRESULT(m.wParam)) + ", lParam " +
            Number(m.lParam));
    }
    if (!m.hwnd && m.wParam == thread && !threadDue) {
      threadDue = true;
      Trace("loop: WM_TIMER of the thread timer, lParam " + Number(m.lParam));
    }
    return topDue && threadDue;
  });
  Trace("both due " + Yes(both));
  // A timer due waits behind a message posted after it fell due.
  MSG m;
  const DWORD start = GetTickCount();
  while (!PeekMessageW(&m, top, WM_TIMER, WM_TIMER, PM_NOREMOVE) &&
         GetTickCount() - start < 20000) {
  }
  PostMessageW(top, WM_USER + 3, 0, 0);
  PeekMessageW(&m, top, 0, 0, PM_REMOVE);
  Trace("a timer due and a message posted: first " +
        std::string(m.message == WM_TIMER ? "WM_TIMER" : m.message == WM_USER + 3 ? "posted" : "other"));
  const BOOL killedTop = KillTimer(top, 5);
  Trace("KillTimer(top, 5) " + Yes(killedTop) + ", KillTimer(null, the thread timer) " +
        Yes(KillTimer(nullptr, thread)));
  {
    EXTRA extra({{WM_TIMER, "WM_TIMER"}});
    Recording = true;
    SendMessageW(top, WM_TIMER, 5, 0);
    Recording = false;
  }
  Pump();
  DestroyWindow(top);
}

// SetCursor and GetCursor with the shapes the program shows: the busy pointer and the arrow.
void CursorShapes() {
  const HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  const HCURSOR busy = LoadCursorA(nullptr, IDC_APPSTARTING);
  const auto name = [&](HCURSOR c) -> std::string {
    return c == arrow ? "arrow" : c == busy ? "busy" : c ? "other" : "null";
  };
  Trace("IDC_APPSTARTING loaded " + Yes(busy != nullptr) + ", again the same " +
        Yes(LoadCursorA(nullptr, IDC_APPSTARTING) == busy) + ", not the arrow " +
        Yes(busy != arrow));
  SetCursor(arrow);
  // Each answer is taken before the shape after it.
  const auto set = [&](const char* what, HCURSOR shape) {
    const HCURSOR previous = SetCursor(shape);
    Trace(std::string(what) + " " + name(previous) + ", now " + name(GetCursor()));
  };
  set("SetCursor(busy)", busy);
  set("SetCursor(busy) again", busy);
  set("SetCursor(null)", nullptr);
  set("SetCursor(arrow)", arrow);
}

// A class without a cursor of its own: DefWindowProcW leaves the shape as it is.
const WCHAR* const BARE_CLASS_NAME = Wide(u"ConformanceBare");

void RegisterBareClass() {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = RecordingProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = BARE_CLASS_NAME;
  RegisterClassW(&windowClass);
}

// WM_SETCURSOR as the pointer moves and clicks: the window under it first, whose
// DefWindowProcW asks the parent before it shows the class cursor over the client area
// (HTCLIENT); a parent answering TRUE keeps its shape, as the program's busy pointer does; a
// class without a cursor leaves the shape; none while a window holds the capture; a disabled
// child passes the pointer to its parent.
void SetCursorMessages() {
  HWND top = Make("top", CLASS_NAME, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
  HWND a = Make("a", CLASS_NAME, WS_CHILD | WS_VISIBLE, 5, 5, 50, 40, top, 1);
  HWND bare = Make("bare", BARE_CLASS_NAME, WS_CHILD | WS_VISIBLE, 60, 5, 50, 40, top, 2);
  Pump();
  SetFocus(top);
  MovePointer(top, 150, 150);
  PumpInput();
  const HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  const HCURSOR busy = LoadCursorA(nullptr, IDC_APPSTARTING);
  const auto shape = [&] {
    const HCURSOR c = GetCursor();
    return std::string(c == arrow ? "arrow" : c == busy ? "busy" : c ? "other" : "null");
  };
  EXTRA extra({{WM_SETCURSOR, "WM_SETCURSOR"}});
  Recording = true;
  const auto move = [&](const char* what, HWND window, int x, int y) {
    SetCursor(busy);
    MovePointer(window, x, y);
    PumpInput();
    Trace(std::string(what) + ": shape " + shape());
  };
  move("over a", a, 10, 10);
  AnswersOnly = top;
  Answers = {{WM_SETCURSOR, TRUE}};
  move("over a, top answering TRUE", a, 12, 12);
  Answers.clear();
  AnswersOnly = nullptr;
  move("over bare", bare, 10, 10);
  move("over top", top, 150, 100);
  SetCursor(busy);
  Click(a, 10, 10);
  PumpInput();
  Trace("clicked a: shape " + shape());
  SetCapture(a);
  move("over top, a holding the capture", top, 140, 100);
  ReleaseCapture();
  EnableWindow(a, FALSE);
  move("over a disabled", a, 10, 12);
  EnableWindow(a, TRUE);
  Recording = false;
  MovePointer(top, 150, 150);
  PumpInput();
  DestroyWindow(top);
}

// A top-level window disabled, as a message box disables its owner: WM_SETCURSOR with HTERROR
// as the pointer moves over it and at a press, which DefWindowProcW answers with a beep.
void SetCursorDisabled() {
  HWND top = Make("top", CLASS_NAME, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
  HWND a = Make("a", CLASS_NAME, WS_CHILD | WS_VISIBLE, 5, 5, 50, 40, top, 1);
  Pump();
  MovePointer(top, 150, 150);
  PumpInput();
  EnableWindow(top, FALSE);
  EXTRA extra({{WM_SETCURSOR, "WM_SETCURSOR"},
               {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"},
               {WM_LBUTTONUP, "WM_LBUTTONUP"}});
  Recording = true;
  MovePointer(a, 10, 10);
  PumpInput();
  Trace("moved over a");
  Click(a, 12, 12);
  PumpInput();
  Trace("clicked a");
  Recording = false;
  EnableWindow(top, TRUE);
  MovePointer(top, 150, 150);
  PumpInput();
  DestroyWindow(top);
}

// WM_CAPTURECHANGED: another window's SetCapture and ReleaseCapture end the capture; releasing
// nothing sends nothing. Apart, taking it when no window holds it and again when the window
// holds it already, the program's drag, which takes the capture at the press and gives it back
// at the release, and destroying the window holding it.
enum class CAPTURE_PART { AGAIN, CALLS, DRAG, DESTROYED };

void CaptureChanged(CAPTURE_PART part) {
  HWND top = Make("top", CLASS_NAME, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
  HWND a = Make("a", CLASS_NAME, WS_CHILD | WS_VISIBLE, 5, 5, 50, 40, top, 1);
  HWND b = Make("b", CLASS_NAME, WS_CHILD | WS_VISIBLE, 60, 5, 50, 40, top, 2);
  Pump();
  EXTRA extra({{WM_CAPTURECHANGED, "WM_CAPTURECHANGED"},
               {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"},
               {WM_LBUTTONUP, "WM_LBUTTONUP"}});
  Recording = true;
  if (part == CAPTURE_PART::DRAG) {
    OnMessage = [&](HWND window, UINT message, WPARAM, LPARAM) {
      if (window != a) return;
      if (message == WM_LBUTTONDOWN) SetCapture(a);
      if (message == WM_LBUTTONUP && GetCapture() == a) ReleaseCapture();
    };
    Click(a, 10, 10);
    PumpInput();
    OnMessage = nullptr;
    Trace("clicked a: capture " + NameOf(GetCapture()));
    Trace("SetCapture(b) " + NameOf(SetCapture(b)));
    ReleaseCapture();
    Pump();
    Recording = false;
    DestroyWindow(top);
    return;
  }
  if (part == CAPTURE_PART::AGAIN) {
    Trace("SetCapture(a) " + NameOf(SetCapture(a)));
    Trace("SetCapture(a) again " + NameOf(SetCapture(a)));
    Recording = false;
    ReleaseCapture();
    DestroyWindow(top);
    return;
  }
  if (part == CAPTURE_PART::DESTROYED) {
    SetCapture(b);
    DestroyWindow(b);
    Trace("b destroyed holding it: capture " + NameOf(GetCapture()));
    Pump();
    Recording = false;
    DestroyWindow(top);
    return;
  }
  SetCapture(a);
  const HWND before = SetCapture(b);
  Trace("SetCapture(b) " + NameOf(before) + ", capture " + NameOf(GetCapture()));
  Trace("SetCapture(top) " + NameOf(SetCapture(top)));
  const BOOL released = ReleaseCapture();
  Trace("ReleaseCapture " + Yes(released) + ", capture " + NameOf(GetCapture()));
  Trace("ReleaseCapture again " + Yes(ReleaseCapture()));
  Pump();
  Recording = false;
  DestroyWindow(top);
}

// The wheels through the system's input: the window under the pointer with the focus gets
// them, in WHEEL_DELTA steps, at the pointer's screen position; DefWindowProcW passes them to
// the parent, and a top-level window's to nobody. A child answering them itself keeps them.
void Wheels(bool horizontal) {
  HWND top = Make("top", CLASS_NAME, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
  HWND child = Make("child", CLASS_NAME, WS_CHILD | WS_VISIBLE, 5, 5, 50, 40, top, 1);
  Pump();
  SetFocus(child);
  MovePointer(child, 10, 10);
  PumpInput();
  LPARAM at = 0;
  OnMessage = [&](HWND window, UINT message, WPARAM, LPARAM lParam) {
    if (window == child && (message == WM_MOUSEWHEEL || message == WM_MOUSEHWHEEL)) at = lParam;
  };
  EXTRA extra({{WM_MOUSEWHEEL, "WM_MOUSEWHEEL"}, {WM_MOUSEHWHEEL, "WM_MOUSEHWHEEL"}});
  Recording = true;
  const auto turn = [&](const char* what, bool horizontal, int notches) {
    at = 0;
    TurnWheel(horizontal, notches);
    PumpInput();
    POINT cursor{};
    GetCursorPos(&cursor);
    Trace(std::string(what) + ", at the pointer " +
          Yes(short(LOWORD(at)) == cursor.x && short(HIWORD(at)) == cursor.y));
  };
  const UINT message = horizontal ? WM_MOUSEHWHEEL : WM_MOUSEWHEEL;
  turn("a notch", horizontal, 1);
  turn("two notches back", horizontal, -2);
  AnswersOnly = child;
  Answers = {{message, 0}};
  turn("a notch, the child answering", horizontal, 1);
  Answers.clear();
  AnswersOnly = nullptr;
  OnMessage = nullptr;
  Trace("DefWindowProcW of the top-level window " +
        Number(DefWindowProcW(top, message, MAKEWPARAM(0, WHEEL_DELTA), 0)));
  Pump();
  Recording = false;
  DestroyWindow(top);
}

const std::vector<std::pair<const char*, std::function<void()>>> CASES = {
    {"lines-solid", SolidLines},
    {"lines-dotted-opaque", [] { DottedLines(OPAQUE); }},
    {"lines-dotted-transparent", [] { DottedLines(TRANSPARENT); }},
    {"lines-dotted-joined", JoinedDottedLines},
    {"shapes-pen-brush", [] { Shapes(false, false); }},
    {"shapes-null-pen", [] { Shapes(true, false); }},
    {"shapes-null-brush", [] { Shapes(false, true); }},
    {"fillrect", FillRects},
    {"bitblt", Blits},
    {"stretchblt", Stretches},
    {"stretchblt-combining", [] { StretchModes({BLACKONWHITE, WHITEONBLACK}, false); }},
    {"stretchblt-deleting", [] { StretchModes({COLORONCOLOR}, false); }},
    {"stretchblt-mirrored", [] { StretchModes({BLACKONWHITE, COLORONCOLOR}, true); }},
    {"dib-layout", DibLayout},
    {"conversions", Conversions},
    {"messages-wide-characters", WideCharacters},
    {"windows-create-show", CreateAndShow},
    {"windows-move-hide", MoveAndHide},
    {"windows-focus-destroy", FocusAndDestroy},
    {"defwindowproc", DefaultAnswers},
    {"edit", EditControl},
    {"button", PushButton},
    {"accelerators", Accelerators},
    {"accelerators-keys", AcceleratorKeys},
    {"minmaxinfo", MinMaxInfo},
    {"edit-ansi", EditAnsi},
    {"enable-focus-capture", EnableFocusCapture},
    {"focus-hidden", FocusHidden},
    {"destroy-focused-edit", DestroyFocused},
    {"alt-f4", AltF4},
    {"message-box", [] { MessageBoxes(MB_OK | MB_ICONERROR); }},
    {"message-box-hand", [] { MessageBoxes(MB_ICONHAND); }},
    {"loop-quit", LoopQuit},
    {"pens-wide", WidePens},
    {"pens-wide-picture", WidePenPicture},
    {"conversions-invalid", [] { InvalidConversions(false); }},
    {"conversions-flags", [] { InvalidConversions(true); }},
    {"button-default", ButtonDefault},
    {"button-click-disabled", ButtonClickDisabled},
    {"edit-multiline", [] { EditMultiline(false); }},
    {"edit-multiline-notifications", [] { EditMultiline(true); }},
    {"edit-lone-return", [] { EditMultiline(false, true); }},
    {"edit-keys-scroll", EditKeysScroll},
    {"text", Text},
    {"paint", Painting},
    {"geometry", Geometry},
    {"mouse-messages", MouseMessages},
    {"sizing", Sizing},
    {"windowpos", WindowPos},
    {"text-empty-extent", [] { Trace("as high as the font " + Yes(EmptyExtentHeight)); }},
    {"paint-destroyed", [] { Trace("UpdateWindow " + Yes(DestroyedUpdate)); }},
    {"minmaxinfo-at-show", [] { Trace("WM_GETMINMAXINFO asked " + Yes(MinMaxAtShow)); }},
    {"owned-windows", OwnedWindows},
    {"create-order", CreationOrder},
    {"windowpos-defaults", WindowPosDefaults},
    {"class-double-clicks", ClassDoubleClicks},
    {"class-redraw", ClassRedraw},
    {"class-own-dc", ClassOwnDc},
    {"class-background", ClassBackground},
    {"global-memory", GlobalMemory},
    {"clipboard", ClipboardCalls},
    {"clipboard-no-owner", ClipboardWithoutOwner},
    {"timers", Timers},
    {"cursor-shapes", CursorShapes},
    {"set-cursor-message", SetCursorMessages},
    {"set-cursor-disabled", SetCursorDisabled},
    {"capture-again", [] { CaptureChanged(CAPTURE_PART::AGAIN); }},
    {"capture-changed", [] { CaptureChanged(CAPTURE_PART::CALLS); }},
    {"capture-drag", [] { CaptureChanged(CAPTURE_PART::DRAG); }},
    {"capture-destroyed", [] { CaptureChanged(CAPTURE_PART::DESTROYED); }},
    {"wheel-to-parent", [] { Wheels(false); }},
    {"wheel-horizontal", [] { Wheels(true); }},
    {"message-box-information", [] { MessageBoxes(MB_OK | MB_ICONINFORMATION); }},
};

}  // namespace

int main() {
#ifndef _WIN32
  HEADLESS::Install();
#endif
  RegisterRecordingClass();
  RegisterFormClass();
  RegisterBareClass();
  for (const auto& [name, run] : CASES) {
    CaseName = name;
    run();
  }
  return 0;
}
