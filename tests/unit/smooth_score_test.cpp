// Unit tests of the smoothing score: the window, the weighted sums, the removal rule and the score text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "smooth.h"

namespace {

using namespace smooth;

// One individual's genotypes in slots 1..31 (index 0 is slot 1); blank = a slot without a locus.
struct window_case {
  const char *what;
  const char *left;    // slots 1..15, nearest neighbour last
  char centre;         // slot 16
  const char *right;   // slots 17..31, nearest neighbour first
  double score;        // to about 12 digits
  const char *text;    // "%6.2f" as written
};

const window_case cases[] = {
    {"all 30 neighbours disagree", "bbbbbbbbbbbbbbb", 'a', "bbbbbbbbbbbbbbb", -1.0, " -1.00"},
    {"one side agrees, the other not", "aaaaaaaaaaaaaaa", 'a', "bbbbbbbbbbbbbbb", 0.0, "  0.00"},
    {"the nearest right neighbour tips it", "aaaaaaaaaaaaaaa", 'a', "abbbbbbbbbbbbbb", 1.996 / 14.716, "  0.14"},
    {"first locus of the file", "               ", 'b', "aaaaaaaaaaaaaaa", -1.0, " -1.00"},
    {"a single locus", "               ", 'a', "               ", 0.0, "  0.00"},
    {"a missing point among disagreeing neighbours", "bbbbbbbbbbbbbbb", '-', "bbbbbbbbbbbbbbb", 0.0, "  0.00"},
    {"-1 times a zero sum is no negative zero", "aaaaaaaaaaaaaaa", 'b', "bbbbbbbbbbbbbbb", 0.0, "  0.00"},
    {"only missing neighbours", "---------------", 'a', "---------------", 0.0, "  0.00"},
    {"a slight disagreement", "aaaaaaaaaaaaaaa", 'b', "bbbbbbbbbbbbbba", -0.118 / 14.716, " -0.01"},
    {"a disagreement that rounds to -0.00", "-aaaaaaaaaaaaaa", 'b', "bbbbbbbbbbbbbba", -0.059 / 14.657, " -0.00"},
};

// Loads the case into individual 0 of a one-individual window, slot by slot.
void load(const window_case &c) {
  start_window(1);
  for (int k = 1; k <= 31; ++k) {
    char g = k < centre_slot ? c.left[k - 1] : k == centre_slot ? c.centre : c.right[k - centre_slot - 1];
    if (g == ' ') continue;
    slot_chars(k)[0] = g;
    slot_name(k) = "loc" + std::to_string(k);
    set_values(k);
  }
}

TEST(smooth_score, window_cases) {
  for (const auto &c : cases) {
    load(c);
    double s = -2;
    score_points(&s);
    EXPECT_NEAR(s, c.score, 1e-12) << c.what;
    EXPECT_FALSE(s == 0 && std::signbit(s)) << c.what << ": negative zero";
    std::string text;
    put_score(text, s);
    EXPECT_EQ(text, c.text) << c.what;
  }
}

// The scores of a row of individuals equal point-by-point sums formed nearest pair first,
// bit for bit, after any number of shifts of the window.
TEST(smooth_score, rows_match_the_point_by_point_sums) {
  const int n = 37;
  std::mt19937 rng(6);
  start_window(n);
  const char codes[] = "ab-h";
  double got[n];
  for (int step = 0; step < 200; ++step) {
    for (int j = 0; j < n; ++j) slot_chars(lookahead_slot)[j] = codes[rng() % 4];
    set_values(lookahead_slot);
    score_points(got);
    for (int j = 0; j < n; ++j) {
      double a = 0, s = 0;
      for (int d = 1; d <= reach; ++d) {
        double r = slot_values(centre_slot + d)[j], l = slot_values(centre_slot - d)[j];
        double ta = weights[d] * (r + l), ts = weights[d] * (std::fabs(r) + std::fabs(l));
        a = d == 1 ? ta : a + ta;
        s = d == 1 ? ts : s + ts;
      }
      double want = s == 0 ? 0 : (slot_values(centre_slot)[j] * a) / s;
      if (want == 0) want = 0;
      ASSERT_EQ(std::memcmp(&got[j], &want, sizeof want), 0) << "step " << step << " individual " << j;
      ASSERT_LE(std::fabs(got[j]), 1.0);
    }
    shift_window();
  }
}

TEST(smooth_score, shift_moves_every_slot_down_and_keeps_the_look_ahead) {
  start_window(2);
  for (int k = 1; k <= window_slots; ++k) {
    slot_name(k) = "s" + std::to_string(k);
    slot_chars(k)[0] = k % 2 ? 'a' : 'b';
    slot_chars(k)[1] = 'h';
    set_values(k);
  }
  shift_window();
  for (int k = 1; k < window_slots; ++k) {
    EXPECT_EQ(slot_name(k), "s" + std::to_string(k + 1));
    EXPECT_EQ(slot_values(k)[0], (k + 1) % 2 ? 1.0 : -1.0);
  }
  EXPECT_EQ(slot_name(lookahead_slot), "s32");
  EXPECT_EQ(slot_chars(lookahead_slot)[0], 'b');
}

// A character without a value leaves the value of the locus the slot held before.
TEST(smooth_score, characters_without_value_keep_the_slot_value) {
  start_window(3);
  const char before[] = "ab-", after[] = "h?A";
  std::memcpy(slot_chars(lookahead_slot), before, 3);
  set_values(lookahead_slot);
  shift_window();
  std::memcpy(slot_chars(lookahead_slot), after, 3);
  set_values(lookahead_slot);
  EXPECT_EQ(slot_values(lookahead_slot)[0], 1.0);
  EXPECT_EQ(slot_values(lookahead_slot)[1], -1.0);
  EXPECT_EQ(slot_values(lookahead_slot)[2], 0.0);
}

std::string read_all(std::FILE *f) {
  std::string s;
  std::rewind(f);
  for (int c; (c = std::fgetc(f)) != EOF;) s += char(c);
  return s;
}

// Strictly below minus the threshold; the character goes, the value stays, the log gets the line.
TEST(smooth_score, removal_rule) {
  struct rule_case {
    const char *what;
    int window_case;
    double threshold;
    bool removed;
  };
  const rule_case rules[] = {
      {"-1.00 with threshold 1 is kept", 0, 1.0, false},
      {"-1.00 with threshold 0.999 is removed", 0, 0.999, true},
      {"0.00 with threshold 0 is kept", 1, 0.0, false},
      {"0.14 with threshold -0.5 is removed", 2, -0.5, true},
      {"a missing point with threshold -0.5 is removed", 5, -0.5, true},
      {"a missing point with threshold 0 is kept", 5, 0.0, false},
  };
  for (const auto &r : rules) {
    const window_case &c = cases[r.window_case];
    load(c);
    slot_name(centre_slot) = "m16                 ";
    double value = slot_values(centre_slot)[0];
    log_out.f = std::tmpfile();
    ASSERT_NE(log_out.f, nullptr);
    removal_count = 7;
    threshold = r.threshold;
    score_centre();
    EXPECT_EQ(slot_chars(centre_slot)[0], r.removed ? '-' : c.centre) << r.what;
    EXPECT_EQ(slot_values(centre_slot)[0], value) << r.what;
    EXPECT_EQ(removal_count, r.removed ? 8 : 7) << r.what;
    EXPECT_EQ(read_all(log_out.f), r.removed ? "m16                 1\r\n" : "") << r.what;
    EXPECT_NEAR(scores[0], c.score, 1e-12) << r.what;
    std::fclose(log_out.f);
    log_out.f = nullptr;
  }
}

std::string printf_text(double x) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%6.2f", x);
  return buf;
}

