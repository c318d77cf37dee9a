// The hash of the registry's two maps.
#include <winapi/forms.h>

#include <array>

namespace WINAPI::FORMS {

namespace {

// Hashes window handles and handler keys with a reflected CRC-32 whose 256-entry table is built at
// compile time. HashHandlerKey passes HashWindow's result on as the starting value for the
// message, so a key hashes like one run of eight bytes, window first.
constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    table[n] = c;
  }
  return table;
}

constexpr std::array<std::uint32_t, 256> CRC_TABLE = MakeCrcTable();

std::uint32_t HashNumber(std::uint32_t number, std::uint32_t hash) {
  const BYTE bytes[4] = {BYTE(number), BYTE(number >> 8), BYTE(number >> 16), BYTE(number >> 24)};
  return Crc32(bytes, 4, hash);
}

std::uint32_t HandleNumber(HWND window) {
  return std::uint32_t(reinterpret_cast<std::uintptr_t>(window));
}

}  // namespace

// Returns the running value without a final inversion, so a result can seed the next call; zero
// bytes give `hash` back.
std::uint32_t Crc32(const BYTE* bytes, std::size_t count, std::uint32_t hash) {
  for (std::size_t i = 0; i < count; ++i) hash = CRC_TABLE[(hash ^ bytes[i]) & 0xFF] ^ (hash >> 8);
  return hash;
}

std::uint32_t HashWindow(const HWND& window) {
  return HashNumber(HandleNumber(window), 0xFFFFFFFFu);
}

std::uint32_t HashHandlerKey(const HANDLER_KEY& key) {
  return HashNumber(key.Msg, HashWindow(key.Wnd));
}

}  // namespace WINAPI::FORMS
