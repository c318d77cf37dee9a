// The module that writes SVG and PDF pictures for vendrix-render (vendrix-vector.so, loaded only
// to write one): its one symbol, ENTRY, is a WRITE that plays a recording through cairo. The
// module takes the DCs and fonts of the program that loads it, so that both share one font
// cache.
#pragma once

#include <platform/cairo/playback.h>

#include <string>

namespace vector_module {

using WRITE = std::string (*)(const PLATFORM::GDI::RECORDING& recording,
                              PLATFORM::CAIRO::VECTOR_FORMAT format,
                              const PLATFORM::CAIRO::WRITE_BYTES& write);

constexpr const char* ENTRY = "VENDRIX_WRITE_VECTOR_PICTURE";

}  // namespace vector_module
