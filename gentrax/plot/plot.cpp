// The three pictures of gentrax plot, drawn on a canvas (PNG, SVG or PDF alike).
#include "gentrax/plot/plot.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <numeric>
#include <unordered_map>

#include "gentrax/base/error.h"
#include "gentrax/base/io.h"
#include "gentrax/methods/stats_tables.h"
#include "gentrax/base/text.h"

namespace gx {

namespace {

// Turns genotype tables, per-locus and per-individual statistics and score files into pictures.
// For a matrix, genotype codes go through a palette of 256 colours, the colours of the cells under
// one pixel are averaged into a raster, and the canvas paints that raster under axes, group labels
// and a legend. The functions that mark removed points overwrite genotypes in the cross itself, so
// they have to run before the drawing for the marks to show. Scores are first gathered into a
// histogram and drawn from it. The drawing functions derive their layout from the canvas size and
// throw a usage_error when too little room is left.
constexpr rgb white = hex(0xFFFFFF), ink = hex(0x222222), faint = hex(0x888888), rule = hex(0xDDDDDD);
constexpr rgb missing_grey = hex(0xC8C8C8);

// Gives the pixel form that raster expects, with the top byte zero: red 0xE6, green 0x9F, blue
// 0x00 become 0x00E69F00.
std::uint32_t packed(rgb c) { return std::uint32_t(c.r) << 16 | std::uint32_t(c.g) << 8 | c.b; }

}  // namespace

// --- colours ---

std::vector<rgb> genotype_palette(const cross &c) {
  using namespace okabe_ito;
  // One entry for each value of a byte, so a genotype code can index the palette without a range
  // check.
  std::vector<rgb> p(256, reddish_purple);  // erroneous and anything unknown
  if (c.two_letter()) {
    p[0] = p[5] = blue;       // aa, ac: allele a of the first parent with the second parent's first
    p[6] = p[3] = sky_blue;   // ad, a-
    p[1] = bluish_green;      // ab
    p[2] = p[8] = orange;     // bb, bd
    p[7] = p[4] = yellow;     // bc, b-
    p[cp_missing] = missing_grey;
  } else {
    p[g_a] = blue;
    p[g_h] = bluish_green;
    p[g_b] = orange;
    p[g_c] = yellow;    // not a
    p[g_d] = sky_blue;  // not b
    p[g_missing1] = missing_grey;
  }
  // Set after both branches, so the mark of a removed point has the same colour for either kind of
  // code.
  p[code_removed] = black;
  return p;
}

// Entries repeat the colours of genotype_palette by hand; a colour changed there has to be changed
// here as well, or the legend no longer matches the matrix.
std::vector<legend_entry> genotype_legend(const cross &c, bool with_removed) {
  using namespace okabe_ito;
  std::vector<legend_entry> l;
  if (c.two_letter()) {
    l = {{blue, "aa, ac"}, {sky_blue, "ad, a-"}, {bluish_green, "ab"}, {orange, "bb, bd"}, {yellow, "bc, b-"}};
  } else {
    // Lists the genotypes by population type, while the palette goes by the code alone and has a
    // colour for all five one-letter codes in every such type.
    switch (c.type) {
      case pop::F2:
      case pop::IM:
        l = {{blue, "a (parent A)"}, {bluish_green, "h (both)"}, {orange, "b (parent B)"},
             {yellow, "c (not a)"}, {sky_blue, "d (not b)"}};
        break;
      case pop::BC1:
        l = {{blue, "a (parent A)"}, {bluish_green, "h (both)"}};
        break;
      default:
        l = {{blue, "a (parent A)"}, {orange, "b (parent B)"}};
        break;
    }
  }
  l.push_back({missing_grey, "missing"});
  l.push_back({reddish_purple, "erroneous (?)"});
  if (with_removed) l.push_back({black, "removed by cleaning"});
  return l;
}

// --- the matrix ---

raster genotype_raster(const cross &c, std::size_t first, std::size_t count, int cols, int rows, unsigned threads) {
  raster r;
  r.width = cols;
  r.height = rows;
  // White is the ground that stays wherever no cell falls on a pixel; an empty matrix is returned
  // as this plain white raster.
  r.pixels.assign(std::size_t(cols) * std::size_t(rows), packed(white));
  if (cols <= 0 || rows <= 0 || count == 0 || c.nind == 0) return r;
  const std::vector<rgb> pal = genotype_palette(c);
  std::vector<int> row_of(c.nind);
  // Spreads the individuals evenly in file order: 5 individuals on 2 rows give rows 0, 0, 0, 1, 1.
  // With no more rows than individuals, no row stays empty.
  for (std::size_t j = 0; j < c.nind; ++j) row_of[j] = int(j * std::size_t(rows) / c.nind);
  // the loci of column x: [start(x), start(x + 1))
  auto start = [&](std::size_t x) {
    // the first locus i with i * cols / count >= x
    return (x * count + std::size_t(cols) - 1) / std::size_t(cols);
  };
  auto work = [&](int from, int to) {
    // Four numbers per pixel row: the sums of red, green and blue and the number of cells. The
    // buffer belongs to one call of work and is reused from column to column. A 32-bit sum has
    // room for about 16.8 million cells under one pixel (4294967295 / 255).
    std::vector<std::uint32_t> acc(std::size_t(rows) * 4);
    for (int x = from; x < to; ++x) {
      std::fill(acc.begin(), acc.end(), 0);
      // start rounds x * count / cols up, so the columns share the loci without gap or overlap: 10
      // loci on 4 columns start at 0, 3, 5, 8 and end at 10, which gives 3, 2, 3 and 2 loci. The
      // bound by count is a second guard for the last column.
      std::size_t l0 = start(std::size_t(x)), l1 = std::min(count, start(std::size_t(x) + 1));
      for (std::size_t l = l0; l < l1; ++l) {
        // A row of the cross holds one locus over all individuals, so the outer loop runs over
        // loci and the inner one reads along the row.
        const std::uint8_t *g = c.row(first + l);
        for (std::size_t j = 0; j < c.nind; ++j) {
          const rgb &col = pal[g[j]];
          std::uint32_t *a = &acc[std::size_t(row_of[j]) * 4];
          a[0] += col.r;
          a[1] += col.g;
          a[2] += col.b;
          a[3] += 1;
        }
      }
      for (int y = 0; y < rows; ++y) {
        const std::uint32_t *a = &acc[std::size_t(y) * 4];
        // Skipping an empty pixel row keeps it white and avoids a division by zero.
        if (!a[3]) continue;
        const std::uint32_t n = a[3], half = n / 2;
        // Adding half of n rounds the mean to the nearest whole number. One blue cell (0, 114,
        // 178) and one orange cell (230, 159, 0) give (231 / 2, 274 / 2, 179 / 2) = (115, 137,
        // 89).
        r.pixels[std::size_t(y) * std::size_t(cols) + std::size_t(x)] =
            (a[0] + half) / n << 16 | (a[1] + half) / n << 8 | (a[2] + half) / n;
      }
    }
  };
  // The work is divided by columns: a worker writes only pixels of its own columns and merely
  // reads the palette and row_of, so no lock is needed.
  for_ranges(std::size_t(cols), threads, [&](std::size_t from, std::size_t to) { work(int(from), int(to)); });
  return r;
}

namespace {

// Works downwards from y: the entries take 19 pixels each and the notes 14, and the notes begin
// wherever the entries end.
void draw_legend(canvas &cv, double x, double y, const std::vector<legend_entry> &entries,
                 const std::vector<std::string> &notes) {
  cv.text(x, y, "genotypes", 12, ink, align::left, 0, true);
  y += 10;
  for (const auto &e : entries) {
    cv.fill_rect(x, y, 14, 14, e.colour);
    // The half-pixel shift puts the one-pixel outline on whole pixels; on whole coordinates it
    // would straddle two and look blurred.
    cv.stroke_rect(x + 0.5, y + 0.5, 13, 13, faint, 1);
    cv.text(x + 20, y + 11.5, e.label, 11, ink);
    y += 19;
  }
  y += 6;
  for (const auto &n : notes) {
    cv.text(x, y + 10, n, 10, faint);
    y += 14;
  }
}

// The spans of the groups among the loci [first, first + count): (group, begin, end) relative to first.
struct span {
  int group;
  std::size_t begin, end;
};
// Finds runs of equal group numbers: groups 0, 0, 1, 1, 1 give (0, 0, 2) and (1, 2, 5), the end
// being exclusive. Loci of one group that do not stand together give several spans. For a count of
// 0 the result is empty, and draw_groups then never divides by count.
std::vector<span> group_spans(const cross &c, std::size_t first, std::size_t count) {
  std::vector<span> s;
  for (std::size_t i = 0; i < count; ++i) {
    int g = c.loci[first + i].group;
    if (s.empty() || s.back().group != g)
      s.push_back({g, i, i + 1});
    else
      s.back().end = i + 1;
  }
  return s;
}

// Group labels and parting lines under and through a band [x, x + w) of `count` loci.
void draw_groups(canvas &cv, const cross &c, std::size_t first, std::size_t count, double x, double w, double top,
                 double bottom, double label_y, rgb parting = white, double parting_width = 3) {
  std::vector<span> spans = group_spans(c, first, count);
  for (std::size_t k = 0; k < spans.size(); ++k) {
    double x0 = x + w * double(spans[k].begin) / double(count), x1 = x + w * double(spans[k].end) / double(count);
    // The first span has no parting line, since its left edge is the edge of the band.
    if (k > 0) cv.line(x0, top, x0, bottom, parting, parting_width);
    std::string label = group_label(c, spans[k].group);
    // The word \"group\" is put before the label only if the group is a mapped one and the longer
    // text fits in the span.
    if (!c.groups[std::size_t(spans[k].group)].unmapped && !label.empty()) {
      if (cv.text_width("group " + label, 11) + 4 < x1 - x0) label = "group " + label;
    }
    // A label too wide for its span is left out so that it does not run into its neighbour; a
    // single group has no neighbour and keeps its label at any width.
    if (cv.text_width(label, 11) + 2 < x1 - x0 || spans.size() == 1) cv.text((x0 + x1) / 2, label_y, label, 11, ink, align::center);
    if (k > 0) cv.line(x0, bottom, x0, label_y + 4, faint, 1);
  }
}

}  // namespace

// Gives every locus the same width, whatever its position. The order of steps matters: the locus
// names are measured first, because the room they take decides the height of the matrix, which in
// turn decides the number of raster rows and how individuals are labelled.
geno_layout draw_geno(canvas &cv, const cross &c, std::size_t first, std::size_t count, const std::string &title,
                      const std::string &subtitle, bool with_removed, unsigned threads) {
  geno_layout g;
  const double W = cv.width(), H = cv.height();
  const double legend_w = 190, left = 72, top = 62;
  cv.text(12, 24, title, 15, ink, align::left, 0, true);
  cv.text(12, 44, subtitle, 11, faint);
  double mw = W - left - legend_w - 12;
  // room under the matrix: group labels and axis title, and the loci's names where they fit
  double cell_w = count ? mw / double(count) : mw;
  // The names stand upright at size 9, so a column needs about 10 pixels for neighbouring names to
  // stay apart.
  bool locus_names = cell_w >= 10;
  double name_room = 0;
  if (locus_names) {
    for (std::size_t i = 0; i < count; ++i) name_room = std::max(name_room, cv.text_width(c.loci[first + i].name, 9));
    // The room is capped at 110 pixels so that one long name cannot use up the height of the
    // matrix. Below the cap the widest name fits; above it, names wider than 106 pixels are
    // dropped further down.
    name_room = std::min(name_room + 6, 110.0);
  }
  double bottom = 44 + name_room;
  double mh = H - top - bottom;
  if (mw < 8 || mh < 8) throw usage_error("the picture is too small for the matrix; give a larger --width or --height");
  g.x = left;
  g.y = top;
  g.w = mw;
  g.h = mh;
  // At most one raster column per pixel and at most one per locus. On a canvas 1000 wide mw is
  // 726: 5000 loci are averaged into 726 columns, while 100 loci give 100 columns that the canvas
  // stretches into blocks.
  g.cols = int(std::min<double>(double(count), std::floor(mw)));
  g.rows = int(std::min<double>(double(c.nind), std::floor(mh)));
  // Keeps the raster at least one by one, so the divisions by cols and rows for the legend are
  // defined even with no locus or no individual.
  if (g.cols < 1) g.cols = 1;
  if (g.rows < 1) g.rows = 1;
  raster r = genotype_raster(c, first, count, g.cols, g.rows, threads);
  cv.image(r, g.x, g.y, g.w, g.h);
  // individuals: an ID wider than the margin is left out (the legend says how many)
  double cell_h = c.nind ? mh / double(c.nind) : mh;
  std::size_t ids_left_out = 0, names_left_out = 0;
  if (cell_h >= 9) {
    double size = std::min(10.0, cell_h - 1);
    for (std::size_t j = 0; j < c.nind; ++j) {
      if (cv.text_width(c.id(j), size) > left - 24) {  // the axis title stands in the 20 pixels at the edge
        ++ids_left_out;
        continue;
      }
      // Centres the text on its row: the baseline lies about a third of the letter size below the
      // middle of the cell.
      cv.text(left - 4, top + cell_h * (double(j) + 0.5) + size * 0.35, c.id(j), size, ink, align::right);
    }
  } else {
    // a few numbers along the axis
    std::size_t step = 1;
    while (double(step) * cell_h < 24) step = step < 5 ? 5 : step * 2;
    for (std::size_t j = 0; j < c.nind; j += step)
      cv.text(left - 4, top + cell_h * (double(j) + 0.5) + 3.5, std::to_string(j + 1), 10, ink, align::right);
  }
  cv.text(14, top + mh / 2, "individuals", 12, ink, align::center, 90);
  // loci and groups
  if (locus_names)
    for (std::size_t i = 0; i < count; ++i) {
      if (cv.text_width(c.loci[first + i].name, 9) > name_room - 4) {  // longer than the room under the matrix
        ++names_left_out;
        continue;
      }
      // Turned by 90 degrees, right alignment makes the end of the name meet the lower edge of the
      // matrix, so names of different length all start from there downwards.
      cv.text(left + cell_w * (double(i) + 0.5) + 3, top + mh + 4, c.loci[first + i].name, 9, ink, align::right, 90);
    }
  draw_groups(cv, c, first, count, left, mw, top, top + mh, top + mh + name_room + 16);
  cv.text(left + mw / 2, H - 8, "loci in file order, by linkage group", 12, ink, align::center);
  // legend
  std::vector<std::string> notes;
  // The averages are rounded up for the note, since the pixels do not all hold the same number of
  // cells: 5000 loci on 726 columns are 6.89 each, reported as up to 7.
  double per_col = count ? double(count) / g.cols : 0, per_row = c.nind ? double(c.nind) / g.rows : 0;
  if (per_col > 1 || per_row > 1) {
    notes.push_back("each pixel holds up to");
    notes.push_back(fmt("%.0f loci x %.0f individuals and", std::ceil(per_col), std::ceil(per_row)));
    notes.push_back("shows the mean colour of its");
    notes.push_back("cells: their shares, not a sample");
  }
  if (ids_left_out) notes.push_back(fmt("%zu ID%s too long to show", ids_left_out, ids_left_out == 1 ? "" : "s"));
  if (names_left_out)
    notes.push_back(fmt("%zu locus name%s too long to show", names_left_out, names_left_out == 1 ? "" : "s"));
  draw_legend(cv, W - legend_w + 6, top + 4, genotype_legend(c, with_removed), notes);
  return g;
}

// --- the matrix along the map ---

namespace {

double nice_step(double range, int ticks, bool whole);  // of the panels, below

// A fully known genotype for counting crossovers: a, h or b (one letter); -1 for anything else.
int known_class(std::uint8_t g) { return g == g_a || g == g_h || g == g_b ? int(g) : -1; }

// One linkage group as a band of the picture. The loci are indices into the cross; from and to are
// filled in after they are sorted, and x0 and x1 once all lengths are known, so xpos may be used
// only after that. A group whose loci share one position has no scale, and xpos then answers with
// the middle of the band.
struct placed_group {
  int group;
  std::vector<std::size_t> loci;  // by position
  double from, to;                // positions of the first and the last
  double x0 = 0, x1 = 0;          // its band of pixels
  double xpos(double p) const { return to > from ? x0 + (p - from) / (to - from) * (x1 - x0) : (x0 + x1) / 2; }
};

}  // namespace

// Places the loci by map position instead of by rank. Groups are collected, sorted and given their
// bands before any pixel is filled; the raster, the crossover marks and the axes then all convert
// positions through the same xpos and therefore line up.
geno_layout draw_geno_positions(canvas &cv, const cross &c, std::size_t first, std::size_t count,
                                const std::string &title, const std::string &subtitle, bool with_removed,
                                const std::string &unit, unsigned threads, std::size_t *left_out,
                                std::size_t *crossovers) {
  // the groups with positions, each in the order of its positions
  std::vector<placed_group> groups;
  std::size_t dropped = 0;
  for (std::size_t l = first; l < first + count; ++l) {
    const locus &lc = c.loci[l];
    if (c.groups[std::size_t(lc.group)].unmapped || std::isnan(lc.position)) {
      ++dropped;
      continue;
    }
    // A new band starts whenever the group number changes, so the loci of a group have to stand
    // together in the file to share one band.
    if (groups.empty() || groups.back().group != lc.group) groups.push_back({lc.group, {}, 0, 0});
    groups.back().loci.push_back(l);
  }
  if (left_out) *left_out = dropped;
  // The layout below needs at least one group, as groups.size() - 1 would wrap around for none.
  if (groups.empty())
    fail("the loci have no positions: give the map with --map (the unmapped loci have none)");
  double length = 0;
  for (placed_group &g : groups) {
    // The stable sort leaves loci at the same position in file order; the neighbours used for
    // reaches and crossovers depend on this order.
    std::stable_sort(g.loci.begin(), g.loci.end(),
                     [&](std::size_t a, std::size_t b) { return c.loci[a].position < c.loci[b].position; });
    g.from = c.loci[g.loci.front()].position;
    g.to = c.loci[g.loci.back()].position;
    length += g.to - g.from;
  }
  geno_layout lay;
  const double W = cv.width(), H = cv.height();
  const double legend_w = 190, left = 72, top = 62, bottom = 78, gap = 10;
  cv.text(12, 24, title, 15, ink, align::left, 0, true);
  cv.text(12, 44, subtitle, 11, faint);
  const double mw = W - left - legend_w - 12, mh = H - top - bottom;
  const double room = mw - gap * double(groups.size() - 1), least = 6;
  if (room < least * double(groups.size()) || mh < 8)
    throw usage_error("the picture is too small for the matrix; give a larger --width or --height");
  // the bands: in proportion to the groups' lengths, each at least `least` pixels wide
  double spare = room - least * double(groups.size()), x = left;
  for (placed_group &g : groups) {
    // With 600 pixels of room and groups 100 and 50 long, 588 are spare after the two minimum
    // widths, and the bands become 6 + 392 = 398 and 6 + 196 = 202. If all groups have length
    // zero, the spare room is divided equally.
    double w = least + (length > 0 ? spare * (g.to - g.from) / length : spare / double(groups.size()));
    g.x0 = x;
    g.x1 = x + w;
    x += w + gap;
  }
  lay.x = left;
  lay.y = top;
  lay.w = mw;
  lay.h = mh;
  // Here a raster column is exactly one pixel wide, however few loci there are, because the widths
  // of the loci differ.
  lay.cols = int(std::floor(mw));
  lay.rows = int(std::min<double>(double(c.nind), std::floor(mh)));
  if (lay.rows < 1) lay.rows = 1;
  // each pixel column: the loci whose reach (halfway to each neighbour) it meets
  raster r;
  r.width = lay.cols;
  r.height = lay.rows;
  r.pixels.assign(std::size_t(r.width) * std::size_t(r.height), packed(white));
  const std::vector<rgb> pal = genotype_palette(c);
  std::vector<int> row_of(c.nind);
  for (std::size_t j = 0; j < c.nind; ++j) row_of[j] = int(j * std::size_t(lay.rows) / c.nind);
  // What one pixel column shows. A null group marks a column in the gap between two bands, which
  // stays white.
  struct column {
    const placed_group *g = nullptr;
    std::size_t a = 0, b = 0;  // loci g->loci[a .. b)
  };
  std::vector<column> cols(std::size_t(lay.cols));
  for (const placed_group &g : groups) {
    const std::size_t n = g.loci.size();
    // the reach of locus k: [edge(k), edge(k + 1)) in pixels
    auto edge = [&](std::size_t k) {
      if (k == 0) return g.x0;
      if (k == n) return g.x1;
      return g.xpos((c.loci[g.loci[k - 1]].position + c.loci[g.loci[k]].position) / 2);
    };
    // Positions cannot separate the loci here, so every column of the band gets all of them and
    // shows their mean. A group with a single locus takes this way too.
    if (g.to <= g.from) {  // all at one position: the band shares them out evenly
      for (int px = int(std::floor(g.x0 - left)); px < int(std::ceil(g.x1 - left)) && px < lay.cols; ++px)
        if (px >= 0) cols[std::size_t(px)] = {&g, 0, n};
      continue;
    }
    // k is never set back, since the columns move to the right and the edges never decrease; a
    // group is covered in one sweep.
    std::size_t k = 0;
    for (int px = int(std::floor(g.x0 - left)); px < int(std::ceil(g.x1 - left)) && px < lay.cols; ++px) {
      if (px < 0) continue;
      double u0 = left + px, u1 = u0 + 1;
      while (k + 1 < n && edge(k + 1) <= u0) ++k;
      // Starting at k, b moves past each locus whose reach begins before the right side of the
      // column, so a narrow reach within the pixel still enters the mean.
      std::size_t b = k;
      while (b < n && edge(b) < u1) ++b;
      // The lower bound k + 1 keeps the range from being empty, so a column of a band always has a
      // locus to show.
      cols[std::size_t(px)] = {&g, k, std::max(b, k + 1)};
    }
  }
  for_ranges(std::size_t(lay.cols), threads, [&](std::size_t from, std::size_t to) {
    // The averaging is that of genotype_raster, with the loci taken from the column's range in the
    // sorted group rather than from file order.
    std::vector<std::uint32_t> acc(std::size_t(lay.rows) * 4);
    for (std::size_t px = from; px < to; ++px) {
      const column &col = cols[px];
      if (!col.g) continue;
      std::fill(acc.begin(), acc.end(), 0);
      for (std::size_t k = col.a; k < col.b; ++k) {
        const std::uint8_t *geno = c.row(col.g->loci[k]);
        for (std::size_t j = 0; j < c.nind; ++j) {
          const rgb &cl = pal[geno[j]];
          std::uint32_t *a = &acc[std::size_t(row_of[j]) * 4];
          a[0] += cl.r, a[1] += cl.g, a[2] += cl.b, a[3] += 1;
        }
      }
      for (int y = 0; y < lay.rows; ++y) {
        const std::uint32_t *a = &acc[std::size_t(y) * 4];
        if (!a[3]) continue;
        const std::uint32_t n = a[3], half = n / 2;
        r.pixels[std::size_t(y) * std::size_t(lay.cols) + px] =
            (a[0] + half) / n << 16 | (a[1] + half) / n << 8 | (a[2] + half) / n;
      }
    }
  });
  // The width is lay.cols and not lay.w: a fraction of a pixel more would stretch the columns and
  // move them off the pixel grid and away from the axis.
  cv.image(r, lay.x, lay.y, lay.cols, lay.h);
  // the crossovers of every individual
  const double cell_h = mh / double(std::max<std::size_t>(c.nind, 1));
  std::size_t marks = 0;
  // Two-letter codes have no marks here, and the reported number of crossovers is then 0.
  if (!c.two_letter()) {
    std::vector<double> xs, ys;
    for (const placed_group &g : groups)
      for (std::size_t j = 0; j < c.nind; ++j) {
        // Starts anew for every individual in every group, so no crossover is found between the
        // end of one group and the start of the next.
        int last = -1;
        double last_pos = 0;
        for (std::size_t l : g.loci) {
          int k = known_class(c.row(l)[j]);
          // A locus without a full genotype is passed over and last is kept: a, missing, h gives
          // one mark, midway between the first and the third locus.
          if (k < 0) continue;
          if (last >= 0 && k != last) {
            double xm = std::round(g.xpos((last_pos + c.loci[l].position) / 2));  // on whole pixels: sharp
            cv.fill_rect(xm - 1, top + cell_h * double(j), 2, std::max(1.0, cell_h), ink);
            // a to b is two crossovers in an intercross (through h), one in lines of one parent's genome
            marks += c.type == pop::F2 || c.type == pop::IM ? std::size_t(std::abs(k - last)) : 1;
          }
          last = k;
          last_pos = c.loci[l].position;
        }
      }
  }
  if (crossovers) *crossovers = marks;
  // individuals
  if (cell_h >= 9) {
    double size = std::min(10.0, cell_h - 1);
    for (std::size_t j = 0; j < c.nind; ++j)
      if (cv.text_width(c.id(j), size) <= left - 24)
        cv.text(left - 4, top + cell_h * (double(j) + 0.5) + size * 0.35, c.id(j), size, ink, align::right);
  }
  cv.text(14, top + mh / 2, "individuals", 12, ink, align::center, 90);
  // an axis of positions under each group, and its label
  for (const placed_group &g : groups) {
    const double y = top + mh;
    cv.line(g.x0, y + 2, g.x1, y + 2, faint, 1);
    double span = g.to - g.from;
    // About one tick per 60 pixels of the band, and at least one so that nice_step does not divide
    // by zero.
    int ticks = std::max(1, int((g.x1 - g.x0) / 60));
    // A span of zero must not reach nice_step, which takes a logarithm; the tick loops below do
    // not run in that case.
    double step = span > 0 ? nice_step(span, ticks, false) : 1;
    std::vector<label_place> labels;
    // The first tick is the first multiple of the step inside the group: from 3 to 47 with step 20
    // the ticks are 20 and 40. The small allowance keeps a last tick that rounding has pushed just
    // past the end.
    for (double v = std::ceil(g.from / step) * step; span > 0 && v <= g.to + step * 1e-9; v += step) {
      double xx = g.xpos(v);
      cv.line(xx, y + 2, xx, y + 6, faint, 1);
      label_place lp;
      lp.px = xx;
      lp.py = y + 10;
      lp.w = cv.text_width(fmt("%g", v), 9);
      lp.h = 11;
      labels.push_back(lp);
    }
    // the tick labels where they fit below their tick, inside the band's room
    double used = -1e9;
    std::size_t t = 0;
    // Runs through the same values as the loop before, because t has to point at the label
    // measured for v.
    for (double v = std::ceil(g.from / step) * step; span > 0 && v <= g.to + step * 1e-9; v += step, ++t) {
      double x0 = labels[t].px - labels[t].w / 2;
      // A label may stand out of its band by at most half the gap, so labels of neighbouring bands
      // cannot overlap; within the band they keep 4 pixels between them.
      if (x0 < used + 4 || x0 < g.x0 - gap / 2 || x0 + labels[t].w > g.x1 + gap / 2) continue;
      cv.text(labels[t].px, y + 17, fmt("%g", v), 9, ink, align::center);
      used = x0 + labels[t].w;
    }
    std::string label = group_label(c, g.group);
    if (cv.text_width("group " + label, 11) + 4 < g.x1 - g.x0) label = "group " + label;
    if (cv.text_width(label, 11) + 2 < g.x1 - g.x0 + gap || groups.size() == 1)
      cv.text((g.x0 + g.x1) / 2, y + 34, label, 11, ink, align::center);
  }
  cv.text(left + mw / 2, H - 8, "position (" + unit + ") along each linkage group", 12, ink, align::center);
  std::vector<legend_entry> legend = genotype_legend(c, with_removed);
  std::vector<std::string> notes;
  if (!c.two_letter()) {
    legend.push_back({ink, "crossover (a line)"});
    notes.push_back(fmt("%zu crossovers between", marks));
    notes.push_back("neighbouring typed loci");
  } else {
    notes.push_back("crossovers are not marked for CP");
  }
  if (dropped) notes.push_back(fmt("%zu loci without a position left out", dropped));
  draw_legend(cv, W - legend_w + 6, top + 4, legend, notes);
  return lay;
}

// --- removed points ---

namespace {

// Accepts the text only if the number takes all of it, and refuses 0: the table counts from 1, and
// the callers subtract 1 to get an index.
bool to_index(const std::string &s, std::size_t &v) {
  if (s.empty()) return false;
  char *end = nullptr;
  unsigned long long n = std::strtoull(s.c_str(), &end, 10);
  if (*end != '\0' || n == 0) return false;
  v = std::size_t(n);
  return true;
}

}  // namespace

// Writes code_removed into the cross at the points a removal table names, and returns how many
// points were newly marked. The cross is changed row by row, so marks made before a faulty row is
// met are already in place.
std::size_t mark_removed(cross &c, const std::string &table_path) {
  line_reader in(table_path);
  std::string line;
  if (!in.next(line)) fail(table_path, 0, "the removal table is empty");
  std::vector<std::string> head = split(line, '\t');
  // The seventh column has to be there, but its name is not checked.
  if (head.size() < 7 || head[0] != "group" || head[1] != "locus" || head[2] != "record" || head[3] != "individual" ||
      head[4] != "id" || head[5] != "genotype")
    fail(table_path, 1, "not a removal table: the header must start with group, locus, record, individual, id, genotype");
  // emplace keeps the first of several equal names or IDs, so a lookup by name always leads to the
  // earliest one.
  std::unordered_map<std::string, std::size_t> by_name, by_id;
  for (std::size_t l = 0; l < c.nloc(); ++l) by_name.emplace(c.loci[l].name, l);
  for (std::size_t j = 0; j < c.ids.size(); ++j) by_id.emplace(c.ids[j], j);
  std::size_t n = 0;
  while (in.next(line)) {
    if (line.empty()) continue;
    std::vector<std::string> f = split(line, '\t');
    if (f.size() < 7) fail(table_path, in.line_number(), "a row of the removal table needs 7 fields");
    std::size_t record = 0, ind = 0;
    if (!to_index(f[2], record) || !to_index(f[3], ind))
      fail(table_path, in.line_number(), "record and individual must be numbers from 1");
    // The record number is tried first and believed only if the locus there bears the name of the
    // row; otherwise the name decides. This still finds the locus when the plotted file has its
    // loci in another order, and picks the right one of two with the same name when the number
    // fits.
    std::size_t l = record - 1;
    if (l >= c.nloc() || c.loci[l].name != f[1]) {
      auto it = by_name.find(f[1]);
      if (it == by_name.end()) fail(table_path, in.line_number(), "locus \"" + f[1] + "\" is not in the plotted file");
      l = it->second;
    }
    std::size_t j = ind - 1;
    // With IDs in the cross, a number that leads to another ID is replaced by the place of the
    // row's ID where the lookup finds it.
    if (!c.ids.empty() && (j >= c.nind || c.ids[j] != f[4])) {
      auto it = by_id.find(f[4]);
      if (it != by_id.end()) j = it->second;
    }
    if (j >= c.nind) fail(table_path, in.line_number(), "individual " + f[3] + " is not in the plotted file");
    std::uint8_t &g = c.row(l)[j];
    // A point listed twice is counted once.
    if (g != code_removed) {
      g = code_removed;
      ++n;
    }
  }
  return n;
}

// Finds the removed points by comparing two files instead of reading a table. Loci and individuals
// are matched by name and ID, so their order may differ between the files; returns the number of
// points marked.
std::size_t mark_cleaned(cross &c, const cross &cleaned, const std::string &cleaned_path) {
  // Genotypes are compared as bare codes, which only makes sense if both files use the same kind
  // of code.
  if (cleaned.two_letter() != c.two_letter())
    fail(cleaned_path, 0, "the cleaned file has another population type than the plotted one");
  std::unordered_map<std::string, std::size_t> by_name;
  for (std::size_t l = 0; l < cleaned.nloc(); ++l) by_name.emplace(cleaned.loci[l].name, l);
  // col[j] is the place in the cleaned file of individual j of the plotted one. It is filled
  // completely before the comparison, so a missing individual is reported before any genotype is
  // changed.
  std::vector<std::size_t> col(c.nind);
  std::unordered_map<std::string, std::size_t> by_id;
  for (std::size_t j = 0; j < cleaned.nind; ++j) by_id.emplace(cleaned.id(j), j);
  for (std::size_t j = 0; j < c.nind; ++j) {
    auto it = by_id.find(c.id(j));
    if (it == by_id.end()) fail(cleaned_path, 0, "individual " + c.id(j) + " of the plotted file is not in the cleaned file");
    col[j] = it->second;
  }
  const std::uint8_t miss = c.missing();
  std::size_t n = 0;
  for (std::size_t l = 0; l < c.nloc(); ++l) {
    auto it = by_name.find(c.loci[l].name);
    if (it == by_name.end()) continue;  // a locus that cleaning dropped whole is not a removed point
    const std::uint8_t *k = cleaned.row(it->second);
    std::uint8_t *g = c.row(l);
    // Points already missing in the plotted file are left alone. For the others any difference
    // counts, not only a change to missing.
    for (std::size_t j = 0; j < c.nind; ++j)
      if (g[j] != miss && g[j] != k[col[j]]) {
        g[j] = code_removed;
        ++n;
      }
  }
  return n;
}

// --- panels ---

namespace {

// Maps values to pixels with larger values higher up, so y1 must differ from y0. With y = 60, h =
// 100 and a range of 0 to 1, the value 0.25 lies at 60 + 100 - 25 = 135.
struct panel {
  double x, y, w, h;      // plotting area
  double y0, y1;          // value range
  double ypos(double v) const { return y + h - (v - y0) / (y1 - y0) * h; }
};

// Gives the smallest round step that is not below range / ticks; the range must be above zero for
// the logarithm. Range 9 with 4 ticks needs 2.25 and gets 2.5, or 5 if whole, since 2.5 is then
// passed over; range 90 needs 22.5 and gets 25 in both cases.
double nice_step(double range, int ticks, bool whole) {
  double raw = range / ticks, mag = std::pow(10, std::floor(std::log10(raw)));
  if (whole && raw <= 1) return 1;
  for (double m : {1.0, 2.0, 2.5, 5.0, 10.0}) {
    if (whole && m == 2.5 && mag < 10) continue;  // whole numbers only
    if (m * mag >= raw) return m * mag;
  }
  return 10 * mag;
}

// Draws what lies behind the data, so it has to come before the points. The format \"%.0f\" also
// asks for whole steps, as fractional ones would print the same label twice.
void frame(canvas &cv, const panel &p, const std::string &title, const std::string &ylabel, const char *tick_format) {
  cv.text(p.x, p.y - 8, title, 12, ink, align::left, 0, true);
  double step = nice_step(p.y1 - p.y0, 4, std::string(tick_format) == "%.0f");
  for (double v = std::ceil(p.y0 / step) * step; v <= p.y1 + step * 1e-9; v += step) {
    double yy = p.ypos(v);
    cv.line(p.x, yy, p.x + p.w, yy, rule, 1);
    cv.text(p.x - 4, yy + 3.5, fmt(tick_format, v), 10, ink, align::right);
  }
  cv.stroke_rect(p.x, p.y, p.w, p.h, faint, 1);
  cv.text(p.x - 40, p.y + p.h / 2, ylabel, 11, ink, align::center, 90);
}

// Indices of the values far above the rest (beyond the third quartile by three times the
// interquartile range, and above zero), highest first, at most `most`.
std::vector<std::size_t> outliers(const std::vector<double> &v, std::size_t most) {
  std::vector<double> s;
  // NaN has no place in an order and would break the sort, so it is left out of the quartiles.
  for (double x : v)
    if (!std::isnan(x)) s.push_back(x);
  std::vector<std::size_t> out;
  if (s.size() < 4) return out;
  std::sort(s.begin(), s.end());
  // Quartiles are taken by index without interpolation. Of 0.01, 0.01, 0.02, 0.02, 0.03, 0.03,
  // 0.04, 0.5 they are 0.02 and 0.04, the fence is 0.04 + 3 * 0.02 = 0.10, and only 0.5 lies
  // beyond it.
  double q1 = s[s.size() / 4], q3 = s[(3 * s.size()) / 4];
  double fence = q3 + 3 * (q3 - q1);
  for (std::size_t i = 0; i < v.size(); ++i)
    if (v[i] > fence && v[i] > 0) out.push_back(i);
  std::stable_sort(out.begin(), out.end(), [&](std::size_t a, std::size_t b) { return v[a] > v[b]; });
  if (out.size() > most) out.resize(most);
  return out;
}

constexpr double label_size = 9;

// The names of the points `which` of a panel (x and y of each by index), placed where they fit,
// and the count left out after the panel's title.
void name_points(canvas &cv, const panel &p, const std::string &title, const std::vector<std::size_t> &which,
                 const std::function<double(std::size_t)> &x, const std::function<double(std::size_t)> &y,
                 const std::function<std::string(std::size_t)> &name) {
  // Stays parallel to which: label k belongs to point which[k], also when some labels find no
  // place.
  std::vector<label_place> labels;
  for (std::size_t i : which) {
    label_place l;
    l.px = x(i);
    l.py = y(i);
    l.w = cv.text_width(name(i), label_size);
    l.h = label_size * 1.25;
    labels.push_back(l);
  }
  std::size_t dropped = place_labels(labels, p.x + 1, p.y + 1, p.x + p.w - 1, p.y + p.h - 1);
  // A placed label gives the top of its box, while text wants the baseline, hence the shift by
  // 0.95 of the letter size.
  for (std::size_t k = 0; k < labels.size(); ++k)
    if (labels[k].placed) cv.text(labels[k].x, labels[k].y + label_size * 0.95, name(which[k]), label_size, ink);
  if (!dropped) return;
  // after the title, in as many words as there is room for
  const double from = p.x + cv.text_width(title, 12, true) + 10;
  for (const std::string &note : {fmt("(%zu of %zu names left out for room)", dropped, which.size()),
                                   fmt("(%zu left out)", dropped)})
    if (from + cv.text_width(note, 10) <= p.x + p.w) {
      cv.text(from, p.y - 8, note, 10, faint);
      return;
    }
}

}  // namespace

// Places greedily: a label takes the first free spot and is never moved again, so those at the
// front of the list have the best chance, and callers put the most important first. Returns the
// number without a place, whose x and y are not set.
std::size_t place_labels(std::vector<label_place> &labels, double x0, double y0, double x1, double y1) {
  std::size_t dropped = 0;
  // Points into labels, which must therefore not grow or shrink during the loop.
  std::vector<const label_place *> placed;
  for (label_place &l : labels) {
    const double gap = 4;
    // Tried in this order: right, left, above, below, then the four corners. For a point at (100,
    // 50) and a label 30 by 10 the first box starts at (104, 45).
    const double spots[][2] = {{l.px + gap, l.py - l.h / 2},         {l.px - gap - l.w, l.py - l.h / 2},
                               {l.px - l.w / 2, l.py - gap - l.h},   {l.px - l.w / 2, l.py + gap},
                               {l.px + gap, l.py - l.h * 1.5},       {l.px + gap, l.py + l.h * 0.5},
                               {l.px - gap - l.w, l.py - l.h * 1.5}, {l.px - gap - l.w, l.py + l.h * 0.5}};
    l.placed = false;
    for (const auto &s : spots) {
      double x = s[0], y = s[1];
      if (x < x0 || y < y0 || x + l.w > x1 || y + l.h > y1) continue;
      bool free = true;
      // Boxes that merely touch do not count as overlapping. Only other labels are looked at, so a
      // name may cover a point.
      for (const label_place *o : placed)
        if (x < o->x + o->w && o->x < x + l.w && y < o->y + o->h && o->y < y + l.h) {
          free = false;
          break;
        }
      if (!free) continue;
      l.x = x;
      l.y = y;
      l.placed = true;
      placed.push_back(&l);
      break;
    }
    dropped += !l.placed;
  }
  return dropped;
}

// Draws two wide panels over the loci and, below them, two half-width panels over the individuals.
// ls must have an entry for every locus and is one for every individual, in the order of the
// cross, as they are read by the same index.
void draw_qc(canvas &cv, const cross &c, const std::vector<locus_stats> &ls, const std::vector<individual_stats> &is,
             const std::string &title) {
  const double W = cv.width(), H = cv.height();
  cv.text(12, 24, title, 15, ink, align::left, 0, true);
  const double left = 70, right = 16, top = 60, gap = 52;
  const double ph = (H - top - 3 * gap + 10) / 3;
  if (W - left - right < 40 || ph < 30) throw usage_error("the picture is too small; give a larger --width or --height");
  const std::size_t n = c.nloc();
  // Puts point i in the middle of its share of the width, the same division that draw_groups uses,
  // so the points stay between the parting lines of their group.
  auto xl = [&](const panel &p, std::size_t i) { return p.x + p.w * (double(i) + 0.5) / double(std::max<std::size_t>(n, 1)); };
  const double dot = n * 3 < W ? 4 : 2;
  using namespace okabe_ito;
  // missing share per locus
  panel a{left, top, W - left - right, ph, 0, 1};
  frame(cv, a, "missing share per locus", "missing", "%.2f");
  std::vector<double> xs, ys, miss_l(n);
  for (std::size_t l = 0; l < n; ++l) {
    miss_l[l] = ls[l].missing_share(c.nind);
    xs.push_back(xl(a, l));
    ys.push_back(a.ypos(miss_l[l]));
  }
  cv.dots(xs, ys, dot, blue);
  draw_groups(cv, c, 0, n, a.x, a.w, a.y, a.y + a.h, a.y + a.h + 14, faint, 1);
  auto locus_name = [&](std::size_t l) { return c.loci[l].name; };
  auto id = [&](std::size_t j) { return c.id(j); };
  name_points(cv, a, "missing share per locus", outliers(miss_l, 6), [&](std::size_t l) { return xl(a, l); },
              [&](std::size_t l) { return a.ypos(miss_l[l]); }, locus_name);
  // -log10 p per locus
  std::size_t tested = 0;
  double top_v = 0;
  // NaN stands for a locus without a test; it is neither drawn nor named, and it does not count in
  // the threshold.
  std::vector<double> lp(n, NAN);
  for (std::size_t l = 0; l < n; ++l)
    if (!std::isnan(ls[l].p)) {
      ++tested;
      // The floor of 1e-300 turns a p of zero into 300 instead of infinity, which would ruin the
      // scale of the panel.
      lp[l] = -std::log10(std::max(ls[l].p, 1e-300));
      top_v = std::max(top_v, lp[l]);
    }
  // The level 0.05 is divided by the number of tests: for 1000 tested loci the line stands at
  // -log10(0.00005), about 4.3.
  double line_v = tested ? -std::log10(0.05 / double(tested)) : 0;
  // The range takes in the threshold line even if no locus comes near it, and never falls below 1,
  // so it cannot be empty; the 8 percent leave air above the highest point.
  panel b{left, top + ph + gap, W - left - right, ph, 0, std::max({top_v, line_v, 1.0}) * 1.08};
  frame(cv, b, "segregation distortion per locus", "-log10 p", "%.0f");
  xs.clear();
  ys.clear();
  for (std::size_t l = 0; l < n; ++l)
    if (!std::isnan(lp[l])) {
      xs.push_back(xl(b, l));
      ys.push_back(b.ypos(lp[l]));
    }
  cv.dots(xs, ys, dot, blue);
  if (tested) {
    cv.line(b.x, b.ypos(line_v), b.x + b.w, b.ypos(line_v), vermillion, 1.5, true);
    cv.text(b.x + b.w - 4, b.ypos(line_v) - 4, fmt("p = 0.05 / %zu loci", tested), 10, vermillion, align::right);
    std::vector<std::size_t> worst;
    for (std::size_t l = 0; l < n; ++l)
      if (!std::isnan(lp[l]) && lp[l] > line_v) worst.push_back(l);
    std::stable_sort(worst.begin(), worst.end(), [&](std::size_t x, std::size_t y) { return lp[x] > lp[y]; });
    // The list is cut to the eight most distorted before placing, so the note on names left out
    // refers to these eight at most.
    if (worst.size() > 8) worst.resize(8);
    name_points(cv, b, "segregation distortion per locus", worst, [&](std::size_t l) { return xl(b, l); },
                [&](std::size_t l) { return b.ypos(lp[l]); }, locus_name);
  }
  draw_groups(cv, c, 0, n, b.x, b.w, b.y, b.y + b.h, b.y + b.h + 14, faint, 1);
  // per individual
  const std::size_t m = c.nind;
  // left is taken off twice, because the second panel needs a margin of its own for its labels: a
  // width of 1000 gives (1000 - 70 - 16 - 70) / 2 = 422.
  const double half = (W - left - right - left) / 2;
  auto xi = [&](const panel &p, std::size_t j) { return p.x + p.w * (double(j) + 0.5) / double(std::max<std::size_t>(m, 1)); };
  const double idot = m * 3 < half ? 4 : 2;
  std::vector<double> miss_i(m), xo(m, NAN);
  // Starts at 1 so that the panel has a range above zero even if no crossover was counted.
  double xo_top = 1;
  for (std::size_t j = 0; j < m; ++j) {
    miss_i[j] = is[j].missing_share();
    if (counts_crossovers(c)) {
      xo[j] = double(is[j].total_crossovers);
      xo_top = std::max(xo_top, xo[j]);
    }
  }
  panel d{left, top + 2 * (ph + gap), half, ph, 0, 1};
  frame(cv, d, "missing share per individual", "missing", "%.2f");
  xs.clear();
  ys.clear();
  for (std::size_t j = 0; j < m; ++j) {
    xs.push_back(xi(d, j));
    ys.push_back(d.ypos(miss_i[j]));
  }
  cv.dots(xs, ys, idot, orange);
  name_points(cv, d, "missing share per individual", outliers(miss_i, 6), [&](std::size_t j) { return xi(d, j); },
              [&](std::size_t j) { return d.ypos(miss_i[j]); }, id);
  cv.text(d.x + d.w / 2, d.y + d.h + 16, "individuals in file order", 11, ink, align::center);
  panel e{left + half + left, top + 2 * (ph + gap), half, ph, 0, xo_top * 1.1};
  frame(cv, e, "crossovers per individual", "crossovers", "%.0f");
  if (counts_crossovers(c)) {
    xs.clear();
    ys.clear();
    for (std::size_t j = 0; j < m; ++j) {
      xs.push_back(xi(e, j));
      ys.push_back(e.ypos(xo[j]));
    }
    cv.dots(xs, ys, idot, orange);
    name_points(cv, e, "crossovers per individual", outliers(xo, 6), [&](std::size_t j) { return xi(e, j); },
                [&](std::size_t j) { return e.ypos(xo[j]); }, id);
  } else {
    cv.text(e.x + e.w / 2, e.y + e.h / 2, "not counted for CP (phases unknown)", 11, faint, align::center);
  }
  cv.text(e.x + e.w / 2, e.y + e.h + 16, "individuals in file order", 11, ink, align::center);
}

// --- scores ---

long score_histogram::below(double limit) const {
  // Bin k stands for the score (k - 100) / 100. A bin at the limit itself is not counted: for
  // -0.50 the bins 0 to 49 are summed, and the small allowance keeps rounding from taking in bin
  // 50.
  long n = 0;
  for (std::size_t k = 0; k < bins.size(); ++k)
    if ((double(k) - 100) / 100 < limit - 1e-9) n += bins[k];
  return n;
}

void add_score(score_histogram &h, double score) {
  // Rounds to the nearest hundredth and shifts by 100: -0.25 goes to bin 75, 0 to bin 100. Values
  // outside -1 to 1 are held in the first or last bin.
  long k = std::lround(score * 100) + 100;
  k = std::clamp(k, 0L, 200L);
  ++h.bins[std::size_t(k)];
  ++h.total;
}

// Reads either a table with the columns group and locus or plain lines that begin with the locus
// name. If scored is given, its loci must include every name in the file, and points without a
// usable genotype are counted apart; if it is null, every score goes into the histogram.
score_histogram read_scores(const std::string &path, const cross *scored, const std::string &scored_name) {
  score_histogram h;
  h.scored_known = scored != nullptr;
  std::unordered_map<std::string, std::size_t> locus_of;
  if (scored)
    for (std::size_t l = 0; l < scored->nloc(); ++l) locus_of.emplace(scored->loci[l].name, l);
  const std::uint8_t miss = scored ? scored->missing() : 0;
  line_reader in(path);
  std::string line;
  bool first = true, tsv = false;
  while (in.next(line)) {
    if (first) {
      first = false;
      // Only the first line can switch to the table form; without this header it is read as data.
      if (line.compare(0, 12, "group\tlocus\t") == 0 || line == "group\tlocus") {
        tsv = true;
        continue;
      }
    }
    const char *p = line.c_str(), *name = p, *name_end = p;
    // Two fields are passed over, and name is reset for each, so that after the loop it frames the
    // second one, the locus.
    if (tsv) {
      // skip group and locus
      for (int f = 0; f < 2 && *p; ++f) {
        name = p;
        while (*p && *p != '\t') ++p;
        name_end = p;
        if (*p == '\t') ++p;
      }
    } else {
      while (*p == ' ' || *p == '\t') ++p;
      if (!*p) continue;  // an empty line
      name = p;
      while (*p && *p != ' ' && *p != '\t') ++p;  // the locus name
      name_end = p;
    }
    const std::uint8_t *row = nullptr;
    if (scored) {
      auto it = locus_of.find(std::string(name, name_end));
      if (it == locus_of.end())
        fail(path, in.line_number(), "locus \"" + std::string(name, name_end) + "\" is not in " + scored_name);
      row = scored->row(it->second);
    }
    // The position on the line is the index of the individual, and it moves on for missing points
    // as well, so score and genotype stay together.
    for (std::size_t j = 0;; ++j) {
      while (*p == ' ' || *p == '\t') ++p;
      if (!*p) break;
      char *end = nullptr;
      double v = std::strtod(p, &end);
      // The number has to end at a blank or the end of the line, so 0.5x is refused. The range
      // test is written in the negative because NaN fails every comparison and is refused this way
      // too.
      if (end == p || (*end && *end != ' ' && *end != '\t') || !(v >= -1.0001 && v <= 1.0001))
        fail(path, in.line_number(), "a score must be a number from -1 to 1");
      p = end;
      if (row) {
        // Has to come before the genotype is read, as row holds only nind entries.
        if (j >= scored->nind)
          fail(path, in.line_number(), "more scores than the " + std::to_string(scored->nind) + " individuals of " + scored_name);
        if (row[j] == miss || row[j] == g_error) {
          ++h.missing;
          continue;
        }
      }
      add_score(h, v);
    }
  }
  if (first) fail(path, 0, "the score file is empty");
  return h;
}

// A threshold of NaN means that none was chosen, and then no bar is coloured as removed and no
// line is drawn. A threshold t is a positive number that refers to the scores below -t.
void draw_scores(canvas &cv, const score_histogram &h, double threshold, const std::string &title) {
  using namespace okabe_ito;
  const double W = cv.width(), H = cv.height();
  cv.text(12, 24, title, 15, ink, align::left, 0, true);
  std::string sub = h.scored_known ? fmt("%ld scores (%ld missing points left out)", h.total, h.missing)
                                    : fmt("%ld points (a missing point counts as 0.00: --loc leaves them out)", h.total);
  if (!std::isnan(threshold))
    sub += fmt("; threshold %.2f removes %ld (%.2f %%) whose score lies below %.2f", threshold, h.below(-threshold),
               h.total ? 100.0 * double(h.below(-threshold)) / double(h.total) : 0.0, -threshold);
  cv.text(12, 44, sub, 11, faint);
  const double left = 70, right = 20, top = 84, bottom = 50;
  // The value range is provisional; it is replaced once the highest bin is known and before ypos
  // is first called.
  panel p{left, top, W - left - right, H - top - bottom, 0, 1};
  if (p.w < 40 || p.h < 30) throw usage_error("the picture is too small; give a larger --width or --height");
  // Starts at 1 so that an empty histogram does not lead to the logarithm of zero.
  long most = 1;
  for (long b : h.bins) most = std::max(most, b);
  // log count axis from just under 1 to the next power of ten
  const double base = std::log10(0.7);
  // The allowance lifts an exact power of ten to the next decade: a highest bin of 1000 gives 4,
  // which leaves room above its bar.
  double decades = std::ceil(std::log10(double(most)) + 1e-9);
  if (decades < 1) decades = 1;
  p.y0 = base;
  p.y1 = decades;
  cv.text(p.x, p.y - 8, "neighbourhood scores (bins of 0.01)", 12, ink, align::left, 0, true);
  for (int d = 0; d <= int(decades); ++d) {
    double yy = p.ypos(d);
    cv.line(p.x, yy, p.x + p.w, yy, rule, 1);
    cv.text(p.x - 4, yy + 3.5, fmt("%.0f", std::pow(10, d)), 10, ink, align::right);
  }
  cv.text(p.x - 48, p.y + p.h / 2, "points (log scale)", 11, ink, align::center, 90);
  // The axis runs from -1.005 to 1.005, so the 201 bins, each 0.01 wide around its score, fill the
  // width exactly.
  auto xs = [&](double score) { return p.x + (score + 1.005) / 2.01 * p.w; };
  for (std::size_t k = 0; k < h.bins.size(); ++k) {
    // An empty bin has no logarithm and no bar.
    if (!h.bins[k]) continue;
    double s = (double(k) - 100) / 100;
    // The same test as in score_histogram::below, so the red bars are the ones counted in the
    // captions; the two have to change together.
    bool removed = !std::isnan(threshold) && s < -threshold - 1e-9;
    double x0 = xs(s - 0.005), x1 = xs(s + 0.005);
    double y = p.ypos(std::log10(double(h.bins[k])));
    // Bars wider than 3 pixels give up one pixel to stand apart; narrower ones touch, and none is
    // thinner than one pixel.
    cv.fill_rect(x0, y, std::max(1.0, x1 - x0 - (x1 - x0 > 3 ? 1 : 0)), p.y + p.h - y, removed ? vermillion : blue);
  }
  for (double s = -1; s <= 1.0001; s += 0.25) {
    cv.line(xs(s), p.y + p.h, xs(s), p.y + p.h + 4, faint, 1);
    cv.text(xs(s), p.y + p.h + 16, fmt("%.2f", s), 10, ink, align::center);
  }
  cv.stroke_rect(p.x, p.y, p.w, p.h, faint, 1);
  cv.text(p.x + p.w / 2, H - 10, h.scored_known ? "score" : "score (missing points are written as 0.00)", 11, ink,
          align::center);
  if (!std::isnan(threshold)) {
    // The line stands at the left edge of the bin for -threshold, since that bin is kept: for 0.50
    // it is drawn at -0.505, between the bins -0.51 and -0.50.
    double x = xs(-threshold - 0.005);
    cv.line(x, p.y, x, p.y + p.h, black, 1.5, true);
    cv.text(x + 5, p.y + 14, fmt("-%.2f: %ld removed", threshold, h.below(-threshold)), 11, black);
  }
}

}  // namespace gx
