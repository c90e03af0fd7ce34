// The three pictures of gentrax plot, drawn on a canvas (PNG, SVG or PDF alike).
#include "gentrax/plot/plot.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <unordered_map>

#include "gentrax/base/error.h"
#include "gentrax/base/io.h"
#include "gentrax/methods/stats_tables.h"
#include "gentrax/base/text.h"

namespace gx {

namespace {

constexpr rgb white = hex(0xFFFFFF), ink = hex(0x222222), faint = hex(0x888888), rule = hex(0xDDDDDD);
constexpr rgb missing_grey = hex(0xC8C8C8);

std::uint32_t packed(rgb c) { return std::uint32_t(c.r) << 16 | std::uint32_t(c.g) << 8 | c.b; }

}  // namespace

// --- colours ---

std::vector<rgb> genotype_palette(const cross &c) {
  using namespace okabe_ito;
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
  p[code_removed] = black;
  return p;
}

std::vector<legend_entry> genotype_legend(const cross &c, bool with_removed) {
  using namespace okabe_ito;
  std::vector<legend_entry> l;
  if (c.two_letter()) {
    l = {{blue, "aa, ac"}, {sky_blue, "ad, a-"}, {bluish_green, "ab"}, {orange, "bb, bd"}, {yellow, "bc, b-"}};
  } else {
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
  r.pixels.assign(std::size_t(cols) * std::size_t(rows), packed(white));
  if (cols <= 0 || rows <= 0 || count == 0 || c.nind == 0) return r;
  const std::vector<rgb> pal = genotype_palette(c);
  std::vector<int> row_of(c.nind);
  for (std::size_t j = 0; j < c.nind; ++j) row_of[j] = int(j * std::size_t(rows) / c.nind);
  // the loci of column x: [start(x), start(x + 1))
  auto start = [&](std::size_t x) {
    // the first locus i with i * cols / count >= x
    return (x * count + std::size_t(cols) - 1) / std::size_t(cols);
  };
  auto work = [&](int from, int to) {
    std::vector<std::uint32_t> acc(std::size_t(rows) * 4);
    for (int x = from; x < to; ++x) {
      std::fill(acc.begin(), acc.end(), 0);
      std::size_t l0 = start(std::size_t(x)), l1 = std::min(count, start(std::size_t(x) + 1));
      for (std::size_t l = l0; l < l1; ++l) {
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
        if (!a[3]) continue;
        const std::uint32_t n = a[3], half = n / 2;
        r.pixels[std::size_t(y) * std::size_t(cols) + std::size_t(x)] =
            (a[0] + half) / n << 16 | (a[1] + half) / n << 8 | (a[2] + half) / n;
      }
    }
  };
  for_ranges(std::size_t(cols), threads, [&](std::size_t from, std::size_t to) { work(int(from), int(to)); });
  return r;
}

namespace {

void draw_legend(canvas &cv, double x, double y, const std::vector<legend_entry> &entries,
                 const std::vector<std::string> &notes) {
  cv.text(x, y, "genotypes", 12, ink, align::left, 0, true);
  y += 10;
  for (const auto &e : entries) {
    cv.fill_rect(x, y, 14, 14, e.colour);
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
    if (k > 0) cv.line(x0, top, x0, bottom, parting, parting_width);
    std::string label = group_label(c, spans[k].group);
    if (!c.groups[std::size_t(spans[k].group)].unmapped && !label.empty()) {
      if (cv.text_width("group " + label, 11) + 4 < x1 - x0) label = "group " + label;
    }
    if (cv.text_width(label, 11) + 2 < x1 - x0 || spans.size() == 1) cv.text((x0 + x1) / 2, label_y, label, 11, ink, align::center);
    if (k > 0) cv.line(x0, bottom, x0, label_y + 4, faint, 1);
  }
}

}  // namespace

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
  bool locus_names = cell_w >= 10;
  double name_room = 0;
  if (locus_names) {
    for (std::size_t i = 0; i < count; ++i) name_room = std::max(name_room, cv.text_width(c.loci[first + i].name, 9));
    name_room = std::min(name_room + 6, 110.0);
  }
  double bottom = 44 + name_room;
  double mh = H - top - bottom;
  if (mw < 8 || mh < 8) throw usage_error("the picture is too small for the matrix; give a larger --width or --height");
  g.x = left;
  g.y = top;
  g.w = mw;
  g.h = mh;
  g.cols = int(std::min<double>(double(count), std::floor(mw)));
  g.rows = int(std::min<double>(double(c.nind), std::floor(mh)));
  if (g.cols < 1) g.cols = 1;
  if (g.rows < 1) g.rows = 1;
  raster r = genotype_raster(c, first, count, g.cols, g.rows, threads);
  cv.image(r, g.x, g.y, g.w, g.h);
  // individuals
  double cell_h = c.nind ? mh / double(c.nind) : mh;
  if (cell_h >= 9) {
    double size = std::min(10.0, cell_h - 1);
    for (std::size_t j = 0; j < c.nind; ++j)
      cv.text(left - 4, top + cell_h * (double(j) + 0.5) + size * 0.35, c.id(j), size, ink, align::right);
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
    for (std::size_t i = 0; i < count; ++i)
      cv.text(left + cell_w * (double(i) + 0.5) + 3, top + mh + 4, c.loci[first + i].name, 9, ink, align::right, 90);
  draw_groups(cv, c, first, count, left, mw, top, top + mh, top + mh + name_room + 16);
  cv.text(left + mw / 2, H - 8, "loci in file order, by linkage group", 12, ink, align::center);
  // legend
  std::vector<std::string> notes;
  double per_col = count ? double(count) / g.cols : 0, per_row = c.nind ? double(c.nind) / g.rows : 0;
  if (per_col > 1 || per_row > 1) {
    notes.push_back("each pixel holds up to");
    notes.push_back(fmt("%.0f loci x %.0f individuals and", std::ceil(per_col), std::ceil(per_row)));
    notes.push_back("shows the mean colour of its");
    notes.push_back("cells: their shares, not a sample");
  }
  draw_legend(cv, W - legend_w + 6, top + 4, genotype_legend(c, with_removed), notes);
  return g;
}

// --- removed points ---

namespace {

bool to_index(const std::string &s, std::size_t &v) {
  if (s.empty()) return false;
  char *end = nullptr;
  unsigned long long n = std::strtoull(s.c_str(), &end, 10);
  if (*end != '\0' || n == 0) return false;
  v = std::size_t(n);
  return true;
}

}  // namespace

std::size_t mark_removed(cross &c, const std::string &table_path) {
  line_reader in(table_path);
  std::string line;
  if (!in.next(line)) fail(table_path, 0, "the removal table is empty");
  std::vector<std::string> head = split(line, '\t');
  if (head.size() < 7 || head[0] != "group" || head[1] != "locus" || head[2] != "record" || head[3] != "individual" ||
      head[4] != "id" || head[5] != "genotype")
    fail(table_path, 1, "not a removal table: the header must start with group, locus, record, individual, id, genotype");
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
    std::size_t l = record - 1;
    if (l >= c.nloc() || c.loci[l].name != f[1]) {
      auto it = by_name.find(f[1]);
      if (it == by_name.end()) fail(table_path, in.line_number(), "locus \"" + f[1] + "\" is not in the plotted file");
      l = it->second;
    }
    std::size_t j = ind - 1;
    if (!c.ids.empty() && (j >= c.nind || c.ids[j] != f[4])) {
      auto it = by_id.find(f[4]);
      if (it != by_id.end()) j = it->second;
    }
    if (j >= c.nind) fail(table_path, in.line_number(), "individual " + f[3] + " is not in the plotted file");
    std::uint8_t &g = c.row(l)[j];
    if (g != code_removed) {
      g = code_removed;
      ++n;
    }
  }
  return n;
}

std::size_t mark_cleaned(cross &c, const cross &cleaned, const std::string &cleaned_path) {
  if (cleaned.two_letter() != c.two_letter())
    fail(cleaned_path, 0, "the cleaned file has another population type than the plotted one");
  std::unordered_map<std::string, std::size_t> by_name;
  for (std::size_t l = 0; l < cleaned.nloc(); ++l) by_name.emplace(cleaned.loci[l].name, l);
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

struct panel {
  double x, y, w, h;      // plotting area
  double y0, y1;          // value range
  double ypos(double v) const { return y + h - (v - y0) / (y1 - y0) * h; }
};

double nice_step(double range, int ticks, bool whole) {
  double raw = range / ticks, mag = std::pow(10, std::floor(std::log10(raw)));
  if (whole && raw <= 1) return 1;
  for (double m : {1.0, 2.0, 2.5, 5.0, 10.0}) {
    if (whole && m == 2.5 && mag < 10) continue;  // whole numbers only
    if (m * mag >= raw) return m * mag;
  }
  return 10 * mag;
}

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
  for (double x : v)
    if (!std::isnan(x)) s.push_back(x);
  std::vector<std::size_t> out;
  if (s.size() < 4) return out;
  std::sort(s.begin(), s.end());
  double q1 = s[s.size() / 4], q3 = s[(3 * s.size()) / 4];
  double fence = q3 + 3 * (q3 - q1);
  for (std::size_t i = 0; i < v.size(); ++i)
    if (v[i] > fence && v[i] > 0) out.push_back(i);
  std::stable_sort(out.begin(), out.end(), [&](std::size_t a, std::size_t b) { return v[a] > v[b]; });
  if (out.size() > most) out.resize(most);
  return out;
}

}  // namespace

