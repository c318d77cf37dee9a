// Window classes, icons, cursors and system metrics.
#include <platform/kernel/resources.h>
#include <platform/kernel/utf.h>
#include <platform/user/window_manager.h>

#include <algorithm>

namespace PLATFORM {
namespace USER {
namespace {

std::vector<std::unique_ptr<ICON>>& Icons() { return Registry().Icons; }

std::vector<std::unique_ptr<CURSOR>>& Cursors() { return Registry().Cursors; }

char16_t Folded(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c; }

bool SameName(std::u16string_view a, std::u16string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char16_t x, char16_t y) { return Folded(x) == Folded(y); });
}

// A pointer below 0x10000 is a number in place of a name, as Win32 passes atoms and resource ids.
// Null counts as id 0, so callers that treat null differently test it first.
bool IsResourceId(const void* name) { return reinterpret_cast<UINT_PTR>(name) < 0x10000; }

ICON* FindIcon(const std::string& name) {
  for (auto& icon : Icons()) {
    if (icon->Name == name) return icon.get();
  }
  return nullptr;
}

// The handle is tied to the ICON's address, which holds because the list owns each icon through a
// unique_ptr: growing the list moves the pointers, not the icons.
ICON& AddIcon(const std::string& name) {
  auto icon = std::make_unique<ICON>();
  icon->Name = name;
  icon->Handle = ToHandle<HICON>(AllocateHandle(HANDLE_KIND::ICON, icon.get()));
  Icons().push_back(std::move(icon));
  return *Icons().back();
}

// The program's icon resource `name` as an icon of its own, nullptr when there is none.
ICON* LoadResourceIcon(const std::string& name) {
  KERNEL::ICON_SOURCE source = KERNEL::FindIconResource(name);
  if (!source) return nullptr;
  ICON_IMAGE image = source();
  ICON& icon = AddIcon(name);
  icon.Drawing = KERNEL::FindIconDrawing(name);
  // Without usable pixels the icon still gets its handle; its empty Pixels make ApplyIcon leave
  // the window alone.
  if (image.Pixels && image.Width > 0 && image.Height > 0) {
    icon.Pixels.assign(image.Pixels, image.Pixels + std::size_t(image.Width) * image.Height);
    icon.Width = image.Width;
    icon.Height = image.Height;
  }
  return &icon;
}

// System icons (IDI_*) have no pixels: whoever shows one draws it.
std::string IconName(LPCSTR name) {
  if (IsResourceId(name)) return "#" + std::to_string(reinterpret_cast<UINT_PTR>(name));
  return name;
}

constexpr UINT_PTR FIRST_SYSTEM_ICON = 32512;
constexpr UINT_PTR LAST_SYSTEM_ICON = 32518;
constexpr UINT_PTR FIRST_SYSTEM_CURSOR = 32512;
constexpr UINT_PTR LAST_SYSTEM_CURSOR = 32651;

// Adds a class for both RegisterClass functions and returns its atom, or 0 for an empty name, a
// missing window procedure, a name already taken (ASCII capitals aside) or a full list.
ATOM Register(std::u16string name, const WNDCLASSW& source) {
  if (name.empty() || !source.lpfnWndProc) return 0;
  REGISTRY& registry = Registry();
  for (auto& existing : registry.Classes) {
    if (SameName(existing->Name, name)) return 0;
  }
  // The last class let in gets atom 0xC000, which still fits ATOM's 16 bits and stays below the
  // 0x10000 where IsResourceId starts to see a pointer.
  if (registry.Classes.size() >= 0xC000) return 0;
  auto windowClass = std::make_unique<WINDOW_CLASS>();
  windowClass->Name = std::move(name);
  windowClass->Style = source.style;
  windowClass->Proc = source.lpfnWndProc;
  windowClass->Icon = source.hIcon;
  windowClass->Cursor = source.hCursor;
  windowClass->Background = source.hbrBackground;
  registry.Classes.push_back(std::move(windowClass));
  // The atom is the class's position counted from 1: the first class gets 1 and FindClass reads it
  // back from index 0. Taking a class out of the list or reordering it would make atoms already
  // handed out name other classes.
  return ATOM(registry.Classes.size());
}

}  // namespace

const WINDOW_CLASS* FindClass(LPCWSTR nameOrAtom) {
  REGISTRY& registry = Registry();
  if (!nameOrAtom) return nullptr;
  if (IsResourceId(nameOrAtom)) {
    auto atom = reinterpret_cast<UINT_PTR>(nameOrAtom);
    auto& classes = registry.Classes;
    return atom >= 1 && atom <= classes.size() ? classes[atom - 1].get() : nullptr;
  }
  std::u16string_view name(nameOrAtom);
  for (auto& windowClass : registry.Classes) {
    if (SameName(windowClass->Name, name)) return windowClass.get();
  }
  return nullptr;
}

