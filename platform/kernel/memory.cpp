// KERNEL32's global memory blocks: what the clipboard is handed and hands back.
#include <platform/handles.h>
#include <platform/win32.h>

#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

namespace PLATFORM::KERNEL {
namespace {

struct MEMORY_BLOCK {
  std::vector<BYTE> Bytes;
  UINT Locks = 0;
};

MEMORY_BLOCK* Find(HGLOBAL memory) { return Lookup<MEMORY_BLOCK>(memory, HANDLE_KIND::MEMORY); }

}  // namespace
}  // namespace PLATFORM::KERNEL

using namespace PLATFORM;
using namespace PLATFORM::KERNEL;

// The bytes start zeroed whatever the flags: GMEM_ZEROINIT asks for what is done anyway. The
// handle table holds the block, which GlobalFree takes back.
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
  (void)flags;
  std::unique_ptr<MEMORY_BLOCK> block;
  try {
    block = std::make_unique<MEMORY_BLOCK>();
    block->Bytes.resize(bytes);
  } catch (const std::bad_alloc&) {
    block.reset();
  } catch (const std::length_error&) {
    block.reset();
  }
  const std::uint32_t number = block ? AllocateHandle(HANDLE_KIND::MEMORY, block.get()) : 0;
  if (number == 0) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  block.release();
  return ToHandle<HGLOBAL>(number);
}

LPVOID GlobalLock(HGLOBAL memory) {
  MEMORY_BLOCK* block = Find(memory);
  if (!block) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  ++block->Locks;
  // A block of no bytes still has an address, distinct from every other block's.
  return block->Bytes.empty() ? static_cast<void*>(block) : block->Bytes.data();
}

BOOL GlobalUnlock(HGLOBAL memory) {
  MEMORY_BLOCK* block = Find(memory);
  if (!block) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (block->Locks == 0) {
    SetLastError(ERROR_NOT_LOCKED);
    return FALSE;
  }
  --block->Locks;
  SetLastError(ERROR_SUCCESS);
  return block->Locks > 0 ? TRUE : FALSE;
}

SIZE_T GlobalSize(HGLOBAL memory) {
  const MEMORY_BLOCK* block = Find(memory);
  if (!block) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return block->Bytes.size();
}

HGLOBAL GlobalFree(HGLOBAL memory) {
  MEMORY_BLOCK* block = Find(memory);
  if (!block) {
    SetLastError(ERROR_INVALID_HANDLE);
    return memory;
  }
  ReleaseHandle(reinterpret_cast<std::uintptr_t>(memory));
  std::unique_ptr<MEMORY_BLOCK> taken(block);
  return nullptr;
}
