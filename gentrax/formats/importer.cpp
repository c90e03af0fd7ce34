// The collection of imported loci into a cross in map order, with its map and name table.
#include "gentrax/formats/importer.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <numeric>

#include "gentrax/base/text.h"

namespace gx {

namespace {

bool name_char(char ch) {
  // Bytes above 127 fail whether char is signed (negative, below the space) or unsigned. The range
  // test must come before strchr, which would also find the terminating zero.
  return ch > ' ' && ch < 127 && !std::strchr(";=,\"'<>{}()", ch);
}

}  // namespace

bool usable_name(const std::string &name) {
  if (name.empty() || name.size() > 20 || name == ".") return false;
  return std::all_of(name.begin(), name.end(), name_char);
}

// With the position "10432" there is room for 19 - 5 = 14 characters, so "scaffold_000123456" is
// cut to "fold_000123456" and the name "fold_000123456_10432" has exactly 20. A position of 19 or
// more characters leaves no room and stands alone, cut to 20.
std::string made_name(const std::string &chrom, const std::string &pos) {
  std::string c;
  for (char ch : chrom) c.push_back(name_char(ch) ? ch : '_');
  std::size_t room = pos.size() < 19 ? 19 - pos.size() : 0;
  if (c.size() > room) c = c.substr(c.size() - room);
  std::string n = c.empty() ? pos : c + "_" + pos;
  return n.substr(0, 20);
}

bool import_builder::take(const std::string &name, const std::string &where) {
  // Names differing only in case collide. A failed emplace keeps the old entry, so the place
  // reported is that of the first use.
  return taken_.emplace(lower(name), where).second;
}

std::string import_builder::add(const std::string &wanted, name_row info, double position, const std::string &seg,
                                const std::uint8_t *row, const std::string &where, std::string &duplicate) {
  duplicate.clear();
  std::string name = wanted;
  bool ok = usable_name(name);
  if (ok && !take(name, where)) {
    duplicate = "\"" + name + "\" stands twice (first at " + taken_[lower(name)] + ")";
    ok = false;
  }
  if (!ok) {
    std::string base = made_name(info.chrom, info.pos);
    name = base;
    // The first round tries the base itself, the next ones "_2", "_3" and so on. The base is
    // shortened to fit the suffix: one of 20 characters keeps 18 before "_2".
    for (int k = 2; !take(name, where); ++k) {
      std::string suffix = "_" + std::to_string(k);
      name = base.substr(0, 20 - std::min<std::size_t>(20, suffix.size())) + suffix;
      if (duplicate.empty()) duplicate = "\"" + base + "\" stands twice (first at " + taken_[lower(base)] + ")";
    }
    // An unusable name that is replaced without any clash leaves the report empty.
    if (!duplicate.empty()) duplicate += "; this one is named \"" + name + "\"";
  }
  info.locus = name;
  names_.push_back(std::move(info));
  pos_.push_back(position);
  seg_.push_back(seg);
  // The four collections grow together: entry l of each is the same locus, and its codes start at
  // l * nind_.
  geno_.insert(geno_.end(), row, row + nind_);
  return name;
}

void import_builder::finish(cross &c, genetic_map &m, std::vector<name_row> &rows) {
  const std::size_t n = names_.size();
  std::unordered_map<std::string, int> chrom_index;
  std::vector<int> group(n);
  std::vector<std::string> chroms;
  for (std::size_t l = 0; l < n; ++l) {
    // The size is the index for a new chromosome; for a known one emplace returns the entry
    // already there, so groups are numbered by first appearance.
    auto it = chrom_index.emplace(names_[l].chrom, int(chroms.size()));
    if (it.second) chroms.push_back(names_[l].chrom);
    group[l] = it.first->second;
  }
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), std::size_t(0));
  // Stable, so loci at the same position stay in the order they were added.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
    return group[x] != group[y] ? group[x] < group[y] : pos_[x] < pos_[y];
  });
  c.nind = nind_;
  c.groups.clear();
  for (std::size_t g = 0; g < chroms.size(); ++g) {
    struct group gr;
    gr.name = lower(chroms[g].substr(0, 20));
    gr.number = int(g + 1);
    gr.heading = true;
    c.groups.push_back(gr);
    // The map keeps the full chromosome name, while the group's is lower-cased and cut to 20. The
    // loop below indexes m.groups from 0, so m must come in without groups.
    m.groups.push_back({chroms[g], {}});
  }
  c.loci.clear();
  c.geno.clear();
  c.geno.reserve(n * nind_);
  rows.clear();
  int last = -1;
  for (std::size_t l : order) {
    locus lc;
    lc.name = names_[l].locus;
    lc.seg = seg_[l];
    lc.group = group[l];
    lc.position = pos_[l];
    if (group[l] != last) {
      if (last < 0) lc.pre.emplace_back();
      // The word struct is needed because the local vector group hides the type. The heading
      // prints the number, which counts from 1, while lc.group counts from 0.
      const struct group &g = c.groups[std::size_t(group[l])];
      lc.pre.push_back("; linkage group  " + std::to_string(g.number) + " (" + g.name + "):");
      last = group[l];
    }
    m.groups[std::size_t(group[l])].loci.push_back({lc.name, pos_[l]});
    c.loci.push_back(std::move(lc));
    c.geno.insert(c.geno.end(), geno_.begin() + std::ptrdiff_t(l * nind_), geno_.begin() + std::ptrdiff_t((l + 1) * nind_));
    rows.push_back(names_[l]);
  }
  count_groups(c);
}

}  // namespace gx
