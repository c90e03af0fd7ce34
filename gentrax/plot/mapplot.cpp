// Two maps side by side, the same loci joined.
#include "gentrax/plot/mapplot.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "gentrax/base/error.h"
#include "gentrax/base/text.h"
#include "gentrax/methods/stats_tables.h"

namespace gx {

namespace {

// Sets the groups of one genetic map beside their partner groups in a second map and draws a line
// between the two places of a shared locus. A name index of the second map is built first, since
// both the choice of partners and the joining lines look loci up in it. The lengths of the chosen
// groups then fix one scale per map, and only after that are bars, ticks and lines drawn. The
// layout returned holds the numbers used for the drawing, pair by pair in the order of the first
// map.
constexpr rgb ink = hex(0x222222), faint = hex(0x888888), bar = hex(0x555555);

// The infinite start serves the search only; an empty group gives 0.
double low(const map_group &g) {
  double v = INFINITY;
  for (const map_locus &l : g.loci) v = std::min(v, l.position);
  return g.loci.empty() ? 0 : v;
}
double high(const map_group &g) {
  double v = -INFINITY;
  for (const map_locus &l : g.loci) v = std::max(v, l.position);
  return g.loci.empty() ? 0 : v;
}

}  // namespace

map_layout draw_map_compare(canvas &cv, const genetic_map &a, const genetic_map &b, const std::string &a_name,
                            const std::string &b_name, const std::string &title) {
  map_layout L;
  const double W = cv.width(), H = cv.height();
  cv.text(12, 24, title, 15, ink, align::left, 0, true);
  cv.text(12, 44, "left: " + a_name + ";  right: " + b_name + ";  a line joins the same locus (blue: same rank in "
                  "its group, red: moved)", 11, faint);
  // the second map's group of each locus, and its place there
  std::unordered_map<std::string, std::pair<std::size_t, std::size_t>> where;
  // Names are compared in lower case, and emplace keeps the first place of a name that occurs
  // twice.
  for (std::size_t g = 0; g < b.groups.size(); ++g)
    for (std::size_t k = 0; k < b.groups[g].loci.size(); ++k) where.emplace(lower(b.groups[g].loci[k].name), std::make_pair(g, k));
  std::vector<const map_group *> shown;
  std::vector<long> partner;
  for (const map_group &g : a.groups) {
    if (g.loci.empty()) continue;
    // the group sharing most loci; among equals, and when none shares any, the one of the same name
    long best = -1, named = -1;
    std::vector<std::size_t> count(b.groups.size(), 0);
    for (const map_locus &l : g.loci) {
      auto it = where.find(lower(l.name));
      if (it != where.end()) ++count[it->second.first];
    }
    // The strict comparison lets the earlier group win a tie: counts 3, 5, 5 choose index 1, and
    // the name test after the loop moves the choice to index 2 if that group is the namesake.
    for (std::size_t k = 0; k < b.groups.size(); ++k) {
      if (!g.name.empty() && b.groups[k].name == g.name) named = long(k);
      if (count[k] > 0 && (best < 0 || count[k] > count[std::size_t(best)])) best = long(k);
    }
    // best < 0 is tested first because count must not be indexed with -1.
    if (named >= 0 && (best < 0 || count[std::size_t(named)] == count[std::size_t(best)])) best = named;
    shown.push_back(&g);
    partner.push_back(best);
  }
  if (shown.empty()) throw input_error(a_name + ": the map holds no locus");
  double a_len = 0, b_len = 0;
  for (std::size_t k = 0; k < shown.size(); ++k) {
    a_len = std::max(a_len, high(*shown[k]) - low(*shown[k]));
    // Groups of the second map that were not chosen as a partner do not count towards its scale.
    if (partner[k] >= 0) b_len = std::max(b_len, high(b.groups[std::size_t(partner[k])]) - low(b.groups[std::size_t(partner[k])]));
  }
  const double top = 90, bottom = 30, left = 50;
  const double height = H - top - bottom;
  const double slot = (W - left - 20) / double(shown.size());
  if (height < 20 || slot < 24) throw usage_error("the picture is too small for the maps; give a larger --width or --height");
  // A map whose shown groups all have zero length gets scale 0, which puts its ticks at the top of
  // the bar instead of dividing by zero.
  L.left_scale = a_len > 0 ? height / a_len : 0;
  L.right_scale = b_len > 0 ? height / b_len : 0;
  // the axis of the first map's units at the left
  cv.line(left - 14, top, left - 14, top + height, faint);
  cv.text(left - 18, top + 4, "0", 9, faint, align::right);
  cv.text(left - 18, top + height + 4, fmt("%g", std::round(a_len * 10) / 10), 9, faint, align::right);
  for (std::size_t k = 0; k < shown.size(); ++k) {
    const map_group &g = *shown[k];
    map_pair_layout p;
    p.group = g.name;
    double x0 = left + slot * double(k);
    // With a slot of 200 pixels the bars stand 110 apart, 45 from either side of the slot; from
    // about 291 pixels on the distance stays at 160.
    double gap = std::min(slot * 0.55, 160.0);
    p.left_x = x0 + (slot - gap) / 2;
    p.right_x = p.left_x + gap;
    p.top = top;
    p.left_min = low(g);
    p.left_max = high(g);
    double ya_end = top + (p.left_max - p.left_min) * L.left_scale;
    p.height = height;
    // A group with a single position still shows as a bar one pixel high.
    cv.fill_rect(p.left_x - 3, top, 6, std::max(1.0, ya_end - top), bar);
    cv.text((p.left_x + p.right_x) / 2, top - 24, g.name.empty() ? std::to_string(k + 1) : g.name, 11, ink,
            align::center, 0, true);
    const map_group *o = partner[k] >= 0 ? &b.groups[std::size_t(partner[k])] : nullptr;
    if (o) {
      p.other = o->name;
      p.right_min = low(*o);
      p.right_max = high(*o);
      double yb_end = top + (p.right_max - p.right_min) * L.right_scale;
      cv.fill_rect(p.right_x - 3, top, 6, std::max(1.0, yb_end - top), bar);
      if (o->name != g.name) cv.text(p.right_x, top - 10, "(" + o->name + ")", 9, faint, align::center);
    }
    // lines: the same locus in the partner group; ranks compared among the shared loci
    std::vector<std::pair<double, double>> joined;  // y on the left, y on the right
    std::vector<std::size_t> rank_b;
    for (const map_locus &l : g.loci) {
      double ya = top + (l.position - p.left_min) * L.left_scale;
      cv.line(p.left_x - 6, ya, p.left_x + 6, ya, ink, 0.8);
      if (!o) continue;
      auto it = where.find(lower(l.name));
      if (it == where.end() || long(it->second.first) != partner[k]) continue;
      double yb = top + (o->loci[it->second.second].position - p.right_min) * L.right_scale;
      joined.push_back({ya, yb});
    }
    if (o)
      for (const map_locus &l : o->loci) {
        double yb = top + (l.position - p.right_min) * L.right_scale;
        cv.line(p.right_x - 6, yb, p.right_x + 6, yb, ink, 0.8);
      }
    // a locus keeps its rank when as many joined loci lie above it on both sides
    std::vector<std::size_t> ia(joined.size()), ib(joined.size());
    for (std::size_t q = 0; q < joined.size(); ++q) ia[q] = ib[q] = q;
    std::stable_sort(ia.begin(), ia.end(), [&](std::size_t x, std::size_t y) { return joined[x].first < joined[y].first; });
    std::stable_sort(ib.begin(), ib.end(), [&](std::size_t x, std::size_t y) { return joined[x].second < joined[y].second; });
    std::vector<std::size_t> ra(joined.size()), rb(joined.size());
    // Turns the sorted orders into ranks: left heights 30, 10, 20 sort to the indices 1, 2, 0, so
    // their ranks in ra are 2, 0, 1.
    for (std::size_t q = 0; q < joined.size(); ++q) ra[ia[q]] = q, rb[ib[q]] = q;
    // the second map may run the other way: ranks compared from its other end when that fits better
    std::size_t same = 0, flipped = 0;
    // Three loci in reversed order have ranks 0, 1, 2 against 2, 1, 0: same is 1, from the middle
    // one, and flipped is 3, so the pair is compared from the other end. On a tie the direct order
    // stands.
    for (std::size_t q = 0; q < joined.size(); ++q) {
      same += ra[q] == rb[q];
      flipped += ra[q] == joined.size() - 1 - rb[q];
    }
    bool flip = flipped > same;
    for (std::size_t q = 0; q < joined.size(); ++q) {
      bool kept = flip ? ra[q] == joined.size() - 1 - rb[q] : ra[q] == rb[q];
      cv.line(p.left_x + 6, joined[q].first, p.right_x - 6, joined[q].second, kept ? same_rank_colour : moved_colour, 1);
    }
    p.shared = joined.size();
    L.pairs.push_back(p);
  }
  return L;
}

}  // namespace gx
