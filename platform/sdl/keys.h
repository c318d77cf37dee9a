// SDL key events as the Windows virtual-key codes the window manager expects.
#pragma once

#include <platform/win32.h>

#include <SDL2/SDL_keyboard.h>

namespace PLATFORM::SDL::KEYS {

// The virtual-key code of a key, 0 for keys Windows has no code for. Letters and digits follow
// the desktop's layout where it gives a Latin letter or a digit, as Windows layouts do, and the
// key's position otherwise (so Alt+C is the same key with a Cyrillic layout). Modifiers give
// VK_SHIFT, VK_CONTROL and VK_MENU whichever side they are on; the keypad gives the number keys
// with Num Lock on and the cursor keys with it off.
UINT VirtualKeyOf(const SDL_Keysym& key);

}  // namespace PLATFORM::SDL::KEYS
