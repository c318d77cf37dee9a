#include <platform/start.h>

#include <platform/controls/controls.h>

namespace PLATFORM {

void Start() { RegisterControlClasses(); }

}  // namespace PLATFORM
