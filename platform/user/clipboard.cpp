// USER32's clipboard over the display driver's: the program's formats are kept here, in the
// global memory blocks they were set with, and handed to the desktop when the clipboard is
// closed, in the forms other programs read there.
#include <platform/driver.h>
#include <platform/user/window_manager.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace PLATFORM::USER {
namespace {

constexpr UINT FIRST_REGISTERED_FORMAT = 0xC000;
constexpr UINT LAST_REGISTERED_FORMAT = 0xFFFF;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD BI_BITFIELDS = 3;

struct CLIPBOARD {
  bool Open = false;
  HWND OpenedBy = nullptr;
  HWND Owner = nullptr;
  std::vector<std::pair<UINT, HGLOBAL>> Data;  // in the order the formats were first set
  bool Changed = false;  // emptied or set since opened: the desktop is told on closing
  bool Published = false;  // the desktop holds what Data holds, until it takes other data
};

struct MODULE {
  CLIPBOARD Clipboard;
  // Registered names outlive ResetWindowManager, as on Windows they outlive the program.
  std::vector<std::u16string> FormatNames;  // FIRST_REGISTERED_FORMAT onwards
};

MODULE& Module() {
  static MODULE module;
  return module;
}

BOOL Fail(DWORD code) {
  SetLastError(code);
  return FALSE;
}

// A live global memory block, of any size (none included).
bool IsBlock(HGLOBAL memory) {
  SetLastError(ERROR_SUCCESS);
  return GlobalSize(memory) > 0 || GetLastError() == ERROR_SUCCESS;
}

char16_t AsciiLower(char16_t unit) {
  return unit >= u'A' && unit <= u'Z' ? char16_t(unit - u'A' + u'a') : unit;
}

bool SameName(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](char16_t x, char16_t y) { return AsciiLower(x) == AsciiLower(y); });
}

void FreeData(CLIPBOARD& clipboard) {
  for (auto& [format, memory] : clipboard.Data) GlobalFree(memory);
  clipboard.Data.clear();
}

// Once the desktop's clipboard holds other data (text copied in this program or another), the
// program's formats and owner are gone, as they would be after another program emptied it.
void DropReplaced(CLIPBOARD& clipboard) {
  if (!clipboard.Published || Driver().HoldsClipboardData()) return;
  FreeData(clipboard);
  clipboard.Owner = nullptr;
  clipboard.Published = false;
}

std::string BytesOf(HGLOBAL memory) {
  const auto* bytes = static_cast<const char*>(GlobalLock(memory));
  std::string copy(bytes ? bytes : "", bytes ? GlobalSize(memory) : 0);
  if (bytes) GlobalUnlock(memory);
  return copy;
}

DWORD ReadDword(const std::string& bytes, std::size_t at) {
  DWORD value = 0;
  if (at + 4 <= bytes.size()) std::memcpy(&value, bytes.data() + at, 4);
  return value;
}

// A DIB (a header, colour table or masks, pixels) as a BMP file: the file header before it,
// whose offset of the pixels skips the header and its table. Empty for a block too short to be
// a DIB.
std::string BmpFile(const std::string& dib) {
  const DWORD headerSize = ReadDword(dib, 0);
  if (dib.size() < 40 || headerSize < 40 || headerSize > dib.size()) return {};
  WORD bitCount = 0;
  std::memcpy(&bitCount, dib.data() + 14, 2);
  const DWORD compression = ReadDword(dib, 16), coloursUsed = ReadDword(dib, 32);
  DWORD table = coloursUsed * 4;
  if (bitCount <= 8 && coloursUsed == 0) table = (DWORD(1) << bitCount) * 4;
  if (compression == BI_BITFIELDS && headerSize == 40) table = 12;
  const DWORD fileSize = DWORD(14 + dib.size()), offset = 14 + headerSize + table;
  std::string file = "BM";
  for (DWORD field : {fileSize, DWORD(0), offset}) {
    file.append(reinterpret_cast<const char*>(&field), 4);
  }
  return file + dib;
}

UINT RegisteredFormat(std::u16string_view name) {
  const auto& names = Module().FormatNames;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (SameName(names[i], name)) return FIRST_REGISTERED_FORMAT + UINT(i);
  }
  return 0;
}

