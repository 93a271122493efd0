// Checks trace records: field look-up (present, absent, wrong kind) and the JSON Lines form: exact
// output for every value kind in field order, a table of string escapes including bytes that are
// not UTF-8, and, over every string of up to two bytes, that the output is well-formed UTF-8 with
// no raw control characters (so any JSON reader accepts it).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ui/layer/trace.h"

namespace ui {
namespace {

TEST(TraceTest, JsonLineHasEveryKindInFieldOrder) {
  TraceRecord r;
  r.t = 12;
  r.ev = "blit";
  r.fields = {{"dst", std::int64_t{3}},     {"ok", true},       {"no", false},
              {"name", std::string("pic")}, {"none", Null{}},   {"neg", std::int64_t{-40000000000}},
              {"a", std::int64_t{0}}};
  EXPECT_EQ(ToJsonLine(r),
            R"({"t":12,"ev":"blit","dst":3,"ok":true,"no":false,"name":"pic","none":null,)"
            R"("neg":-40000000000,"a":0})");
  TraceRecord empty;
  EXPECT_EQ(ToJsonLine(empty), R"({"t":0,"ev":""})");
}

TEST(TraceTest, StringsAreEscaped) {
  struct Case {
    std::string in;
    std::string out;  // the JSON literal without its quotes
  };
  const std::string fffd = "\xEF\xBF\xBD";
  const std::vector<Case> cases = {
      {"plain text", "plain text"},
      {"say \"hi\"", R"(say \"hi\")"},
      {"C:\\dir\\", R"(C:\\dir\\)"},
      {"a\nb\tc\rd", R"(a\u000ab\u0009c\u000dd)"},
      {std::string("\x00\x01\x1f", 3), R"(\u0000\u0001\u001f)"},
      {"\x7f/", "\x7f/"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"\xFF", fffd},
      {"a\xC3", "a" + fffd},                                   // cut short at the end
      {"\xE2\x82x", fffd + "x"},                               // cut short before ASCII
      {"\xC0\xAF", fffd + fffd},                               // overlong
      {"\xED\xA0\x80", fffd + fffd + fffd},                    // surrogate
      {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},         // above U+10FFFF
      {"\x80\x80", fffd + fffd},                               // stray continuation bytes
      {"\xF0\x9F\x98\"", fffd + "\\\""},                       // cut short before a quote
  };
  for (const Case& c : cases) {
    TraceRecord r;
    r.ev = "e";
    r.fields = {{"k", c.in}};
    const std::string want = R"({"t":0,"ev":"e","k":")" + c.out + "\"}";
    EXPECT_EQ(ToJsonLine(r), want) << "for input bytes of \"" << c.in << "\"";
  }
  // Names and the event name are escaped the same way.
  TraceRecord r;
  r.ev = "q\"";
  r.fields = {{"k\\\xFF", Null{}}};
  EXPECT_EQ(ToJsonLine(r), "{\"t\":0,\"ev\":\"q\\\"\",\"k\\\\" + fffd + "\":null}");
}

// Well-formed UTF-8 after the Unicode standard's table of byte sequences, written independently of
// the code under test.
bool WellFormedUtf8(const std::string& s) {
  std::size_t i = 0;
  const auto in = [&](std::size_t k, int lo, int hi) {
    return k < s.size() && static_cast<unsigned char>(s[k]) >= lo && static_cast<unsigned char>(s[k]) <= hi;
  };
  while (i < s.size()) {
    const int b = static_cast<unsigned char>(s[i]);
    if (b <= 0x7F) { i += 1; continue; }
    if (b >= 0xC2 && b <= 0xDF && in(i + 1, 0x80, 0xBF)) { i += 2; continue; }
    if (b == 0xE0 && in(i + 1, 0xA0, 0xBF) && in(i + 2, 0x80, 0xBF)) { i += 3; continue; }
    if (((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) && in(i + 1, 0x80, 0xBF) && in(i + 2, 0x80, 0xBF)) { i += 3; continue; }
    if (b == 0xED && in(i + 1, 0x80, 0x9F) && in(i + 2, 0x80, 0xBF)) { i += 3; continue; }
    if (b == 0xF0 && in(i + 1, 0x90, 0xBF) && in(i + 2, 0x80, 0xBF) && in(i + 3, 0x80, 0xBF)) { i += 4; continue; }
    if (b >= 0xF1 && b <= 0xF3 && in(i + 1, 0x80, 0xBF) && in(i + 2, 0x80, 0xBF) && in(i + 3, 0x80, 0xBF)) { i += 4; continue; }
    if (b == 0xF4 && in(i + 1, 0x80, 0x8F) && in(i + 2, 0x80, 0xBF) && in(i + 3, 0x80, 0xBF)) { i += 4; continue; }
    return false;
  }
  return true;
}

TEST(TraceTest, OutputIsAlwaysValidUtf8WithoutRawControlCharacters) {
  std::vector<std::string> inputs;
  for (int a = 0; a < 256; ++a) {
    inputs.push_back(std::string(1, static_cast<char>(a)));
    for (int b = 0; b < 256; ++b) inputs.push_back({static_cast<char>(a), static_cast<char>(b)});
  }
  for (const std::string& in : inputs) {
    TraceRecord r;
    r.fields = {{"s", in}};
    const std::string out = ToJsonLine(r);
    ASSERT_TRUE(WellFormedUtf8(out)) << "output is not UTF-8 for input bytes "
                                     << static_cast<int>(static_cast<unsigned char>(in[0])) << " ...";
    for (char ch : out) ASSERT_GE(static_cast<unsigned char>(ch), 0x20u) << "raw control character in " << out;
    // Well-formed input passes through unchanged.
    if (WellFormedUtf8(in) && in.find_first_of(std::string("\"\\\0", 3)) == std::string::npos &&
        std::all_of(in.begin(), in.end(), [](char ch) { return static_cast<unsigned char>(ch) >= 0x20; })) {
      ASSERT_EQ(out, R"({"t":0,"ev":"","s":")" + in + "\"}");
    }
  }
}

TEST(TraceTest, FieldLookup) {
  TraceRecord r;
  r.t = 5;
  r.ev = "paint";
  r.fields = {{"form", std::string("frmDoodlix")}, {"n", std::int64_t{7}}, {"ok", true}, {"x", Null{}}};
  ASSERT_NE(r.Find("n"), nullptr);
  EXPECT_EQ(std::get<std::int64_t>(*r.Find("n")), 7);
  EXPECT_EQ(r.Find("missing"), nullptr);
  EXPECT_EQ(r.Str("form"), "frmDoodlix");
  EXPECT_EQ(r.Int("n"), 7);
  EXPECT_TRUE(r.Bool("ok"));
  EXPECT_THROW(r.Str("missing"), std::out_of_range);
  EXPECT_THROW(r.Int("form"), std::out_of_range) << "text read as integer";
  EXPECT_THROW(r.Bool("n"), std::out_of_range) << "integer read as bool";
  EXPECT_THROW(r.Str("x"), std::out_of_range) << "null read as text";
  // The first of two fields with one name wins, as the line lists them in order.
  r.fields.push_back({"n", std::int64_t{8}});
  EXPECT_EQ(r.Int("n"), 7);
}

}  // namespace
}  // namespace ui
