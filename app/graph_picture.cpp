/*
 * Encodes the graph's bitmap as a PNG, either into memory or into a new file in the user's
 * pictures folder. Save finds the folder, derives the name from the time, writes a temporary file
 * beside the target and then gives it the final name without replacing an existing file, so an
 * unfinished picture does not appear under that name. Windows encodes through WritePng and the
 * system's COM encoder, other systems through png_picture. Both begin at TopRow and step backwards
 * in memory, because the bitmap stores its bottom row first.
 */
#ifdef _WIN32
// The system's COM headers use its WINAPI macro, which the program's interface header takes
// away (the framework's namespace has that name): they come first.
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>
#include <wincodec.h>
#endif

#include <app/graph_picture.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <system_error>
#include <vector>

#ifndef _WIN32
#include <tools/png_picture.h>

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>
#endif

namespace graph_picture {

namespace {

namespace fs = std::filesystem;

// The bitmap's top row; rows follow upwards in memory.
const std::uint32_t* TopRow(const WINAPI::BITMAPS::TBITMAP& bitmap) {
  // Needs pixels and a positive height. For 300x200 the top row starts 199 * 300 = 59700 pixels
  // into the block.
  return static_cast<const std::uint32_t*>(bitmap.Bits) +
         std::size_t(bitmap.Height - 1) * std::size_t(bitmap.Width);
}

#ifdef _WIN32

std::string Utf8(const std::wstring& wide) {
  // The first call only measures, the second fills. The explicit size leaves the terminating NUL
  // out of the count, and an empty input gives an empty string.
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), int(wide.size()), nullptr, 0,
                                         nullptr, nullptr);
  std::string text(std::size_t(std::max(length, 0)), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), int(wide.size()), text.data(), length, nullptr,
                      nullptr);
  return text;
}

std::wstring Wide(const std::string& text) {
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), int(text.size()), nullptr, 0);
  std::wstring wide(std::size_t(std::max(length, 0)), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.c_str(), int(text.size()), wide.data(), length);
  return wide;
}

std::string SystemReason(DWORD code) {
  wchar_t* text = nullptr;
  // With ALLOCATE_BUFFER the system allocates the text and stores its address through the cast
  // pointer, so it must be released with LocalFree. IGNORE_INSERTS leaves placeholders as they
  // are, since no arguments are supplied for them.
  FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                     FORMAT_MESSAGE_IGNORE_INSERTS,
                 nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string reason = text ? Utf8(text) : "error " + std::to_string(code);
  if (text) LocalFree(text);
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r')) reason.pop_back();
  return reason;
}

// Owns one COM reference and releases it at the end of the scope. Taking its address gives the
// inner pointer for a call to fill, which must happen only while it is empty, or the old reference
// is lost. Hand on Pointer rather than a copy of the object, since each copy would release the
// same reference.
template <typename INTERFACE>
struct COM_POINTER {
  INTERFACE* Pointer = nullptr;
  ~COM_POINTER() {
    if (Pointer) Pointer->Release();
  }
  INTERFACE* operator->() const { return Pointer; }
  INTERFACE** operator&() { return &Pointer; }
};

