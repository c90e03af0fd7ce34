// Unit tests of the marker code tables and their conversions.
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#include "mg/mgcoding.h"

namespace {

using namespace gx;

// The expected text is taken from the table itself: the earliest row with the same code. A table
// may therefore hold several spellings of one code, and the order of its rows decides which one is
// written.
TEST(mg_coding, every_code_converts_to_the_first_row_that_carries_it) {
  auto first_text = [](auto &table, int code) -> std::string {
    for (auto &r : table)
      if (int(r.code) == code) return r.text;
    // Not reached here, since each code passed in comes from a row of the same table.
    return "";
  };
  for (auto &r : genotype1_s) EXPECT_EQ(sgenotype1(r.code), first_text(genotype1_s, r.code));
  for (auto &r : genotype2_s) EXPECT_EQ(sgenotype2(r.code), first_text(genotype2_s, r.code));
  for (auto &r : segtype_s) EXPECT_EQ(ssegtype(r.code), first_text(segtype_s, r.code));
  for (auto &r : clastype_s) EXPECT_EQ(sclastype(r.code), first_text(clastype_s, r.code));
  for (auto &r : phasetype_s) EXPECT_EQ(sphasetype(r.code), first_text(phasetype_s, r.code));
}

// Literal texts pin the row order, which the test above would follow through any reordering of
// alias rows.
TEST(mg_coding, canonical_forms_of_the_alias_groups) {
  EXPECT_STREQ(sgenotype2(1), "ab");
  EXPECT_STREQ(sgenotype2(3), "a-");
  EXPECT_STREQ(sgenotype2(6), "ad");
  EXPECT_STREQ(sgenotype2(7), "bc");
  EXPECT_STREQ(sclastype(3), "h,b");
  EXPECT_STREQ(sclastype(4), "b,d");
  EXPECT_STREQ(sclastype(7), "aa,b-");
  EXPECT_STREQ(sclastype(8), "a-,bb");
  EXPECT_STREQ(ssegtype(0), "aaxab");
  EXPECT_STREQ(ssegtype(2), "abxab");
}

TEST(mg_coding, spoptype_writes_the_generation_of_ri_and_im) {
  EXPECT_STREQ(spoptype(pop_ri, 8), "RI8");
  EXPECT_STREQ(spoptype(pop_im, 999), "IM999");
  // The lowest int is written as a subtraction because 2147483648 itself does not fit an int.
  EXPECT_STREQ(spoptype(pop_im, -2147483647 - 1), "IM-2147483648");
  EXPECT_STREQ(spoptype(pop_f2, 12345), "F2");
  EXPECT_STREQ(spoptype(pop_cp, 0), "CP");
}

// The function exits, so it runs in the child process of EXPECT_EXIT. `message` is a regular
// expression, hence the escaped parentheses in the callers, and the anchors demand that nothing
// else is printed. Lambdas passed as `f` must capture nothing.
void death_line(void (*f)(), const char *message) {
  EXPECT_EXIT(
      {
        dup2(2, 1);
        f();
      },
      testing::ExitedWithCode(1), std::string("^") + message + "\n$");
}

TEST(mg_coding, unknown_codes_are_program_faults) {
  // One past 999, the highest generation accepted above.
  death_line([] { spoptype(pop_im, 1000); }, "generation>999 in spoptype\\(\\)");
  death_line([] { sgenotype1(99); }, "unknown error in sgenotype1\\(\\)");
  death_line([] { sgenotype2(99); }, "unknown error in sgenotype2\\(\\)");
  death_line([] { ssegtype(5); }, "unknown error in ssegtype\\(\\)");
  death_line([] { sclastype(12); }, "unknown error in sclastype\\(\\)");
  death_line([] { sphasetype(10); }, "unknown error in sphasetype\\(\\)");
  death_line([] { spoptype(10, 0); }, "unknown error in spoptype\\(\\)");
}

TEST(mg_coding, lookups_take_the_first_matching_row_without_regard_to_case) {
  EXPECT_EQ(lookup_genotype2('A', 'B'), 1);
  EXPECT_EQ(lookup_genotype2('B', 'a'), 1);
  // 'u' stands for the unknown allele: code 3 is written "a-".
  EXPECT_EQ(lookup_genotype2('a', 'u'), 3);
  EXPECT_EQ(lookup_genotype2('.', 'U'), 9);
  // A blank or a zero byte is no allele, unlike '.' and 'U' above.
  EXPECT_EQ(lookup_genotype2('a', ' '), -1);
  EXPECT_EQ(lookup_genotype2('a', 0), -1);
  EXPECT_EQ(lookup_genotype1('U'), 5);
  EXPECT_EQ(lookup_genotype1('.'), 5);
  EXPECT_EQ(lookup_genotype1('H'), 1);
  EXPECT_EQ(lookup_genotype1('x'), -1);
  EXPECT_EQ(lookup_code(clastype_s, "AA,BU"), 7);
  EXPECT_EQ(lookup_code(clastype_s, "A,H,B"), 5);
  // The whole text must match: neither a trailing blank nor a mere prefix such as "abx" is
  // accepted.
  EXPECT_EQ(lookup_code(clastype_s, "a,b "), -1);
  EXPECT_EQ(lookup_code(segtype_s, "ABXAC"), 3);
  EXPECT_EQ(lookup_code(segtype_s, "abx"), -1);
  // Here "-1" is the text of a row, not the -1 that reports a failed lookup.
  EXPECT_EQ(lookup_code(phasetype_s, "-1"), 5);
}

}  // namespace
