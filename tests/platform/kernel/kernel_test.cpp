/*
 * Checks the conversions between UTF-8 and UTF-16, through the Win32 calls and the C++ helpers,
 * and then the module handle and the tick counter. ToWide and ToUtf8 call the API twice, first for
 * the size and then for the text, so the tables of cases can compare whole strings. Other tests
 * cover the size conventions, where 0 means failure, and the GetLastError codes that give the
 * reason. The last error outlives a successful call, so the test that reads it resets it before
 * converting.
 */
#include <platform/kernel/utf.h>
#include <platform/win32.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <utility>
#include <string>
#include <thread>

namespace {

// The length is passed explicitly, so zeros inside the text are converted and no terminator is
// added.
std::u16string ToWide(const std::string& text) {
  int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
  std::u16string wide(std::size_t(size), u'\0');
  // A size of 0 comes from empty input or a failure and yields an empty string. Calling again with
  // capacity 0 would only ask for the size once more.
  if (size > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), size);
  return wide;
}

// The last two arguments stay null because CP_UTF8 refuses a default character and a used flag.
std::string ToUtf8(const std::u16string& text) {
  int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr,
                                 nullptr);
  std::string bytes(std::size_t(size), '\0');
  if (size > 0) {
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), bytes.data(), size, nullptr,
                        nullptr);
  }
  return bytes;
}

// The two sides of one conversion; the test decides which is the input and which the expected
// result.
struct UTF8_CASE {
  std::string Bytes;
  std::u16string Units;
};

TEST(MultiByteToWideChar, DecodesUtf8AndReplacesEachIllFormedPart) {
  // A cut-off but valid beginning such as E2 82 becomes one U+FFFD. After ED only 80 to 9F may
  // follow, so ED A0 80 breaks at its second byte, and the two bytes left over are stray: three
  // marks. F4 allows at most 8F next, so F4 90 80 80 gives four.
  const UTF8_CASE cases[] = {
      {"x", u"x"},
      {"\xD0\x92\xD1\x8B\xD1\x87\xD0\xB8\xD1\x81\xD0\xBB\xD0\xB8\xD1\x82\xD1\x8C!", u"Вычислить!"},
      {"\xE2\x82\xAC", u"\u20AC"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
      {"\xFF", u"\uFFFD"},
      {"a\x80z", u"a\uFFFDz"},
      {"\xC0\xAF", u"\uFFFD\uFFFD"},              // overlong
      {"\xE2\x82", u"\uFFFD"},                    // cut short
      {"\xE2\x82z", u"\uFFFDz"},                  // the byte that breaks it is read again
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},    // an encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
  };
  for (const UTF8_CASE& c : cases) EXPECT_EQ(ToWide(c.Bytes), c.Units) << c.Bytes;
}

TEST(WideCharToMultiByte, EncodesUtf8AndReplacesLoneSurrogates) {
  // A lone half of a pair becomes EF BF BD, which is U+FFFD. DC00 D800 holds both halves in the
  // wrong order, so it gives two marks and not one character.
  const UTF8_CASE cases[] = {
      {"\xD0\x92\xD1\x8B", u"Вы"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
      {"a\xEF\xBF\xBD" "b", u"a\xD800" "b"},
      {"\xEF\xBF\xBD", u"\xDC00"},
      {"\xEF\xBF\xBD\xEF\xBF\xBD", u"\xDC00\xD800"},
  };
  for (const UTF8_CASE& c : cases) EXPECT_EQ(ToUtf8(c.Units), c.Bytes);
}

TEST(Conversions, FollowTheWindowsSizeConventions) {
  char16_t wide[8] = {};
  // -1: up to and including the terminator.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "ab", -1, nullptr, 0), 3);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "ab", -1, wide, 3), 3);
  EXPECT_EQ(std::u16string(wide, 3), std::u16string(u"ab\0", 3));
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "ab", -1, wide, 2), 0);  // too small
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "ab", 2, wide, 2), 2);   // no terminator
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "ab", 0, wide, 8), 0);
  // A count of -1 asks for a search for the terminator, but -2 is an error. So are null text with
  // a count and a null buffer with a capacity.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "ab", -2, wide, 8), 0);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, nullptr, 2, wide, 8), 0);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "ab", 2, nullptr, 8), 0);
  EXPECT_EQ(MultiByteToWideChar(1251, 0, "ab", 2, wide, 8), 0);
  // CP_ACP is treated as UTF-8: the two bytes D0 92 make a single unit. Code page 1251 is refused
  // above.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "\xD0\x92", 2, wide, 8), 1);
  EXPECT_EQ(wide[0], u'В');

  char bytes[8] = {};
  // Two letters of two bytes each and the terminator make 5. With room for 4 the call fails and
  // returns 0 instead of the cut text's length.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"Вы", -1, nullptr, 0, nullptr, nullptr), 5);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"Вы", -1, bytes, 5, nullptr, nullptr), 5);
  EXPECT_EQ(std::string(bytes, 5), std::string("\xD0\x92\xD1\x8B\0", 5));
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"Вы", -1, bytes, 4, nullptr, nullptr), 0);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"Вы", 0, bytes, 8, nullptr, nullptr), 0);
  BOOL used = TRUE;
  // Code page 65001 takes no default character, as on Windows.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"a", 1, bytes, 8, "?", nullptr), 0);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"a", 1, bytes, 8, nullptr, &used), 0);
  // CP_ACP does take a default character, so the lone surrogate becomes one question mark instead
  // of the three bytes of U+FFFD, and used reports the replacement.
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"a\xD800", 2, bytes, 8, "?", &used), 2);
  EXPECT_EQ(std::string(bytes, 2), "a?");
  EXPECT_TRUE(used);
  // used is still TRUE from the last call, so FALSE afterwards proves that it is also written when
  // nothing was replaced.
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"ab", 2, bytes, 8, "?", &used), 2);
  EXPECT_FALSE(used);
}