// The pixels through the system's PNG encoder, rows top-down with an opaque alpha, into the
// stream `open` prepares.
HRESULT WritePng(const std::function<HRESULT(IWICStream*)>& open,
                 const WINAPI::BITMAPS::TBITMAP& bitmap) {
  const HRESULT started = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  // Success includes the case where COM was already initialised on this thread, and that also has
  // to be balanced. After a failure, such as a thread set up with another threading model,
  // CoUninitialize must not be called.
  const bool initialised = SUCCEEDED(started);
  HRESULT result = S_OK;
  {
    // The inner block ends before CoUninitialize, so that the interfaces are released while COM is
    // still available.
    COM_POINTER<IWICImagingFactory> factory;
    COM_POINTER<IWICStream> stream;
    COM_POINTER<IWICBitmapEncoder> encoder;
    COM_POINTER<IWICBitmapFrameEncode> frame;
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
    const UINT width = UINT(bitmap.Width), height = UINT(bitmap.Height), stride = width * 4;
    // From here each step runs only if the one before succeeded, so result keeps the first
    // failure.
    result = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IWICImagingFactory, reinterpret_cast<void**>(&factory));
    if (SUCCEEDED(result)) result = factory->CreateStream(&stream);
    if (SUCCEEDED(result)) result = open(stream.Pointer);
    if (SUCCEEDED(result)) result = factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder);
    if (SUCCEEDED(result)) result = encoder->Initialize(stream.Pointer, WICBitmapEncoderNoCache);
    if (SUCCEEDED(result)) result = encoder->CreateNewFrame(&frame, nullptr);
    if (SUCCEEDED(result)) result = frame->Initialize(nullptr);
    if (SUCCEEDED(result)) result = frame->SetSize(width, height);
    if (SUCCEEDED(result)) result = frame->SetPixelFormat(&format);
    // SetPixelFormat may replace the requested format by the nearest one the encoder supports. The
    // rows below are laid out as BGRA and would be misread under another.
    if (SUCCEEDED(result) && format != GUID_WICPixelFormat32bppBGRA) result = E_FAIL;
    std::vector<std::uint32_t> row(width);
    const std::uint32_t* top = TopRow(bitmap);
    for (UINT y = 0; SUCCEEDED(result) && y < height; ++y) {
      // Row y of the picture lies y rows before the top one in memory; the signed types make the
      // step backwards possible.
      const std::uint32_t* source = top - std::ptrdiff_t(y) * std::ptrdiff_t(width);
      // Works on a copy of the row, leaving the bitmap as it is. The alpha is the highest byte:
      // 0x00123456 becomes 0xFF123456.
      std::transform(source, source + width, row.begin(),
                     [](std::uint32_t p) { return p | 0xFF000000u; });
      result = frame->WritePixels(1, stride, stride, reinterpret_cast<BYTE*>(row.data()));
    }
    // The frame has to be committed before the encoder, which completes the file.
    if (SUCCEEDED(result)) result = frame->Commit();
    if (SUCCEEDED(result)) result = encoder->Commit();
  }
  if (initialised) CoUninitialize();
  return result;
}

#endif

}  // namespace

std::string FileName(std::time_t when) {
  std::tm local{};
#ifdef _WIN32
  // The two functions do the same with their arguments in opposite order.
  localtime_s(&local, &when);
#else
  localtime_r(&when, &local);
#endif
  char name[64];
  // Names differ by the second, so a second save within the same second meets an existing file and
  // is refused by Save. The time has no colons, which Windows file names do not allow.
  std::strftime(name, sizeof name, "vendrix-%Y-%m-%d-%H%M%S.png", &local);
  return name;
}

#ifdef _WIN32

std::string PicturesFolder(std::string& reason) {
  wchar_t* folder = nullptr;
  const HRESULT result = SHGetKnownFolderPath(FOLDERID_Pictures, KF_FLAG_CREATE, nullptr, &folder);
  std::string path;
  if (SUCCEEDED(result) && folder) {
    path = Utf8(folder);
  } else {
    reason = "the Pictures folder is not known: " + SystemReason(DWORD(result));
  }
  // The caller frees this memory whether or not the call succeeded, hence outside the branches.
  if (folder) CoTaskMemFree(folder);
  return path;
}

std::optional<std::string> PngBytes(const WINAPI::BITMAPS::TBITMAP& bitmap) {
  if (!bitmap.Bits) return std::nullopt;
  COM_POINTER<IStream> memory;
  // TRUE ties the memory block to the stream: it is freed with the last reference, so the bytes
  // are copied out before this function returns.
  if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &memory))) return std::nullopt;
  const HRESULT written = WritePng(
      [&memory](IWICStream* stream) { return stream->InitializeFromIStream(memory.Pointer); },
      bitmap);
  HGLOBAL block = nullptr;
  STATSTG status{};
  if (FAILED(written) || FAILED(GetHGlobalFromStream(memory.Pointer, &block)) ||
      FAILED(memory->Stat(&status, STATFLAG_NONAME))) {
    return std::nullopt;
  }
  const auto* bytes = static_cast<const char*>(GlobalLock(block));
  if (!bytes) return std::nullopt;
  // The block can be larger than what was written to it; the length comes from the stream's own
  // size.
  std::string png(bytes, std::size_t(status.cbSize.QuadPart));
  GlobalUnlock(block);
  return png;
}

