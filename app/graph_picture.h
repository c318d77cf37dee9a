// The graph saved as a PNG picture in the user's pictures folder, under a name made of the time
// alone: vendrix-YYYY-MM-DD-HHMMSS.png. The picture is written to a temporary file in that
// folder and renamed once complete; a file already there under the name is never replaced, and
// a save that fails leaves no file behind.
#pragma once

#include <winapi/bitmaps.h>

#include <ctime>
#include <optional>
#include <string>

namespace graph_picture {

// The pictures folder: on Linux what `xdg-user-dir PICTURES` names, unless it names none or the
// home folder itself, else ~/Pictures; on Windows the Pictures known folder. Empty, with
// `reason`, when there is no home folder to find it in.
std::string PicturesFolder(std::string& reason);

// vendrix-YYYY-MM-DD-HHMMSS.png for the local time `when`.
std::string FileName(std::time_t when);

struct SAVED {
  bool Ok = false;
  std::string Path;    // the picture's, or the one it would have had
  std::string Reason;  // why it was not saved
};

// The bitmap's pixels (32 bits, rows bottom-up) as the bytes of a PNG file, as Save writes it;
// none when they cannot be made.
std::optional<std::string> PngBytes(const WINAPI::BITMAPS::TBITMAP& bitmap);

// Saves the bitmap's pixels (32 bits, rows bottom-up) in the pictures folder, which is made if
// it is missing, under the name of `when`.
SAVED Save(const WINAPI::BITMAPS::TBITMAP& bitmap, std::time_t when);

}  // namespace graph_picture