// Each failure's GetLastError code; a success leaves the code as it was.
TEST(Conversions, SayWhyTheyFailThroughGetLastError) {
  char16_t wide[4];
  char bytes[4];
  const auto toWide = [&](DWORD flags, const char* text, int count, int capacity) {
    SetLastError(ERROR_SUCCESS);
    // The braces guarantee evaluation from left to right, so GetLastError runs after the
    // conversion. The reset above makes a success show up as ERROR_SUCCESS.
    return std::pair{MultiByteToWideChar(CP_UTF8, flags, text, count, wide, capacity),
                     GetLastError()};
  };
  const auto toUtf8 = [&](DWORD flags, const char16_t* text, int count, int capacity) {
    SetLastError(ERROR_SUCCESS);
    return std::pair{
        WideCharToMultiByte(CP_UTF8, flags, text, count, bytes, capacity, nullptr, nullptr),
        GetLastError()};
  };
  using RESULT = std::pair<int, DWORD>;
  EXPECT_EQ(toWide(MB_ERR_INVALID_CHARS, "ab", 2, 4), (RESULT{2, ERROR_SUCCESS}));
  // U+FFFD that is really in the input is well formed, so the strict flag must not take it for a
  // replacement.
  EXPECT_EQ(toWide(MB_ERR_INVALID_CHARS, "\xEF\xBF\xBD", 3, 4), (RESULT{1, ERROR_SUCCESS}));
  for (const char* illFormed : {"a\xFF", "\xE2\x82", "\xC0\xAF", "\xED\xA0\x80"}) {
    EXPECT_EQ(toWide(MB_ERR_INVALID_CHARS, illFormed, int(std::strlen(illFormed)), 4),
              (RESULT{0, ERROR_NO_UNICODE_TRANSLATION}))
        << illFormed;
  }
  // The same bytes that fail under the strict flag succeed without it, as a and U+FFFD.
  EXPECT_EQ(toWide(0, "a\xFF", 2, 4), (RESULT{2, ERROR_SUCCESS}));
  EXPECT_EQ(toWide(0, "abcde", 5, 4), (RESULT{0, ERROR_INSUFFICIENT_BUFFER}));
  EXPECT_EQ(toWide(0, nullptr, 2, 4), (RESULT{0, ERROR_INVALID_PARAMETER}));
  EXPECT_EQ(toWide(0, "ab", 0, 4), (RESULT{0, ERROR_INVALID_PARAMETER}));
  EXPECT_EQ(toWide(MB_PRECOMPOSED, "ab", 2, 4), (RESULT{0, ERROR_INVALID_FLAGS}));
  EXPECT_EQ(toUtf8(WC_ERR_INVALID_CHARS, u"ab", 2, 4), (RESULT{2, ERROR_SUCCESS}));
  EXPECT_EQ(toUtf8(WC_ERR_INVALID_CHARS, u"a\xD800", 2, 4),
            (RESULT{0, ERROR_NO_UNICODE_TRANSLATION}));
  EXPECT_EQ(toUtf8(WC_ERR_INVALID_CHARS, u"\xDC00\xD800", 2, 4),
            (RESULT{0, ERROR_NO_UNICODE_TRANSLATION}));
  // One pair makes four bytes, which fill the buffer exactly.
  EXPECT_EQ(toUtf8(WC_ERR_INVALID_CHARS, u"\U0001F600", 2, 4), (RESULT{4, ERROR_SUCCESS}));
  EXPECT_EQ(toUtf8(0, u"abcde", 5, 4), (RESULT{0, ERROR_INSUFFICIENT_BUFFER}));
  EXPECT_EQ(toUtf8(WC_COMPOSITECHECK, u"ab", 2, 4), (RESULT{0, ERROR_INVALID_FLAGS}));
  // The lambdas fix the code page to CP_UTF8, so this case calls the API directly and resets the
  // error itself.
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(MultiByteToWideChar(1251, 0, "ab", 2, wide, 4), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(Conversions, CppHelpersRoundTripWellFormedText) {
  // Mixes characters of one, two and four UTF-8 bytes; the last kind is a surrogate pair in
  // UTF-16.
  std::u16string text = u"Отметить точки (&P) \U0001F600 x^2";
  EXPECT_EQ(PLATFORM::KERNEL::Utf8ToUtf16(PLATFORM::KERNEL::Utf16ToUtf8(text)), text);
}

TEST(Kernel, ModuleHandleAndTickCount) {
  // A null name means the running program itself.
  HMODULE module = GetModuleHandleA(nullptr);
  EXPECT_NE(module, nullptr);
  EXPECT_EQ(GetModuleHandleA(nullptr), module);
  EXPECT_EQ(GetModuleHandleA("no-such-module.dll"), nullptr);
  DWORD start = GetTickCount();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  // Unsigned subtraction stays right even if the 32-bit counter wraps to 0 between the two
  // readings.
  DWORD elapsed = GetTickCount() - start;
  // Leaves 5 ms below the sleep for a coarse tick. The upper bound only catches wild values, such
  // as nanoseconds, where 30 ms would read 30,000,000.
  EXPECT_GE(elapsed, 25u);
  EXPECT_LT(elapsed, 60000u);
}

}  // namespace
