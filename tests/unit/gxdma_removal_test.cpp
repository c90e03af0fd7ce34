// Unit tests of the removal list: parsing numbers and ranges, and writing them compactly.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "gxdma/dma_glob.h"
#include "gxdma/dma_in.h"

namespace {

// The individuals a removal text names (1-based), or the number it refuses.
std::string removed(const std::string &text, int nind) {
  // The parser works on globals, so each call starts from a reset state with one zeroed flag per
  // individual; marks of an earlier case would otherwise show up in this result.
  gx::reset();
  gx::nind = nind;
  gx::rmvind.assign(std::size_t(nind), 0);
  std::string typed;
  int bad = gx::parse_removal_list(text, &typed);
  // A negative return means the whole text was accepted. The value is added in brackets only where
  // it differs from the typed digits, as when 99999999999999 counts as 2147483647.
  if (bad >= 0) return "refused " + typed + (std::to_string(bad) == typed ? "" : " (" + std::to_string(bad) + ")");
  std::string r;
  for (int i = 0; i < nind; ++i)
    if (gx::rmvind[std::size_t(i)]) r += (r.empty() ? "" : ",") + std::to_string(i + 1);
  return r;
}

TEST(gxdma_removal, parse_removal_list) {
  // A descending range keeps just its first number, so "10-5" gives 10, yet the 3 in "7-3-9" still
  // opens 3-9. A separator beside the dash does not break a range: "2,-5" is 2 to 5.
  struct {
    const char *text;
    int nind;
    const char *named;
  } cases[] = {
      {"3-7", 10, "3,4,5,6,7"},
      {"-5", 10, "1,2,3,4,5"},
      {"2,-5", 10, "2,3,4,5"},
      {"10-5", 10, "10"},
      {"5-", 10, "5"},
      {"3-5,9", 10, "3,4,5,9"},
      {"2 - 4", 10, "2,3,4"},
      {"2--4", 10, "2,3,4"},
      {"2-,4", 10, "2,3,4"},
      {"1;2+3x4", 10, "1,2,3,4"},
      {"x", 10, ""},
      {"", 10, ""},
      {"4,4,4", 10, "4"},
      {"-12", 10, "refused 12"},
      {"0", 10, "refused 0"},
      {"3,12", 10, "refused 12"},
      // shown as typed, though it counts as the largest int
      {"99999999999999", 10, "refused 99999999999999 (2147483647)"},
      {"4294967301", 10, "refused 4294967301 (2147483647)"},
      {"0012", 10, "refused 12"},
      {"00", 10, "refused 0"},
      {"7-3-9", 10, "3,4,5,6,7,8,9"},
  };
  for (const auto &c : cases) EXPECT_EQ(removed(c.text, c.nind), c.named) << c.text;
}

TEST(gxdma_removal, a_number_out_of_range_keeps_what_came_before) {
  EXPECT_EQ(removed("2, 5-7", 10), "2,5,6,7");
  gx::reset();
  gx::nind = 10;
  gx::rmvind.assign(10, 0);
  EXPECT_EQ(gx::parse_removal_list("2 4 11 6"), 11);
  // Sum 2: individuals 2 and 4 stay marked, while 6, after the refused 11, is not reached.
  EXPECT_EQ(gx::rmvind[1] + gx::rmvind[3] + gx::rmvind[5], 2);
}

std::string written(std::initializer_list<int> list, int nind) {
  gx::reset();
  gx::nind = nind;
  gx::rmvind.assign(std::size_t(nind), 0);
  // Callers number individuals from 1, the flags from 0.
  for (int i : list) gx::rmvind[std::size_t(i - 1)] = 1;
  char text[256] = {0};
  // The stream gets one byte less than the buffer, so the text stays zero-terminated; fclose
  // flushes it before it is read.
  std::FILE *f = fmemopen(text, sizeof text - 1, "w");
  gx::write_removed_list(f);
  std::fclose(f);
  return text;
}

TEST(gxdma_removal, write_removed_list_makes_ranges_of_three_or_more) {
  EXPECT_EQ(written({1, 2, 3, 5, 6, 8}, 10), " 1-3 5 6 8");
  EXPECT_EQ(written({1, 2}, 10), " 1 2");
  EXPECT_EQ(written({9, 10}, 10), " 9 10");
  // A range reaching the last individual must still be written out.
  EXPECT_EQ(written({8, 9, 10}, 10), " 8-10");
  EXPECT_EQ(written({3, 4, 5, 9}, 10), " 3-5 9");
  EXPECT_EQ(written({}, 10), "");
  EXPECT_EQ(written({1}, 1), " 1");
}

}  // namespace