SAVED Save(const WINAPI::BITMAPS::TBITMAP& bitmap, std::time_t when) {
  SAVED saved;
  const std::string folderText = PicturesFolder(saved.Reason);
  if (folderText.empty()) return saved;
  const fs::path folder(Wide(folderText));
  const fs::path target = folder / Wide(FileName(when));
  // Set before anything is written, so that a failed save also tells which file was meant.
  saved.Path = Utf8(target.wstring());
  std::error_code error;
  fs::create_directories(folder, error);
  wchar_t temporary[MAX_PATH];
  // Given 0 as its number, GetTempFileNameW picks a free name and creates the file. It lies in the
  // target's folder, so the later move is a rename on the same volume.
  if (error || !bitmap.Bits || GetTempFileNameW(folder.c_str(), L"vdx", 0, temporary) == 0) {
    saved.Reason = error ? error.message() : SystemReason(GetLastError());
    return saved;
  }
  // WritePng has released the stream when it returns, so the file is closed by the time it is
  // moved or deleted.
  const HRESULT written = WritePng(
      [&temporary](IWICStream* stream) {
        return stream->InitializeFromFilename(temporary, GENERIC_WRITE);
      },
      bitmap);
  if (FAILED(written)) {
    saved.Reason = SystemReason(DWORD(written));
  } else if (!MoveFileExW(temporary, target.c_str(), MOVEFILE_WRITE_THROUGH)) {
    // Read at once, before another system call can change it. The move was not given leave to
    // replace, so an existing target arrives here as an error.
    const DWORD code = GetLastError();
    saved.Reason = code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS
                       ? "файл с таким именем уже есть"
                       : SystemReason(code);
  } else {
    saved.Ok = true;
    return saved;
  }
  // Only failures come this far; after a successful move the temporary name is gone.
  DeleteFileW(temporary);
  return saved;
}

#else

std::string PicturesFolder(std::string& reason) {
  const char* home = std::getenv("HOME");
  if (!home || !*home) {
    reason = "не задана переменная HOME";
    return {};
  }
  std::string named;
  // When the tool is missing or gives no answer, `named` stays empty and the folder under HOME is
  // used.
  if (std::FILE* answer = popen("xdg-user-dir PICTURES 2>/dev/null", "r")) {
    char line[4096];
    if (std::fgets(line, sizeof line, answer)) named = line;
    pclose(answer);
  }
  while (!named.empty() && (named.back() == '\n' || named.back() == '/')) named.pop_back();
  // Both paths lose their trailing slashes before they are compared, so "/home/user/" equals
  // "/home/user". A home of "/" alone is kept.
  std::string homeFolder = home;
  while (homeFolder.size() > 1 && homeFolder.back() == '/') homeFolder.pop_back();
  // Without a pictures folder of its own the answer is the home folder.
  if (named.empty() || named.front() != '/' || named == homeFolder) {
    return homeFolder + "/Pictures";
  }
  return named;
}

std::optional<std::string> PngBytes(const WINAPI::BITMAPS::TBITMAP& bitmap) {
  if (!bitmap.Bits) return std::nullopt;
  // The negative row step, in pixels, leads from the top row down through the picture.
  return png_picture::Encode(TopRow(bitmap), bitmap.Width, bitmap.Height, -bitmap.Width);
}

SAVED Save(const WINAPI::BITMAPS::TBITMAP& bitmap, std::time_t when) {
  SAVED saved;
  const std::string folder = PicturesFolder(saved.Reason);
  if (folder.empty()) return saved;
  saved.Path = folder + "/" + FileName(when);
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) {
    saved.Reason = error.message();
    return saved;
  }
  std::string temporary = folder + "/.vendrix-XXXXXX";
  // mkstemp writes the chosen name over the X characters in the string itself and creates the
  // file. A bitmap without pixels skips this and is reported as ENOMEM.
  const int descriptor = bitmap.Bits ? mkstemp(temporary.data()) : -1;
  if (descriptor < 0) {
    saved.Reason = std::strerror(bitmap.Bits ? errno : ENOMEM);
    return saved;
  }
  // Only the reserved name is needed, as the writer opens the file by its path.
  close(descriptor);
  // Cleared so that an old error is not blamed for this failure; if the writer leaves it at 0, EIO
  // is reported.
  errno = 0;
  if (!png_picture::Write(temporary, TopRow(bitmap), bitmap.Width, bitmap.Height,
                          -bitmap.Width)) {
    saved.Reason = std::strerror(errno != 0 ? errno : EIO);
  } else if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, saved.Path.c_str(),
                       RENAME_NOREPLACE) == 0) {
    saved.Ok = true;
    return saved;
  } else if (errno != EINVAL && errno != ENOSYS) {
    // EINVAL and ENOSYS mean that renaming without replacing is not supported here, and lead on to
    // the link below. Other errors are final.
    saved.Reason = errno == EEXIST ? "файл с таким именем уже есть" : std::strerror(errno);
  } else if (link(temporary.c_str(), saved.Path.c_str()) == 0) {
    // A file system that cannot rename without replacing still links without replacing.
    saved.Ok = true;
  } else {
    saved.Reason = errno == EEXIST ? "файл с таким именем уже есть" : std::strerror(errno);
  }
  // After a successful link the file has two names, and this removes the temporary one; after a
  // failure it removes the leftover file.
  unlink(temporary.c_str());
  return saved;
}

#endif

}  // namespace graph_picture
