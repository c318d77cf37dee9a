/*
 * Exports cairo's picture writer for dlsym.
 */
#include <tools/vector_module.h>

// Without extern, this const would have internal linkage.
extern "C" const vector_module::WRITE VENDRIX_WRITE_VECTOR_PICTURE =
    PLATFORM::CAIRO::WriteVectorPicture;
