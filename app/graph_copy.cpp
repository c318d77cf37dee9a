#include <app/graph_copy.h>

#include <app/graph_picture.h>
#include <app/main_window.h>
#include <winapi/strings.h>

#include <cstring>
#include <optional>
#include <utility>

namespace graph_copy {
namespace {

using WINAPI::FORMS::THANDLER_VALUES;

struct MODULE {
  HWND FocusBeforeCopy = nullptr;  // noted at each accelerator, taken by the copy it starts
};

MODULE Module;

// A movable global block holding a copy of `bytes`, freed unless the clipboard took it.
class GLOBAL_BLOCK {
 public:
  explicit GLOBAL_BLOCK(const std::string& bytes)
      : Memory_(GlobalAlloc(GMEM_MOVEABLE, bytes.size())) {
    void* at = Memory_ ? GlobalLock(Memory_) : nullptr;
    if (!at) {
      Free();
      return;
    }
    std::memcpy(at, bytes.data(), bytes.size());
    GlobalUnlock(Memory_);
  }
  ~GLOBAL_BLOCK() { Free(); }
  GLOBAL_BLOCK(const GLOBAL_BLOCK&) = delete;
  GLOBAL_BLOCK& operator=(const GLOBAL_BLOCK&) = delete;

  HGLOBAL Get() const { return Memory_; }
  // Hands the block to the clipboard; false (and the block still this one's) when refused.
  bool SetAs(UINT format) {
    if (!SetClipboardData(format, Memory_)) return false;
    Memory_ = nullptr;
    return true;
  }

 private:
  void Free() {
    if (Memory_) GlobalFree(Memory_);
    Memory_ = nullptr;
  }
  HGLOBAL Memory_;
};

// The clipboard, open for as long as this lives.
class OPEN_CLIPBOARD {
 public:
  explicit OPEN_CLIPBOARD(HWND owner) : Open_(OpenClipboard(owner) != FALSE) {}
  ~OPEN_CLIPBOARD() {
    if (Open_) CloseClipboard();
  }
  OPEN_CLIPBOARD(const OPEN_CLIPBOARD&) = delete;
  OPEN_CLIPBOARD& operator=(const OPEN_CLIPBOARD&) = delete;
  explicit operator bool() const { return Open_; }

 private:
  bool Open_;
};

}  // namespace

std::string Dib(const WINAPI::BITMAPS::TBITMAP& bitmap) {
  if (!bitmap.Bits || bitmap.BitCount != 32 || bitmap.Width <= 0 || bitmap.Height <= 0) return {};
  const std::size_t pixelBytes = std::size_t(bitmap.Width) * std::size_t(bitmap.Height) * 4;
  BITMAPINFOHEADER header{};
  header.biSize = DWORD(sizeof header);
  header.biWidth = bitmap.Width;
  header.biHeight = bitmap.Height;
  header.biPlanes = 1;
  header.biBitCount = 32;
  header.biCompression = BI_RGB;
  header.biSizeImage = DWORD(pixelBytes);
  std::string dib(reinterpret_cast<const char*>(&header), sizeof header);
  dib.append(static_cast<const char*>(bitmap.Bits), pixelBytes);
  return dib;
}

std::string Copy(HWND owner, const WINAPI::BITMAPS::TBITMAP& bitmap) {
  const std::string dib = Dib(bitmap);
  if (dib.empty()) return "нет графика";
  const std::optional<std::string> png = graph_picture::PngBytes(bitmap);
  if (!png) return "не удалось записать PNG";
  const UINT pngFormat = RegisterClipboardFormatW(WINAPI::STRINGS::ToWide("PNG").Text);
  if (pngFormat == 0) return "формат PNG не зарегистрирован";
  GLOBAL_BLOCK dibBlock(dib), pngBlock(*png);
  if (!dibBlock.Get() || !pngBlock.Get()) return "не хватает памяти";
  {
    OPEN_CLIPBOARD clipboard(owner);
    if (!clipboard) return "буфер обмена занят другой программой";
    // The PNG first: a desktop offers the formats in that order, and it is the smaller.
    if (!EmptyClipboard() || !pngBlock.SetAs(pngFormat) || !dibBlock.SetAs(CF_DIB)) {
      return "буфер обмена не принял рисунок";
    }
  }
  // Closed, the clipboard has gone to the desktop, which may have refused it.
  if (!IsClipboardFormatAvailable(CF_DIB)) return "рабочий стол не принял рисунок";
  return {};
}

// The target's command, after its accelerator focused the hidden target.
void CopyGraph(THANDLER_VALUES& values) {
  const HWND form = values.Wnd;
  const HWND focus = std::exchange(Module.FocusBeforeCopy, nullptr);
  SetFocus(focus && IsChild(form, focus) ? focus : form);
  const std::string reason = Copy(form, main_window::State.GraphBitmap);
  if (!reason.empty()) WINAPI::FORMS::ShowError("Рисунок не скопирован: " + reason);
}

void OnAccelerator(THANDLER_VALUES& values) {
  // Any accelerator's command: the key's target takes the focus after this handler.
  if (HIWORD(values.WParam) == 1 && values.LParam == 0) Module.FocusBeforeCopy = GetFocus();
}

}  // namespace graph_copy
