// The program's resources, linked into the program itself: the icon "MAINICON".
#include <app/main_icon.h>

#include <platform/resource.h>

namespace {

PLATFORM::ICON_IMAGE MainIcon() {
  return {main_icon::Pixels().data(), main_icon::ICON_SIZE, main_icon::ICON_SIZE};
}

const PLATFORM::ICON_RESOURCE MAIN_ICON("MAINICON", MainIcon, main_icon::Draw);

}  // namespace
