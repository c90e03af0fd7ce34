// Writer of smooth's input file for one linkage group.
#include "gentrax/methods/smoothloc.h"

#include "gentrax/formats/locfile.h"

namespace gx {

namespace {

// The line of the header that starts with `start`, or `otherwise`.
std::string top_line(const cross &c, const std::string &start, const std::string &otherwise) {
  // The first match wins and is returned whole, with whatever follows the prefix.
  for (const std::string &t : c.top)
    if (t.compare(0, start.size(), start) == 0) return t;
  return otherwise;
}

std::string heading(const group &g) {
  // A group numbered 0 or below is written as 1; number 3 with name "A" gives "; linkage group  3
  // (A):".
  std::string h = "; linkage group  " + std::to_string(g.number > 0 ? g.number : 1);
  if (!g.name.empty()) h += " (" + g.name + ")";
  return h + ":";
}

std::string codes_line(const cross &c, const value_coding &v) {
  if (v.plus == g_a && v.minus == g_b) return "; genotypes a and b; erroneous ones (?) written as -";
  return std::string("; genotypes ") + std::string(genotype_text(c.two_letter(), v.plus)) + " written as a, " +
         std::string(genotype_text(c.two_letter(), v.minus)) + " as b; erroneous ones (?) as -";
}

}  // namespace

// Nothing here looks at v.why_not, so callers must test it first: a refused F2 still carries the
// default a/b coding, and its h calls would all become missing.
cross smooth_input(const cross &c, const group &g, const value_coding &v, const std::string &source) {
  cross s;
  s.popname = c.popname;
  s.type = c.type;
  s.generation = c.generation;
  s.nind = c.nind;
  // smooth skips exactly seven lines before the name instruction
  s.top = {"; linkage group " + group_label(g) + " of " + source + ", split by gentrax",
           "",
           top_line(c, "; original file:", "; original file:          " + source),
           top_line(c, "; map file for sorting:", "; loci in the order of " + source),
           codes_line(c, v),
           "",
           ""};
  // The new cross holds this group alone, so its loci start at 0 and each locus below gets group
  // index 0.
  s.groups.push_back(g);
  s.groups[0].first = 0;
  s.loci.reserve(g.count);
  s.geno.resize(g.count * c.nind);
  for (std::size_t l = g.first; l < g.first + g.count; ++l) {
    locus lc = c.loci[l];
    lc.group = 0;
    lc.pre.clear();  // smooth reads the records back to back
    // The first record alone carries the blank line and the group heading.
    if (l == g.first) lc.pre = {"", heading(g)};
    s.loci.push_back(std::move(lc));
    const std::uint8_t *r = c.row(l);
    // Rows are counted from the group's start: with g.first 40, locus 42 fills row 2.
    std::uint8_t *w = s.row(l - g.first);
    // In a backcross coded a/h, a stays a and h becomes b.
    for (std::size_t j = 0; j < c.nind; ++j) w[j] = r[j] == v.plus ? g_a : r[j] == v.minus ? g_b : g_missing1;
  }
  count_groups(s);
  return s;
}

void write_smooth_input(output_file &out, const cross &c, const group &g, const value_coding &v,
                        const std::string &source) {
  write_loc(out, smooth_input(c, g, v, source));
}

}  // namespace gx
