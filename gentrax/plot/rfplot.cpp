// The heat map of the pairwise recombination fractions and LODs.
#include "gentrax/plot/rfplot.h"

#include <algorithm>
#include <cmath>

#include "gentrax/base/error.h"
#include "gentrax/base/io.h"
#include "gentrax/methods/linkage_rf.h"
#include "gentrax/methods/stats.h"
#include "gentrax/methods/stats_tables.h"

namespace gx {

namespace {

// Turns marker data into one square raster and frames it with group lines, labels and two colour
// keys. The canvas size fixes the matrix size, which caps the number of bins; a few loci sampled
// from each bin are packed once, and the pair estimates between two bins are averaged into two
// mirrored pixels. Matrix and keys take their colours from the same function, so a key stays true
// to the cells if the scale changes. The group lines reuse the bin boundaries and go on after the
// image, which would otherwise cover them.
constexpr rgb ink = hex(0x222222), faint = hex(0x888888), grey = hex(0xC8C8C8), white = hex(0xFFFFFF);

// Packs to 0xRRGGBB, so pure red becomes 0xFF0000.
std::uint32_t packed(rgb c) { return std::uint32_t(c.r) << 16 | std::uint32_t(c.g) << 8 | c.b; }

}  // namespace

rgb linkage_colour(double t) {
  // NaN has to be caught before the clamp, since std::max(0.0, t) gives 0 for it and an unknown
  // value would show as blue.
  if (t != t) return grey;
  t = std::min(1.0, std::max(0.0, t));
  // hue from 240 (blue) down to 0 (red), full saturation and value
  double h = (1 - t) * 4;  // sextant of the hue circle, 0 red .. 4 blue
  // For example t = 0.75 gives h = 1, so k = 1 and f = 0: yellow. t = 0.5 gives h = 2, green; only
  // t = 0 reaches k = 4, the default case.
  int k = int(std::floor(h));
  double f = h - k;
  double r = 0, g = 0, b = 0;
  switch (k) {
    case 0: r = 1, g = f; break;          // red to yellow
    case 1: r = 1 - f, g = 1; break;      // yellow to green
    case 2: g = 1, b = f; break;          // green to cyan
    case 3: g = 1 - f, b = 1; break;      // cyan to blue
    default: b = 1; break;
  }
  return {std::uint8_t(std::lround(r * 255)), std::uint8_t(std::lround(g * 255)), std::uint8_t(std::lround(b * 255))};
}

rf_layout draw_rf(canvas &cv, const cross &c, const std::string &title, const std::string &subtitle, double lod_max,
                  unsigned threads) {
  rf_layout L;
  const double W = cv.width(), H = cv.height();
  const double top = 84, left = 60, key_w = 150, bottom = 20;
  cv.text(12, 24, title, 15, ink, align::left, 0, true);
  cv.text(12, 44, subtitle, 11, faint);
  double size = std::min(W - left - key_w - 12, H - top - bottom);
  if (size < 16) throw usage_error("the picture is too small for the matrix; give a larger --width or --height");
  const std::size_t n = c.nloc();
  L.x = left;
  L.y = top;
  L.size = size;
  // A bin is at least one canvas unit wide and, as there are no more bins than loci, holds at
  // least one locus. The lower limit of 1 keeps the divisions by B valid for a cross without loci.
  L.bins = int(std::max<std::size_t>(1, std::min<std::size_t>(n, std::size_t(std::floor(size)))));
  const std::size_t B = std::size_t(L.bins);
  L.bin_start.resize(B + 1);
  // Integer division spreads the remainder: 10 loci in 4 bins start at 0, 2, 5, 7, with 10 as the
  // end.
  for (std::size_t b = 0; b <= B; ++b) L.bin_start[b] = n * b / B;
  // up to four loci of each bin, spread over it
  std::vector<std::vector<std::size_t>> sample(B);
  std::vector<std::size_t> which;
  for (std::size_t b = 0; b < B; ++b) {
    std::size_t lo = L.bin_start[b], len = L.bin_start[b + 1] - lo, k = std::min<std::size_t>(4, len);
    for (std::size_t q = 0; q < k; ++q) {
      // What is stored is the position in `which`, the index into the packed data, not the locus
      // number.
      sample[b].push_back(which.size());
      // Takes the middle of each of k equal parts: a bin of 10 loci gives offsets 1, 3, 6 and 8,
      // and one of four or fewer gives all its loci.
      which.push_back(lo + (len * (2 * q + 1)) / (2 * k));
    }
  }
  linkage_data d = pack_loci(c, which);
  raster r;
  r.width = r.height = L.bins;
  r.pixels.assign(B * B, packed(grey));
  // Each pair a < b belongs to the one range that holds a, so no two threads write the same pixel,
  // though a range also writes below the diagonal. The diagonal stays grey.
  for_ranges(B, threads, [&](std::size_t b0, std::size_t b1) {
    for (std::size_t a = b0; a < b1; ++a)
      for (std::size_t b = a + 1; b < B; ++b) {
        double rf = 0, lod = 0;
        int k = 0;
        for (std::size_t i : sample[a])
          for (std::size_t j : sample[b]) {
            rf_pair p = estimate_pair(d, i, j);
            // A pair without an estimate counts in neither mean; if no pair has one, both cells
            // keep the grey fill.
            if (std::isnan(p.rf)) continue;
            rf += p.rf;
            lod += p.lod;
            ++k;
          }
        if (k == 0) continue;
        r.pixels[a * B + b] = packed(linkage_colour(rf_strength(rf / k)));
        r.pixels[b * B + a] = packed(linkage_colour(lod_strength(lod / k, lod_max)));
      }
  });
  cv.image(r, L.x, L.y, size, size);
  // the groups: lines at their edges, labels above and beside
  const double cell = size / double(B);
  // Finds the bin holding the locus and returns its near side. With starts 0, 2, 5, 7, 10, locus 4
  // lies in bin 1, so a group starting inside a bin gets its line at that bin's start.
  auto edge = [&](std::size_t locus) {
    std::size_t b = std::size_t(std::upper_bound(L.bin_start.begin(), L.bin_start.end(), locus) - L.bin_start.begin()) - 1;
    return double(b) * cell;
  };
  for (std::size_t k = 0; k < c.groups.size(); ++k) {
    const group &g = c.groups[k];
    if (g.count == 0) continue;
    double from = edge(g.first), to = g.first + g.count >= n ? size : edge(g.first + g.count);
    if (g.first > 0) {
      cv.line(L.x + from, L.y, L.x + from, L.y + size, white, 1.5);
      cv.line(L.x, L.y + from, L.x + size, L.y + from, white, 1.5);
    }
    std::string label = g.heading || g.unmapped ? group_label(c, int(k)) : "";
    // One width test decides both labels, so a group is named on both sides or on neither.
    if (!label.empty() && to - from >= cv.text_width(label, 10) + 2) {
      cv.text(L.x + (from + to) / 2, L.y - 6, label, 10, ink, align::center);
      cv.text(L.x - 6, L.y + (from + to) / 2 + 3.5, label, 10, ink, align::right);
    }
  }
  cv.stroke_rect(L.x, L.y, size, size, ink, 1);
  cv.text(L.x + size / 2, L.y - 22, "loci in file order, by linkage group", 11, ink, align::center);
  // the keys: fraction above, LOD below
  double kx = L.x + size + 24, ky = L.y + 4, kh = std::min(160.0, size / 2 - 30), kw = 18;
  auto key = [&](double y, const std::string &what, const char *lo, const char *mid, const char *hi, bool rf) {
    cv.text(kx, y, what, 11, ink, align::left, 0, true);
    for (int s = 0; s < int(kh); ++s) {
      // Red is at the top in both keys, hence the swapped end labels: fraction 0 but the highest
      // LOD stands there. Strips 1.5 high at steps of 1 overlap and leave no gaps.
      double t = 1 - s / kh;
      cv.fill_rect(kx, y + 8 + s, kw, 1.5, linkage_colour(t));
    }
    cv.text(kx + kw + 6, y + 8 + 9, rf ? lo : hi, 10, ink);
    cv.text(kx + kw + 6, y + 8 + kh / 2 + 3, mid, 10, ink);
    cv.text(kx + kw + 6, y + 8 + kh, rf ? hi : lo, 10, ink);
  };
  key(ky + 10, "rf (above)", "0", "0.25", "0.5", true);
  std::string lmax = fmt("%g or more", lod_max), lmid = fmt("%g", lod_max / 2);
  key(ky + kh + 50, "LOD (below)", "0", lmid.c_str(), lmax.c_str(), false);
  if (std::size_t(L.bins) < n)
    cv.text(kx, ky + 2 * kh + 100, fmt("%zu loci in %d bins", n, L.bins), 10, faint);
  return L;
}

}  // namespace gx