// Gives a top-level window its class's icon, first as the one picture the resource holds, then in
// several sizes where the icon can be drawn. Without a native window it does nothing, so it has to
// be called once there is one.
void ApplyIcon(WINDOW& top) {
  if (!top.Top || !top.Top->Native || !top.Class) return;
  auto* icon = Lookup<ICON>(top.Class->Icon, HANDLE_KIND::ICON);
  if (!icon || icon->Pixels.empty()) return;
  Driver().SetNativeIcon(top.Top->Native, icon->Pixels.data(), icon->Width, icon->Height);
  if (!icon->Drawing) return;
  // The sizes desktops show a window's icon at, from a task list to a switcher.
  constexpr int SIZES[] = {16, 32, 48, 64, 128, 256};
  // The drawing is done once per icon and kept, so further windows of the class reuse the
  // pictures. Entry i of Drawn belongs to SIZES[i].
  if (icon->Drawn.empty()) {
    for (int size : SIZES) icon->Drawn.push_back(icon->Drawing(size));
  }
  std::vector<ICON_PICTURE> pictures;
  for (std::size_t i = 0; i < std::size(SIZES); ++i) {
    const int size = SIZES[i];
    // A picture must have size times size pixels, 256 for size 16. One that doesn't drops the
    // whole set, and the window keeps the icon set above.
    if (icon->Drawn[i].size() != std::size_t(size) * std::size_t(size)) return;
    pictures.push_back({icon->Drawn[i].data(), size, size});
  }
  Driver().SetNativeIcons(top.Top->Native, pictures);
}

}  // namespace USER
}  // namespace PLATFORM

using namespace PLATFORM;
using namespace PLATFORM::USER;

ATOM RegisterClassA(const WNDCLASSA* windowClass) {
  if (!windowClass || !windowClass->lpszClassName || IsResourceId(windowClass->lpszClassName)) {
    return 0;
  }
  WNDCLASSW wide{};
  wide.style = windowClass->style;
  wide.lpfnWndProc = windowClass->lpfnWndProc;
  wide.hInstance = windowClass->hInstance;
  wide.hIcon = windowClass->hIcon;
  wide.hCursor = windowClass->hCursor;
  wide.hbrBackground = windowClass->hbrBackground;
  return Register(KERNEL::Utf8ToUtf16(windowClass->lpszClassName), wide);
}

ATOM RegisterClassW(const WNDCLASSW* windowClass) {
  if (!windowClass || !windowClass->lpszClassName || IsResourceId(windowClass->lpszClassName)) {
    return 0;
  }
  return Register(windowClass->lpszClassName, *windowClass);
}

// The instance is not looked at: the program is the process's one module.
HICON LoadIconA(HINSTANCE, LPCSTR name) {
  if (!name) return nullptr;
  std::string key = IconName(name);
  // An icon loaded before is answered from the list, so one name gives one handle and its pixels
  // are not copied again.
  if (ICON* icon = FindIcon(key)) return icon->Handle;
  auto id = reinterpret_cast<UINT_PTR>(name);
  if (IsResourceId(name)) {
    return id >= FIRST_SYSTEM_ICON && id <= LAST_SYSTEM_ICON ? AddIcon(key).Handle : nullptr;
  }
  ICON* icon = LoadResourceIcon(key);
  return icon ? icon->Handle : nullptr;
}

HCURSOR LoadCursorA(HINSTANCE, LPCSTR name) {
  auto id = reinterpret_cast<UINT_PTR>(name);
  if (!IsResourceId(name) || id < FIRST_SYSTEM_CURSOR || id > LAST_SYSTEM_CURSOR) return nullptr;
  for (auto& cursor : Cursors()) {
    if (cursor->Id == id) return cursor->Handle;
  }
  // A cursor object is made at the first request for its id. Later requests get the same handle,
  // which lets SetCursor compare handles to see that nothing changes.
  auto cursor = std::make_unique<CURSOR>();
  cursor->Id = id;
  cursor->Handle = ToHandle<HCURSOR>(AllocateHandle(HANDLE_KIND::CURSOR, cursor.get()));
  Cursors().push_back(std::move(cursor));
  return Cursors().back()->Handle;
}

// The shape goes to the desktop as the system cursor's number; a handle that is no cursor hides
// the pointer, as SetCursor(NULL) does.
HCURSOR SetCursor(HCURSOR handle) {
  STATE& state = State();
  HCURSOR previous = state.ShownCursor;
  if (handle == previous) return previous;
  auto* cursor = Lookup<CURSOR>(handle, HANDLE_KIND::CURSOR);
  state.ShownCursor = cursor ? handle : nullptr;
  Driver().SetNativeCursor(cursor ? cursor->Id : 0);
  return previous;
}

HCURSOR GetCursor() { return State().ShownCursor; }

int GetSystemMetrics(int index) {
  constexpr int SCROLL_BAR = 17;
  constexpr int DOUBLE_CLICK_SIZE = 4;
  RECT frame = Driver().FrameInsets();
  switch (index) {
    case SM_CXSCREEN: return Driver().ScreenSize().cx;
    case SM_CYSCREEN: return Driver().ScreenSize().cy;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL: return SCROLL_BAR;
    // The top inset is the caption plus a border taken to be as thick as the bottom one: 30 above
    // and 4 below give 26.
    case SM_CYCAPTION: return frame.top - frame.bottom;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXFRAME: return frame.left;
    case SM_CYFRAME: return frame.bottom;
    case SM_CXMINTRACK: return frame.left + frame.right;
    case SM_CYMINTRACK: return frame.top + frame.bottom;
    // At its largest a window covers the screen with its client area, the frame lying outside: a
    // screen 1920 wide with 4 on each side gives 1928.
    case SM_CXMAXTRACK: return Driver().ScreenSize().cx + frame.left + frame.right;
    case SM_CYMAXTRACK: return Driver().ScreenSize().cy + frame.top + frame.bottom;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return DOUBLE_CLICK_SIZE;
    default: return 0;
  }
}
