// Process-long state of the platform layer. Like the objects a desktop system keeps for a
// process, it is never torn down at exit: whatever order the C++ run time destroys statics in,
// no destructor of one table can reach another table that is already gone.
#pragma once

#include <new>
#include <utility>

namespace PLATFORM {

template <typename T>
class NEVER_DESTROYED {
 public:
  template <typename... ARGS>
  explicit NEVER_DESTROYED(ARGS&&... args) {
    ::new (static_cast<void*>(Storage)) T(std::forward<ARGS>(args)...);
  }
  NEVER_DESTROYED(const NEVER_DESTROYED&) = delete;
  NEVER_DESTROYED& operator=(const NEVER_DESTROYED&) = delete;

  T& Get() { return *std::launder(reinterpret_cast<T*>(Storage)); }
  T* operator->() { return &Get(); }
  T& operator*() { return Get(); }

 private:
  alignas(T) unsigned char Storage[sizeof(T)];
};

}  // namespace PLATFORM