// The forms the desktop gets: CF_DIB as a BMP file, "PNG" as it is, in the order set.
std::vector<CLIPBOARD_ITEM> DesktopItems(const CLIPBOARD& clipboard) {
  const UINT png = RegisteredFormat(u"PNG");
  std::vector<CLIPBOARD_ITEM> items;
  for (const auto& [format, memory] : clipboard.Data) {
    if (format == CF_DIB) {
      std::string file = BmpFile(BytesOf(memory));
      if (!file.empty()) items.push_back({"image/bmp", std::move(file)});
    } else if (png != 0 && format == png) {
      items.push_back({"image/png", BytesOf(memory)});
    }
  }
  return items;
}

}  // namespace

void ResetClipboard() {
  CLIPBOARD& clipboard = Module().Clipboard;
  FreeData(clipboard);
  clipboard = CLIPBOARD{};
}

}  // namespace PLATFORM::USER

using namespace PLATFORM;
using namespace PLATFORM::USER;

BOOL OpenClipboard(HWND owner) {
  CLIPBOARD& clipboard = Module().Clipboard;
  if (owner && !Find(owner)) return Fail(ERROR_INVALID_WINDOW_HANDLE);
  if (clipboard.Open && clipboard.OpenedBy != owner) return Fail(ERROR_ACCESS_DENIED);
  DropReplaced(clipboard);
  clipboard.Open = true;
  clipboard.OpenedBy = owner;
  return TRUE;
}

BOOL CloseClipboard() {
  CLIPBOARD& clipboard = Module().Clipboard;
  if (!clipboard.Open) return Fail(ERROR_CLIPBOARD_NOT_OPEN);
  clipboard.Open = false;
  clipboard.OpenedBy = nullptr;
  if (!std::exchange(clipboard.Changed, false)) return TRUE;
  Driver().SetClipboardData(DesktopItems(clipboard));
  clipboard.Published = true;
  return TRUE;
}

BOOL EmptyClipboard() {
  CLIPBOARD& clipboard = Module().Clipboard;
  if (!clipboard.Open) return Fail(ERROR_CLIPBOARD_NOT_OPEN);
  FreeData(clipboard);
  clipboard.Owner = clipboard.OpenedBy;
  clipboard.Changed = true;
  return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE memory) {
  CLIPBOARD& clipboard = Module().Clipboard;
  if (!clipboard.Open || !clipboard.Owner || clipboard.Owner != clipboard.OpenedBy) {
    Fail(ERROR_CLIPBOARD_NOT_OPEN);
    return nullptr;
  }
  if (format == 0 || !memory || !IsBlock(memory)) {
    Fail(format != 0 && memory ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto held = std::find_if(clipboard.Data.begin(), clipboard.Data.end(),
                           [format](const auto& entry) { return entry.first == format; });
  if (held == clipboard.Data.end()) {
    clipboard.Data.emplace_back(format, memory);
  } else if (held->second != memory) {
    GlobalFree(std::exchange(held->second, memory));
  }
  clipboard.Changed = true;
  return memory;
}

HANDLE GetClipboardData(UINT format) {
  const CLIPBOARD& clipboard = Module().Clipboard;
  if (!clipboard.Open) {
    Fail(ERROR_CLIPBOARD_NOT_OPEN);
    return nullptr;
  }
  for (const auto& [held, memory] : clipboard.Data) {
    if (held == format) return memory;
  }
  return nullptr;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  CLIPBOARD& clipboard = Module().Clipboard;
  if (!clipboard.Open) DropReplaced(clipboard);
  return std::any_of(clipboard.Data.begin(), clipboard.Data.end(),
                     [format](const auto& entry) { return entry.first == format; })
             ? TRUE
             : FALSE;
}

HWND GetClipboardOwner() {
  CLIPBOARD& clipboard = Module().Clipboard;
  if (!clipboard.Open) DropReplaced(clipboard);
  return clipboard.Owner;
}

UINT RegisterClipboardFormatW(LPCWSTR name) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const std::u16string_view wanted(name);
  if (UINT format = RegisteredFormat(wanted)) return format;
  auto& names = Module().FormatNames;
  if (FIRST_REGISTERED_FORMAT + names.size() > LAST_REGISTERED_FORMAT) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  names.emplace_back(wanted);
  return FIRST_REGISTERED_FORMAT + UINT(names.size() - 1);
}