void draw_qc(canvas &cv, const cross &c, const std::vector<locus_stats> &ls, const std::vector<individual_stats> &is,
             const std::string &title) {
  const double W = cv.width(), H = cv.height();
  cv.text(12, 24, title, 15, ink, align::left, 0, true);
  const double left = 70, right = 16, top = 60, gap = 52;
  const double ph = (H - top - 3 * gap + 10) / 3;
  if (W - left - right < 40 || ph < 30) throw usage_error("the picture is too small; give a larger --width or --height");
  const std::size_t n = c.nloc();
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
  for (std::size_t l : outliers(miss_l, 6)) cv.text(xl(a, l) + 4, a.ypos(miss_l[l]) + 3, c.loci[l].name, 9, ink);
  // -log10 p per locus
  std::size_t tested = 0;
  double top_v = 0;
  std::vector<double> lp(n, NAN);
  for (std::size_t l = 0; l < n; ++l)
    if (!std::isnan(ls[l].p)) {
      ++tested;
      lp[l] = -std::log10(std::max(ls[l].p, 1e-300));
      top_v = std::max(top_v, lp[l]);
    }
  double line_v = tested ? -std::log10(0.05 / double(tested)) : 0;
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
    if (worst.size() > 8) worst.resize(8);
    for (std::size_t l : worst) cv.text(xl(b, l) + 4, b.ypos(lp[l]) + 3, c.loci[l].name, 9, ink);
  }
  draw_groups(cv, c, 0, n, b.x, b.w, b.y, b.y + b.h, b.y + b.h + 14, faint, 1);
  // per individual
  const std::size_t m = c.nind;
  const double half = (W - left - right - left) / 2;
  auto xi = [&](const panel &p, std::size_t j) { return p.x + p.w * (double(j) + 0.5) / double(std::max<std::size_t>(m, 1)); };
  const double idot = m * 3 < half ? 4 : 2;
  std::vector<double> miss_i(m), xo(m, NAN);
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
  for (std::size_t j : outliers(miss_i, 6)) cv.text(xi(d, j) + 4, d.ypos(miss_i[j]) + 3, c.id(j), 9, ink);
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
    for (std::size_t j : outliers(xo, 6)) cv.text(xi(e, j) + 4, e.ypos(xo[j]) + 3, c.id(j), 9, ink);
  } else {
    cv.text(e.x + e.w / 2, e.y + e.h / 2, "not counted for CP (phases unknown)", 11, faint, align::center);
  }
  cv.text(e.x + e.w / 2, e.y + e.h + 16, "individuals in file order", 11, ink, align::center);
}

