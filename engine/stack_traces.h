// Stack traces of the calling thread for the storage pool's reports: return addresses, and a
// line of text for each.
//
// The frames are found by walking the frame pointers (the program is built with them), on
// 64-bit Windows by the functions' unwind data, read once per return address; where neither
// reaches `wanted` frames inside the program's own code, the system's unwinder takes the trace.
#pragma once

#include <cstdint>
#include <string>

namespace stack_traces {

inline constexpr int MAX_FRAMES = 32;

// Up to `wanted` (at most MAX_FRAMES) return addresses, outermost last: the first is the
// address Capture returns to, `skip` frames further up. The number found.
int Capture(void** frames, int wanted, int skip);

// "0x... function + 0x... in module" where the symbol is known, else "0x... in module".
std::string FrameText(std::uintptr_t frame);

}  // namespace stack_traces
