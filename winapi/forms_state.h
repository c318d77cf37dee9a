// The framework's writable module state. Only the framework's own files include this; everyone
// else reads the state through State of forms.h.
#pragma once

#include <winapi/forms.h>

namespace WINAPI::FORMS {

extern TFORMS_STATE Module;

}  // namespace WINAPI::FORMS
