/*
 * Hands the platform's start-up steps on to the controls and font code.
 */
#include <platform/start.h>

#include <platform/controls/controls.h>
#include <platform/gdi/fonts.h>

namespace PLATFORM {

void RegisterSystemClasses() { RegisterControlClasses(); }

void PreloadFonts() { GDI::PreloadFontConfiguration(); }

}  // namespace PLATFORM
