// Labels that never overlap or leave the canvas (the placer, and the names of plot qc by their
// pixels), scores without the missing points of the locus file, and the genotype picture along
// the map: loci at their positions, groups in proportion to their lengths, crossovers marked.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gentrax/base/error.h"
#include "gentrax/formats/locfile.h"
#include "gentrax/methods/stats.h"
#include "gentrax/plot/draw.h"
#include "gentrax/plot/plot.h"

namespace fs = std::filesystem;

namespace {

fs::path temp(const std::string &name) {
  return fs::temp_directory_path() / ("gentrax_labels_" + std::to_string(::getpid()) + "_" + name);
}

gx::cross from_text(const std::string &text) {
  fs::path p = temp("in.loc");
  std::ofstream(p) << text;
  gx::cross c = gx::read_loc(p.string());
  fs::remove(p);
  return c;
}

bool overlap(const gx::label_place &a, const gx::label_place &b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Every placed label inside the box and clear of every other.
void expect_clear(const std::vector<gx::label_place> &ls, double x0, double y0, double x1, double y1) {
  for (std::size_t i = 0; i < ls.size(); ++i) {
    if (!ls[i].placed) continue;
    EXPECT_GE(ls[i].x, x0) << i;
    EXPECT_GE(ls[i].y, y0) << i;
    EXPECT_LE(ls[i].x + ls[i].w, x1) << i;
    EXPECT_LE(ls[i].y + ls[i].h, y1) << i;
    for (std::size_t k = 0; k < i; ++k)
      if (ls[k].placed) {
        EXPECT_FALSE(overlap(ls[i], ls[k])) << i << " over " << k;
      }
  }
}

gx::label_place at(double px, double py, double w = 60, double h = 11) {
  gx::label_place l;
  l.px = px, l.py = py, l.w = w, l.h = h;
  return l;
}

TEST(GentraxPlotLabels, PlacedBesideTheirPointsInsideTheBoxAndClearOfEachOther) {
  struct row {
    const char *what;
    std::vector<gx::label_place> labels;
    std::size_t dropped;
  };
  std::vector<row> rows = {
      {"two points at one place: both named, one to the right, one to the left", {at(200, 50), at(200, 50)}, 0},
      {"a point at the right edge: its name goes to the left", {at(395, 50)}, 0},
      {"a point at the top corner: below or beside, never above the box", {at(395, 1)}, 0},
      {"nine names at one point: six places (right, left, a line higher or lower on either side), three left out",
       std::vector<gx::label_place>(9, at(200, 50)), 3},
      {"a name wider than the box has no place", {at(200, 50, 500)}, 1},
  };
  for (row &r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(gx::place_labels(r.labels, 0, 0, 400, 100), r.dropped);
    expect_clear(r.labels, 0, 0, 400, 100);
    for (const auto &l : r.labels)
      if (l.placed) {
        EXPECT_LT(std::hypot(l.x + l.w / 2 - l.px, l.y + l.h / 2 - l.py), l.w / 2 + l.h * 2 + 8);
      }
  }
  EXPECT_TRUE(rows[1].labels[0].x + rows[1].labels[0].w <= 395);  // left of its point
  // many points along a line: all named that fit, the rest counted
  std::vector<gx::label_place> line;
  for (int i = 0; i < 40; ++i) line.push_back(at(10 + i * 9.5, 50, 70));
  std::size_t dropped = gx::place_labels(line, 0, 0, 400, 100);
  expect_clear(line, 0, 0, 400, 100);
  std::size_t placed = 0;
  for (const auto &l : line) placed += l.placed;
  EXPECT_EQ(placed + dropped, 40u);
  EXPECT_GT(placed, 10u);
  EXPECT_GT(dropped, 0u);
}

// The quality picture of loci whose last few, with long names, are mostly missing: their names
// stay inside the panels, so the strip right of the panels stays white.
TEST(GentraxPlotLabels, QcNamesStayOnTheCanvas) {
  std::string text = "name = t\npopt = DH\nnloc = 40\nnind = 20\n\n; linkage group  1 (1):\n";
  for (int l = 0; l < 40; ++l) {
    bool bad = l >= 34;  // the outliers: most of their points missing
    text += (bad ? "long_outlier_name_" : "m") + std::to_string(l) + "\n  ";  // 20 characters, the most
    for (int j = 0; j < 20; ++j) text += bad && j < 16 ? '-' : ((j + l / 7) % 2 ? 'a' : 'b');
    text += "\n";
  }
  gx::cross c = from_text(text);
  std::vector<gx::locus_stats> ls = gx::count_loci(c);
  std::vector<gx::individual_stats> is = gx::count_individuals(c);
  gx::canvas cv(gx::image_format::png, 600, 500);
  gx::draw_qc(cv, c, ls, is, "quality");
  long ink_right = 0, ink_panel = 0;
  for (int y = 0; y < 500; ++y) {
    for (int x = 600 - 15; x < 600; ++x) ink_right += !(cv.pixel(x, y) == gx::hex(0xFFFFFF));
    for (int x = 400; x < 580; ++x) ink_panel += cv.pixel(x, y).r < 0x80 && cv.pixel(x, y).b < 0x80;  // dark text
  }
  EXPECT_EQ(ink_right, 0) << "something was drawn right of the panels";
  EXPECT_GT(ink_panel, 100) << "no name was drawn near the outliers";
}

TEST(GentraxPlotLabels, ScoresLeaveOutTheMissingPointsOfTheLocusFile) {
  fs::path t = temp("scores.tsv"), r = temp("Results.txt");
  std::ofstream(t) << "group\tlocus\tP1\tP2\tP3\n1\tm1\t1.00\t0.00\t0.00\n1\tm2\t-0.70\t-1.00\t0.35\n";
  std::ofstream(r) << "m1                    1.00  0.00  0.00\nm2                   -0.70 -1.00  0.35\n";
  gx::cross c = from_text("name = t\npopt = DH\nnloc = 2\nnind = 3\n\n; linkage group  1 (1):\nm1\n  a-b\nm2\n  ?ab\n");
  for (const fs::path &p : {t, r}) {
    SCOPED_TRACE(p.string());
    gx::score_histogram all = gx::read_scores(p.string());
    EXPECT_EQ(all.total, 6);
    EXPECT_FALSE(all.scored_known);
    gx::score_histogram typed = gx::read_scores(p.string(), &c, "t.loc");
    EXPECT_TRUE(typed.scored_known);
    EXPECT_EQ(typed.total, 4);  // m1 P2 missing, m2 P1 erroneous
    EXPECT_EQ(typed.missing, 2);
    EXPECT_EQ(typed.bins[100], 1);  // the 0.00 of m1 P3, a score; the one of m1 P2 left out
    EXPECT_EQ(typed.below(-0.5), 1);  // -1.00; the -0.70 was P1's "?"
  }
  gx::cross other = from_text("name = t\npopt = DH\nnloc = 1\nnind = 3\n\n; linkage group  1 (1):\nm9\n  aab\n");
  EXPECT_THROW(gx::read_scores(t.string(), &other, "o.loc"), gx::input_error);
  gx::cross fewer = from_text("name = t\npopt = DH\nnloc = 2\nnind = 2\n\n; linkage group  1 (1):\nm1\n  ab\nm2\n  ab\n");
  EXPECT_THROW(gx::read_scores(r.string(), &fewer, "f.loc"), gx::input_error);
  fs::remove(t);
  fs::remove(r);
}

// DH, group 1: loci at 0, 10 and 50 cM; group 2: 0 and 100 cM; one unmapped locus.
// Individual 1: a a b | a a, one crossover, between 10 and 50 cM; individual 2: a a a | a b, one
// in group 2; individual 3: a - b | b b, one, the missing point between.
const char *mapped =
    "name = t\npopt = DH\nnloc = 6\nnind = 3\n\n"
    "; linkage group  1 (1):\nm1\n  aaa\nm2\n  aa-\nm3\n  bab\n"
    "; linkage group  2 (2):\nm4\n  aab\nm5\n  abb\n"
    "; unmapped loci:\nu1\n  abb\n";

TEST(GentraxPlotLabels, GenotypesAlongTheMapWithTheCrossoversMarked) {
  gx::cross c = from_text(mapped);
  const double pos[] = {0, 10, 50, 0, 100, NAN};
  for (std::size_t l = 0; l < 6; ++l) c.loci[l].position = pos[l];
  gx::canvas cv(gx::image_format::png, 900, 400);
  std::size_t left_out = 0, xo = 0;
  gx::geno_layout g = gx::draw_geno_positions(cv, c, 0, c.nloc(), "t", "s", false, "cM", 1, &left_out, &xo);
  EXPECT_EQ(left_out, 1u);
  EXPECT_EQ(xo, 3u);
  // the two bands: find where the matrix is white between them, along individual 1's row
  const int row1 = int(g.y + g.h / 6), row2 = int(g.y + g.h / 2), row3 = int(g.y + g.h * 5 / 6);
  std::vector<int> band_edges;
  bool in = false;
  for (int x = int(g.x); x < int(g.x + g.w) + 2; ++x) {
    bool coloured = !(cv.pixel(x, row2) == gx::hex(0xFFFFFF));
    if (coloured != in) band_edges.push_back(x);
    in = coloured;
  }
  ASSERT_EQ(band_edges.size(), 4u);
  const double a0 = band_edges[0], a1 = band_edges[1], b0 = band_edges[2], b1 = band_edges[3];
  // in proportion to 50 and 100 cM (each band has 6 pixels besides)
  EXPECT_NEAR((b1 - b0 - 6) / (a1 - a0 - 6), 2.0, 0.05);
  auto x_of = [&](double cm) { return int(std::lround(a0 + cm / 50 * (a1 - a0))); };
  // a crossover line, 2 pixels wide, on a pixel next to x
  auto line_at = [&](int x, int y) {
    for (int d = -1; d <= 1; ++d)
      if (cv.pixel(x + d, y) == gx::hex(0x222222)) return true;
    return false;
  };
  const gx::rgb blue = gx::okabe_ito::blue, orange = gx::okabe_ito::orange, grey = gx::hex(0xC8C8C8);
  EXPECT_EQ(cv.pixel(x_of(5), row1), blue);
  EXPECT_EQ(cv.pixel(x_of(25), row1), blue);   // m2 reaches halfway to m3
  EXPECT_EQ(cv.pixel(x_of(35), row1), orange);
  EXPECT_TRUE(line_at(x_of(30), row1));  // the crossover, halfway between m2 and m3
  EXPECT_FALSE(line_at(x_of(30), row2));  // no crossover in individual 2 there
  EXPECT_EQ(cv.pixel(x_of(30), row2), blue);
  EXPECT_EQ(cv.pixel(x_of(10), row3), grey);              // the missing point
  EXPECT_TRUE(line_at(x_of(25), row3));  // halfway between the typed m1 and m3
  EXPECT_EQ(cv.pixel(x_of(40), row3), orange);
  const int mid2 = int(std::lround((b0 + b1) / 2));
  EXPECT_TRUE(line_at(mid2, row2));  // individual 2 between m4 and m5
  EXPECT_FALSE(line_at(mid2, row1));
  EXPECT_EQ(cv.pixel(mid2 - 10, row2), blue);
  EXPECT_EQ(cv.pixel(mid2 + 10, row2), orange);

  gx::cross none = from_text(mapped);
  gx::canvas cv2(gx::image_format::png, 900, 400);
  EXPECT_THROW(gx::draw_geno_positions(cv2, none, 0, none.nloc(), "t", "s", false, "cM", 1), gx::input_error);
}

}  // namespace
