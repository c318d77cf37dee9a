/*
 * Gives objects 32-bit numbers and finds them again, holding their pointers without owning them.
 * AllocateHandle reuses the slot freed last or appends one, and lookups and releases all pass
 * through LiveSlot, which rejects a number whose generation is no longer the slot's. ReleaseHandle
 * moves the generation on, so numbers given out earlier for that slot stop matching.
 */
#include <platform/handles.h>
#include <platform/never_destroyed.h>

#include <vector>

namespace PLATFORM {
namespace {

// The remaining 12 bits hold the generation, which runs from 1 to 4095.
constexpr std::uint32_t SLOT_BITS = 20;
constexpr std::uint32_t SLOT_MASK = (1u << SLOT_BITS) - 1;
constexpr std::uint32_t GENERATION_LIMIT = 1u << (32 - SLOT_BITS);

struct HANDLE_SLOT {
  HANDLE_KIND Kind = HANDLE_KIND::FREE;
  std::uint32_t Generation = 1;
  void* Object = nullptr;
};

struct HANDLE_TABLE {
  std::vector<HANDLE_SLOT> Slots = std::vector<HANDLE_SLOT>(1);  // slot 0 is never used
  std::vector<std::uint32_t> FreeSlots;
};

HANDLE_TABLE& Table() {
  static NEVER_DESTROYED<HANDLE_TABLE> table;
  return *table;
}

HANDLE_SLOT* LiveSlot(std::uintptr_t handle) {
  // Checked before the cast below, which would otherwise cut a larger value down to a number that
  // might be live.
  if (handle == 0 || handle > 0xFFFFFFFFu) return nullptr;
  auto number = static_cast<std::uint32_t>(handle);
  std::uint32_t slot = number & SLOT_MASK;
  std::uint32_t generation = number >> SLOT_BITS;
  auto& slots = Table().Slots;
  if (slot == 0 || slot >= slots.size()) return nullptr;
  HANDLE_SLOT& entry = slots[slot];
  if (entry.Kind == HANDLE_KIND::FREE || entry.Generation != generation) return nullptr;
  return &entry;
}

}  // namespace

std::uint32_t AllocateHandle(HANDLE_KIND kind, void* object) {
  HANDLE_TABLE& table = Table();
  std::uint32_t slot;
  if (!table.FreeSlots.empty()) {
    slot = table.FreeSlots.back();
    table.FreeSlots.pop_back();
  } else {
    // The highest slot that fits the mask is 1048575; beyond it the table is full.
    if (table.Slots.size() > SLOT_MASK) return 0;
    slot = static_cast<std::uint32_t>(table.Slots.size());
    table.Slots.emplace_back();
  }
  HANDLE_SLOT& entry = table.Slots[slot];
  entry.Kind = kind;
  entry.Object = object;
  // Slot 5 gives 0x100005 at first and 0x200005 after one release.
  return (entry.Generation << SLOT_BITS) | slot;
}

void* LookupHandle(std::uintptr_t handle, HANDLE_KIND kind) {
  HANDLE_SLOT* entry = LiveSlot(handle);
  return entry && entry->Kind == kind ? entry->Object : nullptr;
}

HANDLE_KIND KindOfHandle(std::uintptr_t handle) {
  HANDLE_SLOT* entry = LiveSlot(handle);
  return entry ? entry->Kind : HANDLE_KIND::FREE;
}

bool ReleaseHandle(std::uintptr_t handle) {
  HANDLE_SLOT* entry = LiveSlot(handle);
  if (!entry) return false;
  entry->Kind = HANDLE_KIND::FREE;
  entry->Object = nullptr;
  // A slot whose generations are used up is retired rather than reused.
  if (++entry->Generation < GENERATION_LIMIT) {
    Table().FreeSlots.push_back(static_cast<std::uint32_t>(entry - Table().Slots.data()));
  }
  return true;
}

}  // namespace PLATFORM