// --- scores ---

long score_histogram::below(double limit) const {
  long n = 0;
  for (std::size_t k = 0; k < bins.size(); ++k)
    if ((double(k) - 100) / 100 < limit - 1e-9) n += bins[k];
  return n;
}

void add_score(score_histogram &h, double score) {
  long k = std::lround(score * 100) + 100;
  k = std::clamp(k, 0L, 200L);
  ++h.bins[std::size_t(k)];
  ++h.total;
}

score_histogram read_scores(const std::string &path) {
  score_histogram h;
  line_reader in(path);
  std::string line;
  bool first = true, tsv = false;
  while (in.next(line)) {
    if (first) {
      first = false;
      if (line.compare(0, 12, "group\tlocus\t") == 0 || line == "group\tlocus") {
        tsv = true;
        continue;
      }
    }
    const char *p = line.c_str();
    if (tsv) {
      // skip group and locus
      for (int f = 0; f < 2 && *p; ++f) {
        while (*p && *p != '\t') ++p;
        if (*p == '\t') ++p;
      }
    } else {
      while (*p == ' ' || *p == '\t') ++p;
      if (!*p) continue;  // an empty line
      while (*p && *p != ' ' && *p != '\t') ++p;  // the locus name
    }
    for (;;) {
      while (*p == ' ' || *p == '\t') ++p;
      if (!*p) break;
      char *end = nullptr;
      double v = std::strtod(p, &end);
      if (end == p || (*end && *end != ' ' && *end != '\t') || !(v >= -1.0001 && v <= 1.0001))
        fail(path, in.line_number(), "a score must be a number from -1 to 1");
      add_score(h, v);
      p = end;
    }
  }
  if (first) fail(path, 0, "the score file is empty");
  return h;
}

