// The one table of population types and of genotype codes: its rows agree with each other.
#include "common/codes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

// The counter runs in table order, so a row's code must equal its index. That is what lets the
// last check use the missing code as a subscript.
TEST(Codes, OneLetterRowsMatchTheirOwnLetterAndCodesRunFromZero) {
  int expected = 0;
  for (const codes::genotype &g : codes::genotypes1) {
    EXPECT_EQ(std::strlen(g.text), 1u);
    EXPECT_EQ(g.letter, g.text[0]);
    EXPECT_EQ(g.code, expected++);
  }
  EXPECT_STREQ(codes::genotypes1[codes::genotype1_missing].text, "-");
}

TEST(Codes, TwoLetterFormsAreUniqueAndBothOrdersGiveOneCode) {
  std::set<std::string> seen;
  for (const codes::genotype &g : codes::genotypes2) {
    ASSERT_EQ(std::strlen(g.text), 2u);
    EXPECT_TRUE(seen.insert(g.text).second) << g.text;
    // The third element ends the string for strcmp. A form with two equal letters is its own
    // reverse and finds itself.
    const char swapped[3] = {g.text[1], g.text[0], 0};
    bool found = false;
    for (const codes::genotype &h : codes::genotypes2)
      if (!std::strcmp(h.text, swapped)) {
        found = true;
        EXPECT_EQ(h.code, g.code) << g.text;
      }
    EXPECT_TRUE(found) << g.text;
    EXPECT_LE(g.code, codes::genotype2_missing);
  }
  // This runs one way only: a row with the missing code must read "--".
  for (const codes::genotype &g : codes::genotypes2) {
    if (g.code == codes::genotype2_missing) {
      EXPECT_STREQ(g.text, "--");
    }
  }
}

// Comparing the flag with the condition tests both directions, so a flag wrongly set on another
// type fails as well as one left out.
TEST(Codes, OnlyCrossPollinatorsHaveTwoLettersAndOnlyRiAndImAGeneration) {
  for (const codes::population &p : codes::populations) {
    EXPECT_EQ(p.two_letter, p.code == codes::pop_cp) << p.text;
    EXPECT_EQ(p.has_generation, p.code == codes::pop_ri || p.code == codes::pop_im) << p.text;
    EXPECT_TRUE(p.about && *p.about) << p.text;
  }
}

}  // namespace
