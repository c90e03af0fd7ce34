// Runs of genotypes of one width: the fast way (eight one-letter codes, or four pairs, at a time)
// must take exactly what one genotype at a time takes, and stop at the same byte, wherever the
// bytes end and however many genotypes are wanted.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "gxdma/dma_glob.h"
#include "gxdma/dma_runs.h"
#include "mg/mg.h"
#include "mg/mgcoding.h"

namespace {

struct taken {
  std::size_t stop;  // where the run stopped
  std::vector<int8_t> codes;
  bool operator==(const taken &o) const { return stop == o.stop && codes == o.codes; }
};

// One genotype at a time: white space between genotypes is passed over; a run stops at a
// character that starts no genotype, at a last byte that could start a pair, or when `most` are
// taken (the white space after the last one left).
taken one_at_a_time(const gx::run_codes &c, const std::string &s, std::size_t end, std::size_t most) {
  taken t{0, {}};
  std::size_t p = 0;
  const auto *b = reinterpret_cast<const unsigned char *>(s.data());
  while (t.codes.size() < most) {
    if (c.width == 1) {
      if (p == end) break;
      const int8_t code = c.table[b[p]];
      if (code < 0 && !gx::is_white(b[p])) break;
      if (code >= 0) t.codes.push_back(code);
      ++p;
      continue;
    }
    while (p < end && gx::is_white(b[p])) ++p;
    if (end - p < 2) break;
    const int8_t code = c.table[std::size_t(b[p]) << 8 | b[p + 1]];
    if (code < 0) break;
    t.codes.push_back(code);
    p += 2;
  }
  t.stop = p;
  return t;
}

taken fast(const gx::run_codes &c, const std::string &s, std::size_t end, std::size_t most) {
  std::vector<int8_t> to(most + 8, 0);
  std::size_t done = 0;
  const auto *b = reinterpret_cast<const unsigned char *>(s.data());
  const unsigned char *stop = gx::take_genotype_run(c, b, b + end, to.data(), done, most);
  to.resize(done);
  return {std::size_t(stop - b), to};
}

// Random texts of genotypes, mostly well formed (so that the fast way is taken), with blanks,
// tabs, line breaks, comments and bytes that are no code among them.
std::string random_text(std::mt19937 &rng, const std::vector<std::string> &genotypes, bool blanks) {
  std::string s;
  const int n = int(rng() % 60);
  for (int k = 0; k < n; ++k) {
    const unsigned r = rng() % 100;
    if (r < 85)
      s += genotypes[rng() % genotypes.size()];
    else if (r < 90)
      s += "\t";
    else if (r < 93)
      s += "\n  ";
    else if (r < 96)
      s += "x";
    else if (r < 98)
      s += ";";
    else
      s += "  ";
    if (blanks) s += ' ';
  }
  return s;
}

void compare_on(const gx::run_codes &c, const std::vector<std::string> &genotypes, unsigned seed) {
  std::mt19937 rng(seed);
  for (int round = 0; round < 3000; ++round) {
    const std::string s = random_text(rng, genotypes, round % 2 == 0);
    const std::size_t end = s.empty() ? 0 : rng() % (s.size() + 1);  // the bytes may end anywhere
    const std::size_t most = rng() % 70;
    EXPECT_TRUE(fast(c, s, end, most) == one_at_a_time(c, s, end, most))
        << "width " << c.width << ", text \"" << s.substr(0, end) << "\", at most " << most;
  }
}

TEST(gxdma_runs, the_fast_way_takes_what_one_genotype_at_a_time_takes) {
  gx::reset();
  gx::poptype = gx::pop_f2;
  const gx::run_codes one = gx::fixed_width_codes(true, false);
  ASSERT_EQ(one.width, 1);
  compare_on(one, {"a", "h", "b", "-", "ahbah", "aaaaaaaaa", "hb-ab-hbab"}, 1);

  gx::poptype = gx::pop_cp;  // two-letter codes, side by side or a blank apart
  for (bool words : {false, true}) {
    const gx::run_codes two = gx::fixed_width_codes(true, words);
    ASSERT_EQ(two.width, 2);
    compare_on(two, {"ab", "aa", "bb", "--", "ac", "abba", "aabbabab", "a-"}, words ? 3 : 2);
  }
  gx::reset();
}

// The table of pairs leaves to the general way what it must: a pair that opens with white space,
// a comment or an annotation, and in the transposed reader one whose second byte is white space.
TEST(gxdma_runs, pairs_that_start_no_genotype_have_no_code) {
  gx::reset();
  gx::poptype = gx::pop_cp;
  const gx::run_codes rows = gx::fixed_width_codes(true, false), words = gx::fixed_width_codes(false, true);
  auto code = [](const gx::run_codes &c, char a, char b) {
    return c.table[std::size_t(static_cast<unsigned char>(a)) << 8 | static_cast<unsigned char>(b)];
  };
  EXPECT_EQ(code(rows, 'a', 'b'), gx::lookup_genotype2('a', 'b'));
  EXPECT_GE(code(rows, 'a', 'b'), 0);
  for (char first : {' ', '\t', '\n', ';', '<', '{', '('}) EXPECT_LT(code(rows, first, 'a'), 0) << int(first);
  EXPECT_LT(code(words, 'a', ' '), 0);
  EXPECT_EQ(code(words, 'b', 'a'), gx::lookup_genotype2('b', 'a'));
  gx::reset();
}

}  // namespace