std::string score_text(double x) {
  std::string s;
  put_score(s, x);
  return s;
}

// The score text is "%6.2f" byte for byte, ties and values near them included.
TEST(smooth_score, text_equals_printf) {
  for (int i = -120000; i <= 120000; ++i) {
    double x = i / 100000.0;
    if (x != 0) {
      ASSERT_EQ(score_text(x), printf_text(x)) << x;
    }
  }
  for (int i = -250; i <= 250; ++i) {
    double tie = (i + 0.5) / 100;  // exact binary ties only where the fraction allows
    for (double x : {tie, std::nextafter(tie, 2.0), std::nextafter(tie, -2.0)})
      if (x != 0) {
      ASSERT_EQ(score_text(x), printf_text(x)) << x;
    }
  }
  std::mt19937_64 rng(6);
  std::uniform_real_distribution<double> any(-1.2, 1.2);
  for (int i = 0; i < 200000; ++i) {
    double x = any(rng);
    ASSERT_EQ(score_text(x), printf_text(x)) << x;
  }
  for (double x : {0.125, 0.375, -0.625, 1e-300, -1e-300, 1.0, -1.0, 12.5, -99.994, 123.456, -1e6})
    EXPECT_EQ(score_text(x), printf_text(x)) << x;
}

TEST(smooth_score, zero_text) {
  EXPECT_EQ(score_text(0.0), "  0.00");
  EXPECT_EQ(score_text(-0.0), "  0.00");
  EXPECT_EQ(score_text(-0.001), " -0.00");
  EXPECT_EQ(score_text(0.001), "  0.00");
  EXPECT_EQ(score_text(-0.37), " -0.37");
  EXPECT_EQ(score_text(1.0), "  1.00");
}

}  // namespace
