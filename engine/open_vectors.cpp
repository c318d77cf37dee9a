/*
 * Raises EASSERTION_FAILED for the vector template's failed length and index checks.
 */
#include <engine/open_vectors.h>

namespace open_vectors {

void RaiseIndexError() { throw EASSERTION_FAILED(); }

}  // namespace open_vectors
