// Named errors: exception types without message text that can say their own name. The window
// framework shows "Exception name: " + Name() for any of them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <exception>

struct NAMED_ERROR : std::exception {
  virtual const char* Name() const noexcept = 0;
  const char* what() const noexcept override { return Name(); }
};

template <std::size_t N>
struct ERROR_NAME {
  char Text[N];
  constexpr ERROR_NAME(const char (&text)[N]) { std::copy_n(text, N, Text); }
};

// NAMED<"EXYZ"> is an error called EXYZ; a second argument gives it a more general base, so that
// related errors can be caught together and still tell their own name.
template <ERROR_NAME NAME, class BASE = NAMED_ERROR>
struct NAMED : BASE {
  const char* Name() const noexcept override { return NAME.Text; }
};

// A broken invariant of the program's own logic (a checked index out of range, a request no
// correct caller makes); never a parse or evaluation error.
struct EASSERTION_FAILED : NAMED<"EASSERTION_FAILED"> {};
