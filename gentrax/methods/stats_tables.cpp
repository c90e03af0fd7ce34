// The TSV tables of gentrax stats.
#include "gentrax/methods/stats_tables.h"

#include <algorithm>

#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "gentrax/base/io.h"

namespace gx {

// Turns the counts and tests of a cross into tab-separated text, one function per table. Each
// table function writes its header first and then its rows in the same column order, so the two
// must be changed together. The locus table is formatted in parts on several threads and joined in
// file order, either into one string or straight into an output file; the other tables are built
// in one pass. Record and individual numbers are printed from 1, while the indices passed in count
// from 0.
std::string fmt(const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  char buf[512];
  va_list ap2;
  // The first vsnprintf uses up ap, so a second pass over the same arguments needs its own copy,
  // taken before that call.
  va_copy(ap2, ap);
  int n = std::vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  std::string s;
  if (n < 0) {
    va_end(ap2);
    return s;
  }
  // n leaves out the terminating NUL: 511 characters still fit in buf, 512 need the second pass.
  if (std::size_t(n) < sizeof buf) {
    s.assign(buf, std::size_t(n));
  } else {
    // One more for the NUL that vsnprintf writes, cut off again below.
    s.resize(std::size_t(n) + 1);
    std::vsnprintf(&s[0], s.size(), format, ap2);
    s.resize(std::size_t(n));
  }
  va_end(ap2);
  return s;
}

static std::string num(double v, const char *f) { return std::isnan(v) ? "NA" : fmt(f, v); }

// Appends as printf would with "%ld", "%.<digits>f" and "%.6g" (the same digits: both round the
// exact binary value), without a call to the formatter per field; NaN as "NA".
static void put(std::string &o, long v) {
  // A 64-bit long takes at most 20 characters with its sign, so the conversion cannot run out of
  // room and its error code is not looked at.
  char b[24];
  o.append(b, std::to_chars(b, b + sizeof b, v).ptr);
}
static void put_fixed(std::string &o, double v, int digits) {
  if (std::isnan(v)) {
    o += "NA";
    return;
  }
  char b[64];
  auto r = std::to_chars(b, b + sizeof b, v, std::chars_format::fixed, digits);
  // Fixed notation of a huge value can run past 300 digits; to_chars then reports an error and
  // fmt, whose buffer grows, takes over.
  if (r.ec == std::errc())
    o.append(b, r.ptr);
  else
    o += fmt("%.*f", digits, v);
}
static void put_general(std::string &o, double v) {
  if (std::isnan(v)) {
    o += "NA";
    return;
  }
  char b[64];
  // Six significant digits with sign and exponent, as in -1.23457e-308, stay far below 64
  // characters.
  auto r = std::to_chars(b, b + sizeof b, v, std::chars_format::general, 6);
  o.append(b, r.ptr);
}

// The rows of loci [from, to) of the locus table, appended to o.
static void locus_rows(std::string &o, const cross &c, const std::vector<locus_stats> &s, const class_set &cls,
                       std::size_t from, std::size_t to) {
  for (std::size_t l = from; l < to; ++l) {
    const locus_stats &x = s[l];
    const locus &lc = c.loci[l];
    put(o, long(l + 1));
    o += '\t';
    o += group_label(c, lc.group);
    o += '\t';
    o += lc.name;
    o += '\t';
    put_fixed(o, lc.position, 2);
    o += '\t';
    put(o, x.typed);
    o += '\t';
    put(o, x.missing);
    o += '\t';
    put_fixed(o, x.missing_share(c.nind), 4);
    // The codes index count directly, so each must be below 10; their order must be that of
    // cls.names, which the header uses.
    for (std::uint8_t k : cls.codes) {
      o += '\t';
      put(o, x.count[k]);
    }
    o += '\t';
    put(o, x.erroneous);
    o += '\t';
    o += x.ratio.empty() ? "NA" : x.ratio;
    o += '\t';
    put_fixed(o, x.chisq, 4);
    o += '\t';
    // Without a test df still holds a number (0 by default), so p decides whether it is shown.
    if (std::isnan(x.p))
      o += "NA";
    else
      put(o, long(x.df));
    o += '\t';
    put_general(o, x.p);
    o += '\n';
  }
}

namespace {

std::string locus_header(const class_set &cls) {
  std::string o = "record\tgroup\tlocus\tposition\ttyped\tmissing\tmissing_share";
  for (const auto &n : cls.names) o += "\t" + n;
  return o + "\terroneous\tratio\tchisq\tdf\tp\n";
}

// The rows in parts made on the threads, each given to put() in order.
template <class Put>
void locus_parts(const cross &c, const std::vector<locus_stats> &s, const class_set &cls, unsigned threads, Put put) {
  constexpr std::size_t per_part = 16384;  // loci
  // Only one batch of text is held at a time: 4 threads give 4 parts, 65536 loci. A thread count
  // of 0 works as 1.
  const std::size_t nt = std::max(1u, threads), batch = per_part * nt;
  std::vector<std::string> text(nt);
  for (std::size_t first = 0; first < s.size(); first += batch) {
    for_ranges(
        nt, unsigned(nt),
        [&](std::size_t p0, std::size_t p1) {
          for (std::size_t p = p0; p < p1; ++p) {
            // Both ends are clamped to the table: with 20000 loci and 4 threads the parts are 0 to
            // 16384, 16384 to 20000 and two empty ones. Each part writes only its own text[p], so
            // no lock is needed.
            const std::size_t from = std::min(s.size(), first + p * per_part), to = std::min(s.size(), from + per_part);
            text[p].clear();
            locus_rows(text[p], c, s, cls, from, to);
          }
        });
    // Here put is the caller's function, not the field writer above; it runs on the calling
    // thread, in part order.
    for (const std::string &t : text) put(t);
  }
}

}  // namespace

std::string locus_table(const cross &c, const std::vector<locus_stats> &s, unsigned threads) {
  class_set cls = genotype_classes(c);
  std::string o = locus_header(cls);
  // An estimate of the row length that only saves reallocations; longer rows still fit.
  o.reserve(s.size() * (80 + 4 * cls.codes.size()));
  locus_parts(c, s, cls, threads, [&](const std::string &t) { o += t; });
  return o;
}

void write_locus_table(output_file &out, const cross &c, const std::vector<locus_stats> &s, unsigned threads) {
  class_set cls = genotype_classes(c);
  out.write(locus_header(cls));
  locus_parts(c, s, cls, threads, [&](const std::string &t) { out.write(t); });
}

std::string individual_table(const cross &c, const std::vector<individual_stats> &s) {
  std::vector<std::size_t> cols;  // the groups with crossover counts
  for (std::size_t g = 0; g < c.groups.size(); ++g)
    if (!c.groups[g].unmapped && c.groups[g].count) cols.push_back(g);
  std::string o = "individual\tid\ttyped\tmissing\tmissing_share\theterozygosity\tcrossovers";
  for (std::size_t g : cols) o += "\txo_" + group_label(c, int(g));
  o += "\n";
  // Where crossovers are not counted the columns stay, filled with NA, and x.crossovers is not
  // read.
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
  for (std::size_t i = 0; i < sets.size(); ++i)
    for (std::size_t l : sets[i])
      o += fmt("%zu\t%zu\t", i + 1, l + 1) + group_label(c, c.loci[l].group) + "\t" + c.loci[l].name + "\n";
  return o;
}

std::string x_table(const cross &c, const std::vector<std::size_t> &loci, const std::vector<x_locus_stats> &s) {
  std::string o = "record\tgroup\tlocus\tposition\tfemales\tfemale_missing\tAA\tABf\tABr\tBB\tmales\tmale_missing\tAY\tBY"
                  "\tp_female\tp_male\n";
  for (std::size_t k = 0; k < loci.size(); ++k) {
    // s runs parallel to loci, not to c.loci: s[k] holds the counts of locus loci[k].
    const x_locus_stats &x = s[k];
    const locus &lc = c.loci[loci[k]];
    put(o, long(loci[k] + 1));
    o += '\t' + group_label(c, lc.group) + '\t' + lc.name + '\t';
    put_fixed(o, lc.position, 2);
    // Counts 0 to 3 are the females' classes, 4 and 5 the males'; each sex's total and missing
    // points come before its classes, as in the header.
    for (long v : {x.females, x.female_missing, x.count[0], x.count[1], x.count[2], x.count[3], x.males, x.male_missing,
                   x.count[4], x.count[5]}) {
      o += '\t';
      put(o, v);
    }
    o += '\t';
    put_general(o, x.p_female);
    o += '\t';
    put_general(o, x.p_male);
    o += '\n';
  }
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
