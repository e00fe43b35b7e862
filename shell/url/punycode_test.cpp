#include "shell/url/punycode.h"

#include <gtest/gtest.h>

namespace velinto::url {
namespace {

// Samples from RFC 3492 section 7.1, plus the edges of the code point range.
TEST(UrlPunycode, RoundTripsTheRfcSamples) {
  struct Case {
    std::u32string text;
    std::string encoded;
  };
  const Case cases[] = {
      {U"\u0644\u064A\u0647\u0645\u0627\u0628\u062A\u0643\u0644\u0645\u0648\u0634\u0639\u0631\u0628\u064A\u061F",
       "egbpdaj6bu4bxfgehfvwxn"},
      {U"\u4ED6\u4EEC\u4E3A\u4EC0\u4E48\u4E0D\u8BF4\u4E2D\u6587", "ihqwcrb4cv8a8dqg056pqjye"},
      {U"3\u5E74B\u7D44\u91D1\u516B\u5148\u751F", "3B-ww4c5e180e575a65lsy2b"},
      {U"-> $1.00 <-", "-> $1.00 <--"},
      {U"\u5B89\u5BA4\u5948\u7F8E\u6075-with-SUPER-MONKEYS", "-with-SUPER-MONKEYS-pc58ag80a8qai00g7n9n"},
      {U"\u0080", "a"},  // the smallest non-basic code point
      {U"\U0001F4A9", "ls8h"},
      {U"\U0010FFFF", "dn32g"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(punycode_encode(c.text), c.encoded);
    EXPECT_EQ(punycode_decode(c.encoded), c.text) << c.encoded;
  }
}

TEST(UrlPunycode, DecodingIsCaseInsensitiveForDigitsOnly) {
  EXPECT_EQ(punycode_decode("LS8H"), U"\U0001F4A9");
  EXPECT_EQ(punycode_decode("AbC-"), U"AbC");  // basic code points keep their case
}

TEST(UrlPunycode, RefusesWhatIsNotPunycode) {
  const char* cases[] = {
      "ls8h!",        // not a digit
      "-ls8h",        // a leading delimiter starts no basic part: '-' is then a bad digit
      "ls8",          // ends inside a number
      "99999999999",  // overflows
      "\xc3\xa9-x",   // non-ASCII before the delimiter
      "zzzzzzzzzzz",  // beyond U+10FFFF
  };
  for (const char* encoded : cases) EXPECT_EQ(punycode_decode(encoded), std::nullopt) << encoded;
  EXPECT_EQ(punycode_encode(std::u32string(1, static_cast<char32_t>(0xD800))), std::nullopt);
  EXPECT_EQ(punycode_encode(std::u32string(1, static_cast<char32_t>(0x110000))), std::nullopt);
}

}  // namespace
}  // namespace velinto::url
