// Unit tests of the text and file routines: comment skipping, trimming, comparison, date text.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gxdma/dma_glob.h"
#include "mg/mg.h"

namespace {

// Points `in` at a literal text.
struct literal_input {
  // The stream reads straight from this string's storage, so the string must stay unchanged and
  // alive until the stream is closed. The destructor body closes it before the members are
  // destroyed.
  std::string text;
  explicit literal_input(const std::string &t) : text(t) {
    gx::reset();
    // The size leaves out the terminating zero, so end of file follows the last character
    // directly.
    gx::in = fmemopen(text.data(), text.size(), "r");
    // Each change of `in` is followed by forget_in, here and in the destructor.
    gx::forget_in();
  }
  ~literal_input() {
    if (gx::in) std::fclose(gx::in);
    gx::in = nullptr;
    gx::forget_in();
  }
  std::string rest() {
    std::string r;
    // An int holds EOF apart from every byte value, including 255.
    for (int c; (c = gx::getc_in()) != EOF;) r += char(c);
    return r;
  }
};

TEST(mg_text, skip_comment_crosses_blanks_comments_and_lines) {
  literal_input f("  ; a remark\n\n  nloc = 3");
  // The character returned is also left in the stream, so the rest still begins with 'n'.
  EXPECT_EQ(gx::skip_comment("while reading file header"), 'n');
  EXPECT_EQ(f.rest(), "nloc = 3");
}

TEST(mg_text, skip_comment_at_end_of_file_exits_with_the_callers_phrase) {
  EXPECT_EXIT(
      {
        dup2(2, 1);  // death tests see standard error only
        literal_input f("  ; only a comment\n \t\n");
        gx::skip_comment("while reading file header");
      },
      testing::ExitedWithCode(1), "^unexpected end of file while reading file header\n$");
}

TEST(mg_text, skip_eol_consumes_a_last_line_without_line_feed) {
  literal_input f("rest of line");
  EXPECT_EQ(gx::skip_eol(), EOF);
  EXPECT_EQ(f.rest(), "");
  literal_input g("ab\ncd");
  // The line feed is consumed as well as returned, so reading goes on at "cd".
  EXPECT_EQ(gx::skip_eol(), '\n');
  EXPECT_EQ(g.rest(), "cd");
}

TEST(mg_text, trimming_removes_exactly_the_six_white_space_characters) {
  struct {
    std::string in, lead, trail;
  } cases[] = {
      {"ab \t\r\n", "ab \t\r\n", "ab"},
      {"\t  ab c", "ab c", "\t  ab c"},
      {"", "", ""},
      {"abc", "abc", "abc"},
      {" \v\f ", "", ""},
      {"\xa0x\xa0", "\xa0x\xa0", "\xa0x\xa0"},  // bytes above 127 are not white space
      {std::string("\x1c") + "x", std::string("\x1c") + "x", std::string("\x1c") + "x"},
  };
  for (const auto &c : cases) {
    // Both functions edit in place, so each gets its own copy. The char buffer overloads are
    // checked the same way below.
    std::string lead = c.in, trail = c.in;
    gx::rmvleadingspaces(lead);
    gx::rmvtrailingspaces(trail);
    EXPECT_EQ(lead, c.lead) << c.in;
    EXPECT_EQ(trail, c.trail) << c.in;
    // A new case must stay under 32 bytes to leave room for the terminating zero.
    char a[32], b[32];
    std::strcpy(a, c.in.c_str());
    std::strcpy(b, c.in.c_str());
    gx::rmvleadingspaces(a);
    gx::rmvtrailingspaces(b);
    EXPECT_EQ(std::string(a), c.lead);
    EXPECT_EQ(std::string(b), c.trail);
  }
}

// Reduces a comparison result to -1, 0 or 1, as the table states only the direction: -3 gives 0 -
// 1 = -1.
int sign(int v) { return (v > 0) - (v < 0); }

// Folding to lower case decides where the bytes between the two alphabets sort: "_" (95) comes
// before "a" (97), but would come after "A" (65) if folded upwards.
TEST(mg_text, stricmp_folds_only_capitals_and_compares_signed_bytes) {
  struct {
    const char *a, *b;
    int sign;
  } cases[] = {
      {"Locus1", "LOCUS1", 0}, {"a", "B", -1},      {"Abc", "aBC", 0},  {"_", "a", -1},
      {"loc1", "loc10", -1},   {"loc10", "loc2", -1}, {"\xe9", "a", -1},  // 233 is negative as a signed byte
      {"[", "a", -1},          {"Z", "[", 1},        // "Z" folds to 122, above "[" (91)
      {"", "", 0},             {"a", "", 1},
  };
  for (const auto &c : cases) EXPECT_EQ(sign(gx::stricmp(c.a, c.b)), c.sign) << c.a << " " << c.b;
  // The value itself is the difference of the folded bytes, 97 - 98 = -1.
  EXPECT_EQ(gx::stricmp("a", "B"), 'a' - 'b');
}

TEST(mg_text, strnicmp_stops_after_n_positions) {
  EXPECT_EQ(gx::strnicmp("RI5", "ri", 2), 0);
  // The shorter text ends within the limit, and its end sorts before 'm'.
  EXPECT_LT(gx::strnicmp("I", "IM", 2), 0);
  EXPECT_EQ(gx::strnicmp("abc", "xyz", 0), 0);
  EXPECT_EQ(gx::strnicmp("ab", "AB", 5), 0);
  EXPECT_GT(gx::strnicmp("abd", "ABC", 3), 0);
}

TEST(mg_text, strlwr_folds_only_a_to_z) {
  // '@' and '[' are the neighbours of 'A' and 'Z', so they catch a range that is one too wide.
  char s[] = "AbZ[@\xc4";
  EXPECT_STREQ(gx::strlwr(s), "abz[@\xc4");
}

TEST(mg_text, timestr_has_no_leading_zero_in_the_day) {
  // Fixes the zone so that the expected hours do not depend on the machine. The setting stays for
  // the rest of the process.
  setenv("TZ", "UTC", 1);
  tzset();
  // 2026-03-05 14:07:59 UTC, a Thursday; 2026-12-01 09:05 UTC, a Tuesday
  EXPECT_STREQ(gx::timestr_at(1772719679), "Thu, 5 Mar 2026, 14:07");
  EXPECT_STREQ(gx::timestr_at(1796115900), "Tue, 1 Dec 2026, 09:05");
  // The last minute of the year: 60 seconds later it is 2027.
  EXPECT_STREQ(gx::timestr_at(1798761540), "Thu, 31 Dec 2026, 23:59");
}

TEST(mg_text, read_word_and_read_int_stop_where_the_formats_stop) {
  literal_input f("  abcdefgh  -12x +7 - 9");
  std::string w;
  ASSERT_TRUE(gx::read_word(w, 5));
  // The width limit splits the word without losing anything: the next call picks up at "fgh".
  EXPECT_EQ(w, "abcde");
  ASSERT_TRUE(gx::read_word(w, 5));
  EXPECT_EQ(w, "fgh");
  // Moves on to the '-' of "-12x"; the argument is only the phrase for an unexpected end of file.
  gx::skip_comment("x");
  int v = 0;
  ASSERT_TRUE(gx::read_int(v));
  EXPECT_EQ(v, -12);
  EXPECT_EQ(gx::getc_in(), 'x');
  gx::skip_comment("x");
  ASSERT_TRUE(gx::read_int(v));
  EXPECT_EQ(v, 7);
  gx::skip_comment("x");
  // A sign followed by a blank is not a number.
  EXPECT_FALSE(gx::read_int(v));
  EXPECT_TRUE(gx::parse_int("3x", v));
  EXPECT_EQ(v, 3);
  EXPECT_FALSE(gx::parse_int("L5", v));
  // A value too large still counts as read and is held at the highest int.
  EXPECT_TRUE(gx::parse_int("99999999999", v));
  EXPECT_EQ(v, 2147483647);
}

}  // namespace
