// The TSV tables of gentrax stats.
#include "gentrax/stats_tables.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace gx {

// Builds the stats tables as tab-separated text, returned whole as one string each, with a header
// line first. fmt is the printf-style base for numbers, and num puts NA in place of a NaN.
// Records, individuals and sets are counted from 0 inside and shown from 1. The tables take their
// figures from the stats passed in and look up names and groups in the cross.
std::string fmt(const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  char buf[512];
  va_list ap2;
  // The first vsnprintf uses up ap, so a second pass over the arguments needs its own copy.
  va_copy(ap2, ap);
  int n = std::vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  std::string s;
  if (n < 0) {
    va_end(ap2);
    return s;
  }
  // n leaves out the terminating NUL. A text of 511 characters still fits buf, while one of 512
  // was cut short and is formatted again.
  if (std::size_t(n) < sizeof buf) {
    s.assign(buf, std::size_t(n));
  } else {
    // One byte more than the text gives vsnprintf room for its NUL, and the second resize drops
    // it.
    s.resize(std::size_t(n) + 1);
    std::vsnprintf(&s[0], s.size(), format, ap2);
    s.resize(std::size_t(n));
  }
  va_end(ap2);
  return s;
}

static std::string num(double v, const char *f) { return std::isnan(v) ? "NA" : fmt(f, v); }

std::string locus_table(const cross &c, const std::vector<locus_stats> &s) {
  class_set cls = genotype_classes(c);
  std::string o = "record\tgroup\tlocus\tposition\ttyped\tmissing\tmissing_share";
  for (const auto &n : cls.names) o += "\t" + n;
  o += "\terroneous\tratio\tchisq\tdf\tp\n";
  for (std::size_t l = 0; l < s.size(); ++l) {
    const locus_stats &x = s[l];
    const locus &lc = c.loci[l];
    o += fmt("%zu\t", l + 1) + group_label(c, lc.group) + "\t" + lc.name + "\t" + num(lc.position, "%.2f");
    o += fmt("\t%ld\t%ld\t%.4f", x.typed, x.missing, x.missing_share(c.nind));
    // The counts follow cls.codes while the headings follow cls.names, so both lists must be in
    // the same order.
    for (std::uint8_t k : cls.codes) o += fmt("\t%ld", x.count[k]);
    // df is shown as NA whenever p is NaN, since the number would mean nothing without a test
    // result.
    o += fmt("\t%ld\t", x.erroneous) + (x.ratio.empty() ? "NA" : x.ratio) + "\t" + num(x.chisq, "%.4f") + "\t" +
         (std::isnan(x.p) ? std::string("NA") : fmt("%d", x.df)) + "\t" + num(x.p, "%.6g") + "\n";
  }
  return o;
}

std::string individual_table(const cross &c, const std::vector<individual_stats> &s) {
  std::vector<std::size_t> cols;  // the groups with crossover counts
  for (std::size_t g = 0; g < c.groups.size(); ++g)
    if (!c.groups[g].unmapped && c.groups[g].count) cols.push_back(g);
  std::string o = "individual\tid\ttyped\tmissing\tmissing_share\theterozygosity\tcrossovers";
  for (std::size_t g : cols) o += "\txo_" + group_label(c, int(g));
  o += "\n";
  // Where the cross does not count crossovers, the columns stay and hold NA, so the header and the
  // rows keep the same width.
  const bool xo = counts_crossovers(c);
  for (std::size_t j = 0; j < s.size(); ++j) {
    const individual_stats &x = s[j];
    o += fmt("%zu\t", j + 1) + c.id(j) + fmt("\t%ld\t%ld\t%.4f\t", x.typed, x.missing, x.missing_share()) +
         num(x.heterozygosity(), "%.4f") + "\t" + (xo ? fmt("%ld", x.total_crossovers) : std::string("NA"));
    for (std::size_t g : cols) o += "\t" + (xo ? fmt("%ld", x.crossovers[g]) : std::string("NA"));
    o += "\n";
  }
  return o;
}

std::string duplicate_table(const cross &c, const std::vector<std::vector<std::size_t>> &sets) {
  std::string o = "set\trecord\tgroup\tlocus\n";
  // Each member of a set gets its own row, and rows with the same set number belong together.
  for (std::size_t i = 0; i < sets.size(); ++i)
    for (std::size_t l : sets[i])
      o += fmt("%zu\t%zu\t", i + 1, l + 1) + group_label(c, c.loci[l].group) + "\t" + c.loci[l].name + "\n";
  return o;
}

std::string pair_table(const cross &c, const std::vector<individual_pair> &pairs) {
  std::string o = "individual1\tid1\tindividual2\tid2\tboth_typed\tagree\tshare\n";
  for (const auto &p : pairs)
    o += fmt("%zu\t", p.first + 1) + c.id(p.first) + fmt("\t%zu\t", p.second + 1) + c.id(p.second) +
         fmt("\t%ld\t%ld\t%.4f\n", p.both_typed, p.agree, p.share());
  return o;
}

}  // namespace gx
