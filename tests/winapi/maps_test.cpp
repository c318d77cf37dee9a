// The CRC-32 hash and the hash maps of the window registry.
#include <winapi/forms.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace FORMS = WINAPI::FORMS;

namespace {

// Makes a key from a plain number. No window stands behind it, which is enough for hashing and
// comparing.
HWND Handle(std::uintptr_t number) { return reinterpret_cast<HWND>(number); }

// Expected values: zlib's CRC-32 of the same bytes, complemented (the maps skip the final
// complement).
TEST(Crc32, MatchesTheReflectedPolynomialWithoutFinalComplement) {
  const char* check = "123456789";
  EXPECT_EQ(FORMS::Crc32(reinterpret_cast<const BYTE*>(check), std::strlen(check)), 0x340BC6D9u);
  // With no bytes the start value comes back unchanged, and the null pointer is not read.
  EXPECT_EQ(FORMS::Crc32(nullptr, 0), 0xFFFFFFFFu);
}

// The fixed values pin the byte layout: handle 0x00100005 begins with the bytes 05 00 10 00, and
// in a handler key the message follows the handle.
TEST(Crc32, KeysHashTheirBytesLittleEndianHandleFirst) {
  EXPECT_EQ(FORMS::HashWindow(Handle(0x00100005)), 0xA3A7C280u);
  EXPECT_EQ(FORMS::HashHandlerKey({Handle(0x00100005), WM_CLOSE}), 0x81F27BF6u);
  EXPECT_EQ(FORMS::HashHandlerKey({nullptr, WM_MOUSEWHEEL}), 0xF6E4149Cu);
}

TEST(HashMap, InsertReplacesAndLookupFindsOnlyWhatWasInserted) {
  FORMS::HM_HANDLER_MAPS map;
  const FORMS::HANDLER_KEY own{Handle(7), WM_CLOSE};
  // A null window is a key of its own. The map itself does not fall back from one window to it, or
  // the other way round.
  const FORMS::HANDLER_KEY every{nullptr, WM_CLOSE};
  map.Insert(own, FORMS::OnClose);
  map.Insert(own, FORMS::IgnoreMessage);
  EXPECT_EQ(map.Size(), 1u);
  EXPECT_EQ(map.Lookup(own), FORMS::IgnoreMessage);
  EXPECT_FALSE(map.Contains(every));
  EXPECT_FALSE(map.Contains({Handle(7), WM_DESTROY}));
  // Lookup throws for a missing key, whereas Contains just answers false.
  EXPECT_THROW(map.Lookup(every), FORMS::KEY_NOT_FOUND);
  map.Insert(every, FORMS::OnDestroy);
  EXPECT_EQ(map.Lookup(every), FORMS::OnDestroy);
  EXPECT_EQ(map.Lookup(own), FORMS::IgnoreMessage);
}

TEST(HashMap, KeepsEveryEntryAcrossGrowth) {
  FORMS::HWND_AWI_MAPS map;
  const std::size_t initialBuckets = map.BucketCount();
  constexpr std::uintptr_t COUNT = 5000;
  // Sized once before the map takes pointers into it, so they stay valid.
  std::vector<FORMS::TWINDOW_INFO> records(COUNT + 1);
  // The low 20 bits hold i itself, which keeps all 5000 keys distinct; the first is 0x100001.
  for (std::uintptr_t i = 1; i <= COUNT; ++i) map.Insert(Handle(i << 20 | i), &records[i]);
  EXPECT_GT(map.BucketCount(), initialBuckets);
  EXPECT_EQ(map.Size(), COUNT);
  for (std::uintptr_t i = 1; i <= COUNT; ++i) {
    FORMS::TWINDOW_INFO** found = map.Find(Handle(i << 20 | i));
    ASSERT_NE(found, nullptr) << i;
    EXPECT_EQ(*found, &records[i]) << i;
  }
  EXPECT_FALSE(map.Contains(Handle(COUNT + 1)));
}

}  // namespace
