// The map pictures checked by their pixels: the colour ramp of linkage, the cells of the heat map
// (a linked pair red above and below the diagonal, an unlinked pair blue, the diagonal grey, the
// white line between groups), binning of many loci, and the lines of the map comparison (a locus
// that keeps its rank blue, one that moves vermillion, a group turned the other way still blue).
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "gentrax/base/model.h"
#include "gentrax/formats/mapfile.h"
#include "gentrax/plot/draw.h"
#include "gentrax/plot/mapplot.h"
#include "gentrax/plot/rfplot.h"

namespace {

// two groups of four loci: the first four calls alike (fully linked), the second four random
gx::cross two_groups(std::size_t nind) {
  gx::cross c;
  c.type = gx::pop::DH;
  c.nind = nind;
  std::mt19937 rng(3);
  std::vector<std::uint8_t> base(nind);
  for (auto &g : base) g = rng() % 2 ? gx::g_a : gx::g_b;
  for (int gi = 0; gi < 2; ++gi) {
    gx::group g;
    g.name = gi == 0 ? "linked" : "apart";
    g.heading = true;
    c.groups.push_back(g);
    for (int k = 0; k < 4; ++k) {
      gx::locus l;
      l.name = "m" + std::to_string(gi * 4 + k);
      l.group = gi;
      c.loci.push_back(l);
      for (std::size_t j = 0; j < nind; ++j) c.geno.push_back(gi == 0 ? base[j] : (rng() % 2 ? gx::g_a : gx::g_b));
    }
  }
  gx::count_groups(c);
  return c;
}

TEST(GentraxPlotMaps, LinkageColourRamp) {
  EXPECT_EQ(gx::linkage_colour(0), (gx::rgb{0, 0, 255}));
  EXPECT_EQ(gx::linkage_colour(1), (gx::rgb{255, 0, 0}));
  EXPECT_EQ(gx::linkage_colour(0.5), (gx::rgb{0, 255, 0}));
  EXPECT_EQ(gx::linkage_colour(0.75), (gx::rgb{255, 255, 0}));
  EXPECT_EQ(gx::linkage_colour(NAN), (gx::rgb{200, 200, 200}));
  EXPECT_DOUBLE_EQ(gx::rf_strength(0.5), 0);
  EXPECT_DOUBLE_EQ(gx::rf_strength(0.7), 0);
  EXPECT_DOUBLE_EQ(gx::lod_strength(30, 12), 1);
}

TEST(GentraxPlotMaps, HeatMapCells) {
  gx::cross c = two_groups(200);
  gx::canvas cv(gx::image_format::png, 600, 500);
  gx::rf_layout L = gx::draw_rf(cv, c, "t", "s", 12, 2);
  ASSERT_EQ(L.bins, 8);
  const double cell = L.size / 8;
  auto at = [&](int row, int col) { return cv.pixel(int(L.x + cell * (col + 0.5)), int(L.y + cell * (row + 0.5))); };
  // loci 0 and 1: rf 0 above, LOD 60 below: both full red
  EXPECT_EQ(at(0, 1), (gx::rgb{255, 0, 0}));
  EXPECT_EQ(at(1, 0), (gx::rgb{255, 0, 0}));
  // the diagonal grey; loci 4 and 6, random: close to blue above and below
  EXPECT_EQ(at(2, 2), (gx::rgb{200, 200, 200}));
  EXPECT_GT(at(4, 6).b, 200);
  EXPECT_LT(at(4, 6).r, 60);
  EXPECT_GT(at(6, 4).b, 200);
  // the white line between the groups, at the start of bin 4
  {
    // the brightest pixel across the line
    int x0 = int(std::floor(L.x + 4 * cell)), best = 0;
    for (int x = x0 - 1; x <= x0 + 1; ++x) {
      gx::rgb p = cv.pixel(x, int(L.y + cell * 0.5));
      best = std::max(best, std::min({int(p.r), int(p.g), int(p.b)}));
    }
    EXPECT_GT(best, 150);  // mostly white, over red and blue cells
  }
}

TEST(GentraxPlotMaps, HeatMapBinsManyLoci) {
  // 600 loci in two groups of 300 on a matrix of fewer pixels: bins of several loci, the linked
  // group red, the pairs across blue
  gx::cross c;
  c.type = gx::pop::BC1;
  c.nind = 100;
  std::mt19937 rng(5);
  for (int gi = 0; gi < 2; ++gi) {
    gx::group g;
    g.name = std::to_string(gi + 1);
    g.heading = true;
    c.groups.push_back(g);
    std::vector<int> s(100);
    for (int &x : s) x = int(rng() % 2);
    for (int k = 0; k < 300; ++k) {
      gx::locus l;
      l.name = "g" + std::to_string(gi) + "_" + std::to_string(k);
      l.group = gi;
      c.loci.push_back(l);
      for (int j = 0; j < 100; ++j) {
        if (rng() % 100 == 0) s[std::size_t(j)] ^= 1;  // a crossover now and then
        c.geno.push_back(s[std::size_t(j)] ? gx::g_h : gx::g_a);
      }
    }
  }
  gx::count_groups(c);
  gx::canvas cv(gx::image_format::png, 500, 400);
  gx::rf_layout L = gx::draw_rf(cv, c, "t", "s", 12, 4);
  EXPECT_LT(L.bins, 600);
  EXPECT_EQ(L.bin_start.back(), 600u);
  // near the diagonal inside group 1: red; group 1 against group 2: blue
  double q = L.size / 4;
  gx::rgb in = cv.pixel(int(L.x + q * 0.53), int(L.y + q * 0.5)), across = cv.pixel(int(L.x + 3 * q), int(L.y + q));
  EXPECT_GT(in.r, 200) << int(in.r) << " " << int(in.g) << " " << int(in.b);
  EXPECT_LT(in.b, 80);
  EXPECT_GT(across.b, 200);
}

gx::genetic_map map_of(const std::vector<std::string> &names, const std::vector<double> &pos, const char *g = "1") {
  gx::genetic_map m;
  gx::map_group mg;
  mg.name = g;
  for (std::size_t k = 0; k < names.size(); ++k) mg.loci.push_back({names[k], pos[k]});
  m.groups.push_back(mg);
  return m;
}

// the lines are drawn smooth, so a pixel holds part of a line's colour over white: told apart
// by their hue (blue 0072B2, vermillion D55E00)
bool bluish(gx::rgb c) { return c.b > c.r + 40; }
bool reddish(gx::rgb c) { return c.r > c.b + 60; }

// the colour of a joining line halfway between the bars, at its height there
gx::rgb mid_line(gx::canvas &cv, const gx::map_pair_layout &p, double left_pos, double right_pos, double ls, double rs) {
  double ya = p.top + (left_pos - p.left_min) * ls, yb = p.top + (right_pos - p.right_min) * rs;
  int x = int((p.left_x + p.right_x) / 2), y = int(std::floor((ya + yb) / 2));
  // the most coloured pixel of a small column around the line
  gx::rgb best{255, 255, 255};
  int most = 0;
  for (int dy = -2; dy <= 2; ++dy) {
    gx::rgb c = cv.pixel(x, y + dy);
    int colour = std::abs(c.r - c.g) + std::abs(c.b - c.g) + std::abs(c.r - c.b);
    if (colour > most) most = colour, best = c;
  }
  return best;
}

TEST(GentraxPlotMaps, MapLinesByRank) {
  // the right map: loci b and c swapped, d kept; lengths 30 and 60 (each scaled to its own)
  gx::genetic_map a = map_of({"a", "b", "c", "d"}, {0, 10, 20, 30});
  gx::genetic_map b = map_of({"a", "c", "b", "d"}, {0, 20, 40, 60});
  gx::canvas cv(gx::image_format::png, 500, 400);
  gx::map_layout L = gx::draw_map_compare(cv, a, b, "a.map", "b.map", "t");
  ASSERT_EQ(L.pairs.size(), 1u);
  const auto &p = L.pairs[0];
  EXPECT_EQ(p.shared, 4u);
  EXPECT_NEAR(L.left_scale * 30, L.right_scale * 60, 1e-9);  // both fill the height
  gx::rgb kept = mid_line(cv, p, 30, 60, L.left_scale, L.right_scale), moved = mid_line(cv, p, 10, 40, L.left_scale, L.right_scale);
  EXPECT_TRUE(bluish(kept)) << int(kept.r) << " " << int(kept.g) << " " << int(kept.b);
  EXPECT_TRUE(reddish(moved)) << int(moved.r) << " " << int(moved.g) << " " << int(moved.b);
  // a group that runs the other way keeps its ranks from the other end: blue
  gx::genetic_map r = map_of({"d", "c", "b", "a"}, {0, 5, 15, 30});
  gx::canvas cv2(gx::image_format::png, 500, 400);
  gx::map_layout L2 = gx::draw_map_compare(cv2, a, r, "a.map", "r.map", "t");
  EXPECT_TRUE(bluish(mid_line(cv2, L2.pairs[0], 10, 15, L2.left_scale, L2.right_scale)));
  // groups matched by shared loci, not names: group "x" of the right map beside group 1
  gx::genetic_map x = map_of({"a", "b", "c", "d"}, {0, 1, 2, 3}, "x");
  gx::canvas cv3(gx::image_format::png, 500, 400);
  gx::map_layout L3 = gx::draw_map_compare(cv3, a, x, "a.map", "x.map", "t");
  EXPECT_EQ(L3.pairs[0].other, "x");
  EXPECT_EQ(L3.pairs[0].shared, 4u);
}

}  // namespace