void draw_scores(canvas &cv, const score_histogram &h, double threshold, const std::string &title) {
  using namespace okabe_ito;
  const double W = cv.width(), H = cv.height();
  cv.text(12, 24, title, 15, ink, align::left, 0, true);
  std::string sub = fmt("%ld scores", h.total);
  if (!std::isnan(threshold))
    sub += fmt("; threshold %.2f removes %ld (%.2f %%) whose score lies below %.2f", threshold, h.below(-threshold),
               h.total ? 100.0 * double(h.below(-threshold)) / double(h.total) : 0.0, -threshold);
  cv.text(12, 44, sub, 11, faint);
  const double left = 70, right = 20, top = 84, bottom = 50;
  panel p{left, top, W - left - right, H - top - bottom, 0, 1};
  if (p.w < 40 || p.h < 30) throw usage_error("the picture is too small; give a larger --width or --height");
  long most = 1;
  for (long b : h.bins) most = std::max(most, b);
  // log count axis from just under 1 to the next power of ten
  const double base = std::log10(0.7);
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
  auto xs = [&](double score) { return p.x + (score + 1.005) / 2.01 * p.w; };
  for (std::size_t k = 0; k < h.bins.size(); ++k) {
    if (!h.bins[k]) continue;
    double s = (double(k) - 100) / 100;
    bool removed = !std::isnan(threshold) && s < -threshold - 1e-9;
    double x0 = xs(s - 0.005), x1 = xs(s + 0.005);
    double y = p.ypos(std::log10(double(h.bins[k])));
    cv.fill_rect(x0, y, std::max(1.0, x1 - x0 - (x1 - x0 > 3 ? 1 : 0)), p.y + p.h - y, removed ? vermillion : blue);
  }
  for (double s = -1; s <= 1.0001; s += 0.25) {
    cv.line(xs(s), p.y + p.h, xs(s), p.y + p.h + 4, faint, 1);
    cv.text(xs(s), p.y + p.h + 16, fmt("%.2f", s), 10, ink, align::center);
  }
  cv.stroke_rect(p.x, p.y, p.w, p.h, faint, 1);
  cv.text(p.x + p.w / 2, H - 10, "score (missing points are written as 0.00)", 11, ink, align::center);
  if (!std::isnan(threshold)) {
    double x = xs(-threshold - 0.005);
    cv.line(x, p.y, x, p.y + p.h, black, 1.5, true);
    cv.text(x + 5, p.y + 14, fmt("-%.2f: %ld removed", threshold, h.below(-threshold)), 11, black);
  }
}

}  // namespace gx
