// Synthetic marker data for the benchmarks: simulated crosses written in gxdma's, smooth's, R/qtl's and PLINK's formats.
//
//   benchgen --pop F2|BC1|DH|RI<g>|CP --loci N --ind M [--groups G] [--length CM] [--missing P]
//            [--errors P] [--runs P] [--unmapped P] [--shuffle] [--bare] [--seed S] --out PREFIX
//            [--formats LIST]
//
// Linkage groups of CM centimorgans hold the loci at jittered even spacing; every individual
// comes from simulated meioses (Haldane map function). Missing points are drawn independently;
// injected errors change a genotype into another one of its population, a share of them (--runs)
// at 2 or 3 neighbouring loci of one individual, and are listed with the truth in PREFIX.truth.
//
// Formats: dat (gxdma data file), map (gxdma map file), loc (smooth input as gxdma writes it in
// map order, one linkage group only; it equals gxdma's output for the data file written with
// --bare, but for the date line), oneline (input of smooth-one-line), csvr (R/qtl), ped
// (PLINK .ped/.map as PREFIX_plink.*), truth, vcf (PREFIX.vcf: the same genotypes with the two
// parents P1 and P2 first, bases drawn per site and the alleles turned at random, so that the
// REF allele is parent A's at some sites and parent B's at others), log (PREFIX.LOG: the log of a
// mapping run of linkage group 1, whose order Tailcut cuts), tdat (the data file in the transposed
// layout), xdat (the data file in digit codes, with its translation file PREFIX.tr), x2dat (the
// data file in two-letter codes AA AB BB ... and ?? for missing, separated by blanks, with its
// translation file PREFIX.tr2).
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace gen {

// ---------------------------------------------------------------- population types

// One row per population type: its one-letter alphabet (CP uses the segregation tables below).
struct pop_rec {
  const char *name;
  const char *letters;    // genotype letters an individual can carry; empty for CP
  const char *rqtl_type;  // R/qtl cross type, or null when R/qtl has none
};

inline constexpr pop_rec pops[] = {
    {"F2", "ahb", "f2"}, {"BC1", "ah", "bc"}, {"DH", "ab", "dh"}, {"RI", "ahb", "riself"}, {"CP", "", nullptr},
};

// CP: the alleles of the two parents at a locus and the genotypes their offspring can have.
struct seg_rec {
  const char *name;
  char p[2], q[2];              // alleles of parent P and parent Q
  const char *genotypes[4];     // distinct offspring genotypes, letters sorted
  int ngenotypes;
  bool p_phase, q_phase;        // which parents segregate (have a phase digit)
};

inline constexpr seg_rec segs[] = {
    {"abxcd", {'a', 'b'}, {'c', 'd'}, {"ac", "ad", "bc", "bd"}, 4, true, true},
    {"abxac", {'a', 'b'}, {'a', 'c'}, {"aa", "ac", "ab", "bc"}, 4, true, true},
    {"abxab", {'a', 'b'}, {'a', 'b'}, {"aa", "ab", "bb", ""}, 3, true, true},
    {"aaxab", {'a', 'a'}, {'a', 'b'}, {"aa", "ab", "", ""}, 2, false, true},
    {"abxaa", {'a', 'b'}, {'a', 'a'}, {"aa", "ab", "", ""}, 2, true, false},
};

inline constexpr uint8_t missing = 255;

// ---------------------------------------------------------------- settings and data

struct settings {
  std::string pop = "F2";
  int generation = 8;
  long loci = 2000, ind = 100, groups = 1;
  double length = 150, missing = 0.02, errors = 0, runs = 0.3, unmapped = 0;
  bool shuffle = false;
  bool bare = false;  // no comment lines at the top of the data file
  unsigned long seed = 1;
  std::string out, formats = "dat,map,csvr,ped,truth";
};

settings opt;
const pop_rec *pop = nullptr;
std::mt19937_64 rng;

struct locus {
  std::string name;
  int group;        // from 0
  double pos;       // cM
  int seg = 0;      // CP: row of segs
  int phase_p = 0, phase_q = 0;
  bool mapped = true;
};

std::vector<locus> loci;          // in map order
std::vector<uint8_t> geno;        // loci x individuals: a letter index (or CP genotype index), or missing
std::vector<uint8_t> truth_geno;  // the genotype before an injected error
std::vector<uint8_t> error_run;   // 0: no error, else the length of the run it belongs to

double uniform() { return std::uniform_real_distribution<double>(0, 1)(rng); }
long below(long n) { return std::uniform_int_distribution<long>(0, n - 1)(rng); }
uint8_t &at(long l, long i) { return geno[std::size_t(l) * std::size_t(opt.ind) + std::size_t(i)]; }

[[noreturn]] void fail(const std::string &text) {
  std::fprintf(stderr, "benchgen: %s\n", text.c_str());
  std::exit(2);
}

// ---------------------------------------------------------------- the map

void place_loci() {
  loci.resize(std::size_t(opt.loci));
  long l = 0;
  for (long g = 0; g < opt.groups; ++g) {
    long n = opt.loci / opt.groups + (g < opt.loci % opt.groups ? 1 : 0);
    for (long k = 0; k < n; ++k, ++l) {
      locus &m = loci[std::size_t(l)];
      char name[64];
      std::snprintf(name, sizeof name, "c%02ldm%06ld", g + 1, k + 1);
      m.name = name;
      m.group = int(g);
      m.pos = std::round((double(k) + 0.1 + 0.8 * uniform()) * opt.length / double(n) * 1e4) / 1e4;
      m.seg = int(below(long(std::size(segs))));
      m.phase_p = int(below(2));
      m.phase_q = int(below(2));
      m.mapped = uniform() >= opt.unmapped;
    }
  }
}

// Probability of an odd number of crossovers between two loci (Haldane).
double recombination(long l) {
  if (l == 0 || loci[std::size_t(l)].group != loci[std::size_t(l - 1)].group) return 0.5;
  double d = loci[std::size_t(l)].pos - loci[std::size_t(l - 1)].pos;
  return 0.5 * (1 - std::exp(-2 * d / 100));
}

// ---------------------------------------------------------------- meioses

// A gamete of a parent with chromosomes c0 and c1: along the map it switches between them with
// the recombination fraction of each interval.
template <class Allele>
void gamete(const std::vector<Allele> &c0, const std::vector<Allele> &c1, std::vector<Allele> &g,
            const std::vector<double> &r) {
  int from = 0;
  for (std::size_t l = 0; l < c0.size(); ++l) {
    if (uniform() < r[l]) from ^= 1;
    g[l] = from ? c1[l] : c0[l];
  }
}

// Letters of a one-letter population from the two chromosomes (0 = A allele, 1 = B allele).
uint8_t letter_of(uint8_t x, uint8_t y) {
  int b = x + y;  // 0: a, 1: h, 2: b
  const char *letters = pop->letters;
  char c = b == 0 ? 'a' : b == 1 ? 'h' : 'b';
  return uint8_t(std::strchr(letters, c) - letters);
}

void simulate() {
  std::vector<double> r(std::size_t(opt.loci));
  for (long l = 0; l < opt.loci; ++l) r[std::size_t(l)] = recombination(l);
  geno.assign(std::size_t(opt.loci) * std::size_t(opt.ind), 0);
  const std::size_t n = std::size_t(opt.loci);
  std::vector<uint8_t> a(n, 0), b(n, 1), g1(n), g2(n), x(n), y(n);
  std::string name = pop->name;
  for (long i = 0; i < opt.ind; ++i) {
    if (name == "DH") {
      gamete(a, b, g1, r);
      g2 = g1;
    } else if (name == "BC1") {
      gamete(a, b, g1, r);
      g2 = a;
    } else if (name == "F2") {
      gamete(a, b, g1, r);
      gamete(a, b, g2, r);
    } else if (name == "RI") {  // F1, then selfing up to generation g
      x = a;
      y = b;
      for (int s = 1; s < opt.generation; ++s) {
        gamete(x, y, g1, r);
        gamete(x, y, g2, r);
        x = g1;
        y = g2;
      }
      g1 = x;
      g2 = y;
    } else {  // CP: one gamete of each parent; chromosome 0 or 1 of P and of Q
      gamete(a, b, g1, r);
      gamete(a, b, g2, r);
    }
    for (std::size_t l = 0; l < n; ++l) {
      if (name != "CP") {
        at(long(l), i) = letter_of(g1[l], g2[l]);
        continue;
      }
      const locus &m = loci[l];
      const seg_rec &s = segs[m.seg];
      char pa = s.p[g1[l] ^ m.phase_p], qa = s.q[g2[l] ^ m.phase_q];
      char text[3] = {std::min(pa, qa), std::max(pa, qa), 0};
      int k = 0;
      while (std::strcmp(s.genotypes[k], text) != 0) ++k;
      at(long(l), i) = uint8_t(k);
    }
  }
}

int alphabet_size(long l) {
  return pop->letters[0] ? int(std::strlen(pop->letters)) : segs[loci[std::size_t(l)].seg].ngenotypes;
}

void make_missing() {
  for (uint8_t &g : geno)
    if (uniform() < opt.missing) g = missing;
}

// Errors: a share in runs of 2 or 3 neighbouring loci of one individual, within one group.
void inject_errors() {
  truth_geno = geno;
  error_run.assign(geno.size(), 0);
  long present = long(std::count_if(geno.begin(), geno.end(), [](uint8_t g) { return g != missing; }));
  long wanted = std::lround(opt.errors * double(present)), done = 0;
  for (long tries = 0; done < wanted && tries < 100 * wanted + 1000; ++tries) {
    long i = below(opt.ind), l = below(opt.loci);
    int len = uniform() < opt.runs ? int(2 + below(2)) : 1;
    if (l + len > opt.loci || loci[std::size_t(l)].group != loci[std::size_t(l + len - 1)].group) continue;
    bool free = true;
    for (int k = -1; k <= len; ++k) {  // runs stay apart from other errors of the individual
      long m = l + k;
      if (m < 0 || m >= opt.loci) continue;
      std::size_t p = std::size_t(m) * std::size_t(opt.ind) + std::size_t(i);
      if (error_run[p] || (k >= 0 && k < len && geno[p] == missing)) free = false;
    }
    if (!free) continue;
    for (int k = 0; k < len; ++k) {
      uint8_t &g = at(l + k, i);
      int n = alphabet_size(l + k);
      g = uint8_t((g + 1 + below(n - 1)) % n);
      error_run[std::size_t(l + k) * std::size_t(opt.ind) + std::size_t(i)] = uint8_t(len);
      ++done;
    }
  }
}

// ---------------------------------------------------------------- written forms

std::string text_of(long l, uint8_t g) {
  if (pop->letters[0]) return std::string(1, g == missing ? '-' : pop->letters[g]);
  return g == missing ? "--" : segs[loci[std::size_t(l)].seg].genotypes[g];
}

std::FILE *create(const std::string &name) {
  std::FILE *f = std::fopen(name.c_str(), "w");
  if (!f) fail("cannot create " + name);
  std::setvbuf(f, nullptr, _IOFBF, 1 << 20);
  return f;
}

void finish(std::FILE *f, const std::string &name) {
  if (std::ferror(f) || std::fclose(f) != 0) fail("error writing " + name);
}

std::string popt_text() {
  return std::string(pop->name) + (std::string(pop->name) == "RI" ? std::to_string(opt.generation) : "");
}

std::string short_name() {
  std::string s = opt.out.substr(opt.out.rfind('/') + 1);
  return s.substr(0, 20);
}

std::string phase_text(const locus &m) {
  const seg_rec &s = segs[m.seg];
  std::string t;
  t += s.p_phase ? char('0' + m.phase_p) : '-';
  t += s.q_phase ? char('0' + m.phase_q) : '-';
  return t;
}

// The data file as a user keeps it: comment lines, the header, one line per locus.
void write_dat() {
  std::string name = opt.out + ".dat";
  std::FILE *f = create(name);
  if (!opt.bare) {
    std::fprintf(f, "; synthetic %s population: %ld loci on %ld linkage groups, %ld individuals, seed %lu\n",
                 popt_text().c_str(), opt.loci, opt.groups, opt.ind, opt.seed);
    std::fprintf(f, "; %.1f%% missing, %.1f%% injected errors\n\n", 100 * opt.missing, 100 * opt.errors);
  }
  std::fprintf(f, "name = %s\npopt = %s\nnind = %ld\nnloc = %ld\n\n", short_name().c_str(), popt_text().c_str(),
               opt.ind, opt.loci);
  std::vector<long> order(std::size_t(opt.loci));
  for (long l = 0; l < opt.loci; ++l) order[std::size_t(l)] = l;
  if (opt.shuffle) std::shuffle(order.begin(), order.end(), rng);
  std::string line;
  bool cp = !pop->letters[0];
  for (long l : order) {
    const locus &m = loci[std::size_t(l)];
    line = m.name;
    line.append(line.size() < 12 ? 12 - line.size() : 1, ' ');
    if (cp) line += std::string("<") + segs[m.seg].name + "> {" + phase_text(m) + "} ";
    for (long i = 0; i < opt.ind; ++i) {
      if (cp && i > 0) line += ' ';
      line += text_of(l, at(l, i));
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), f);
  }
  finish(f, name);
}

// The same data in the transposed layout: a row of locus names, then one row per individual
// (one-letter genotypes side by side, two-letter ones separated by blanks); non-CP only.
void write_tdat() {
  if (!pop->letters[0]) fail("tdat is written for one-letter genotypes only");
  std::string name = opt.out + ".tdat";
  std::FILE *f = create(name);
  std::fprintf(f, "name = %s\npopt = %s\nnind = %ld\nnloc = %ld\ntranspose\n\n", short_name().c_str(),
               popt_text().c_str(), opt.ind, opt.loci);
  std::string line;
  for (long l = 0; l < opt.loci; ++l) line += (l ? " " : "") + loci[std::size_t(l)].name;
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), f);
  for (long i = 0; i < opt.ind; ++i) {
    line.clear();
    for (long l = 0; l < opt.loci; ++l) line += text_of(l, at(l, i));
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), f);
  }
  finish(f, name);
}

// The same data in codes of the user's own, `codes[g]` for genotype letter g and `missing_code`
// for missing, a blank between codes where `blanks`, with the translation file PREFIX.TR_EXT they
// name; non-CP only.
void write_translated(const char *ext, const char *tr_ext, const char *const *codes, const char *missing_code,
                      bool blanks) {
  if (!pop->letters[0]) fail(std::string(ext) + " is written for one-letter genotypes only");
  std::string base = opt.out.substr(opt.out.rfind('/') + 1);
  std::string name = opt.out + "." + ext, tr = opt.out + "." + tr_ext;
  std::FILE *t = create(tr);
  for (std::size_t k = 0; pop->letters[k]; ++k) std::fprintf(t, "%s -> %c\n", codes[k], pop->letters[k]);
  std::fprintf(t, "%s -> -\n", missing_code);
  finish(t, tr);
  std::FILE *f = create(name);
  std::fprintf(f, "name = %s\npopt = %s\nnind = %ld\nnloc = %ld\ntranslate = %s.%s\n\n", short_name().c_str(),
               popt_text().c_str(), opt.ind, opt.loci, base.c_str(), tr_ext);
  std::string line;
  for (long l = 0; l < opt.loci; ++l) {
    const locus &m = loci[std::size_t(l)];
    line = m.name;
    line.append(line.size() < 12 ? 12 - line.size() : 1, ' ');
    for (long i = 0; i < opt.ind; ++i) {
      uint8_t g = at(l, i);
      if (blanks && i > 0) line += ' ';
      line += g == missing ? missing_code : codes[g];
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), f);
  }
  finish(f, name);
}

// The digits 1, 2, 3 ... for the genotype letters and 0 for missing.
void write_xdat() {
  static const char *const digits[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9"};
  write_translated("xdat", "tr", digits, "0", false);
}

// Two-letter codes a blank apart: AA, AB, BB, AC, BD and CC for the genotype letters in turn and
// ?? for missing.
void write_x2dat() {
  static const char *const codes[] = {"AA", "AB", "BB", "AC", "BD", "CC"};
  write_translated("x2dat", "tr2", codes, "??", true);
}

void write_map() {
  std::string name = opt.out + ".map";
  std::FILE *f = create(name);
  std::fprintf(f, "; map of %s: %ld linkage groups\n", short_name().c_str(), opt.groups);
  int group = -1;
  for (const locus &m : loci) {
    if (m.group != group) {
      group = m.group;
      std::fprintf(f, "\ngroup chr%02d\n", group + 1);
    }
    if (m.mapped) std::fprintf(f, "%-12s %.4f\n", m.name.c_str(), m.pos);
  }
  finish(f, name);
}

// smooth's input: the file gxdma writes for one linkage group in map order.
void write_loc() {
  if (opt.groups != 1 || opt.unmapped > 0 || !pop->letters[0]) fail("loc needs one group, no unmapped loci, no CP");
  std::string name = opt.out + ".LOC";
  std::FILE *f = create(name);
  std::string base = opt.out.substr(opt.out.rfind('/') + 1);
  std::fprintf(f, "; Mon, 21 Dec 2026, 03:17\n\n; original file:          %s.dat\n; map file for sorting:   %s.map\n",
               base.c_str(), base.c_str());
  std::fprintf(f, "; no individuals removed\n\n\nname = %s\npopt = %s\nnloc = %ld\nnind = %ld\n\n", short_name().c_str(),
               popt_text().c_str(), opt.loci, opt.ind);
  std::fprintf(f, "; linkage group  1 (chr01):\n");
  std::string line;
  for (long l = 0; l < opt.loci; ++l) {
    line = loci[std::size_t(l)].name;
    if (line.size() < 20) line.append(20 - line.size(), ' ');
    for (long i = 0; i < opt.ind; ++i) {
      line += i % 50 == 0 ? "\n  " : i % 5 == 0 ? " " : "";
      line += text_of(l, at(l, i));
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), f);
  }
  finish(f, name);
}

// smooth-one-line's input: five header lines, then per locus a 14-column name and the codes A, H, U.
void write_oneline() {
  if (std::string(pop->name) != "DH") fail("oneline is written for DH only");
  std::string name = opt.out + "_1l.LOC";
  std::FILE *f = create(name);
  std::fprintf(f, "name = %s\npopt = DH\nnloc = %ld\nnind = %ld\n; linkage group  1 (chr01):\n",
               short_name().substr(0, 7).c_str(), opt.loci, opt.ind);
  std::string line;
  for (long l = 0; l < opt.loci; ++l) {
    line = loci[std::size_t(l)].name;
    line.resize(14, ' ');
    for (long i = 0; i < opt.ind; ++i) {
      uint8_t g = at(l, i);
      line += g == missing ? 'U' : pop->letters[g] == 'a' ? 'A' : 'H';
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), f);
  }
  finish(f, name);
}

// R/qtl's transposed csv: an id row, then per marker its name, chromosome, position and genotypes.
void write_csvr() {
  if (!pop->rqtl_type) {
    std::fprintf(stderr, "benchgen: R/qtl has no %s cross; no .csvr written\n", pop->name);
    return;
  }
  std::string name = opt.out + ".csvr";
  std::FILE *f = create(name);
  std::string line = "id,,";
  for (long i = 0; i < opt.ind; ++i) line += "," + std::to_string(i + 1);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), f);
  for (long l = 0; l < opt.loci; ++l) {
    const locus &m = loci[std::size_t(l)];
    char head[64];
    std::snprintf(head, sizeof head, "%s,%d,%.4f", m.name.c_str(), m.group + 1, m.pos);
    line = head;
    for (long i = 0; i < opt.ind; ++i) {
      uint8_t g = at(l, i);
      line += ',';
      line += g == missing ? '-' : char(pop->letters[g] - 'a' + 'A');
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), f);
  }
  finish(f, name);
}

// PLINK: one row per individual with two alleles per marker; a = A A, h = A B, b = B B.
void write_ped() {
  std::string name = opt.out + "_plink.ped";
  std::FILE *f = create(name);
  std::string line;
  bool cp = !pop->letters[0];
  for (long i = 0; i < opt.ind; ++i) {
    line = "ind" + std::to_string(i + 1) + " ind" + std::to_string(i + 1) + " 0 0 0 -9";
    for (long l = 0; l < opt.loci; ++l) {
      uint8_t g = at(l, i);
      if (g == missing) {
        line += " 0 0";
      } else if (cp) {
        const char *t = segs[loci[std::size_t(l)].seg].genotypes[g];
        line += ' ';
        line += t[0];
        line += ' ';
        line += t[1];
      } else {
        char c = pop->letters[g];
        line += c == 'a' ? " A A" : c == 'h' ? " A B" : " B B";
      }
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), f);
  }
  finish(f, name);
  name = opt.out + "_plink.map";
  f = create(name);
  for (long l = 0; l < opt.loci; ++l) {
    const locus &m = loci[std::size_t(l)];
    std::fprintf(f, "%d %s %.4f %ld\n", m.group + 1, m.name.c_str(), m.pos, std::lround(m.pos * 1e4) + 1);
  }
  finish(f, name);
}

void write_truth() {
  std::string name = opt.out + ".truth";
  std::FILE *f = create(name);
  std::fprintf(f, "; injected errors: locus, individual (from 1), true genotype, written genotype, run length\n");
  for (long l = 0; l < opt.loci; ++l)
    for (long i = 0; i < opt.ind; ++i) {
      std::size_t p = std::size_t(l) * std::size_t(opt.ind) + std::size_t(i);
      if (!error_run[p]) continue;
      std::fprintf(f, "%s %ld %s %s %d\n", loci[std::size_t(l)].name.c_str(), i + 1,
                   text_of(l, truth_geno[p]).c_str(), text_of(l, geno[p]).c_str(), error_run[p]);
    }
  finish(f, name);
}

// The same genotypes as a VCF: parents P1 (A) and P2 (B), then ind1 ... indN. Each site draws
// its bases and turns its alleles with a generator of its own, so the other formats stay as they are.
void write_vcf() {
  std::string name = opt.out + ".vcf";
  std::FILE *f = create(name);
  std::mt19937_64 turn(opt.seed * 2654435761u + 17);
  std::fprintf(f, "##fileformat=VCFv4.2\n##source=benchgen %s\n", popt_text().c_str());
  for (long g = 0; g < opt.groups; ++g) std::fprintf(f, "##contig=<ID=chr%02ld>\n", g + 1);
  std::fprintf(f, "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n");
  std::fprintf(f, "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tP1\tP2");
  for (long i = 0; i < opt.ind; ++i) std::fprintf(f, "\tind%ld", i + 1);
  std::fputc('\n', f);
  const bool cp = !pop->letters[0];
  std::string line;
  for (long l = 0; l < opt.loci; ++l) {
    const locus &m = loci[std::size_t(l)];
    char bases[5] = "ACGT";
    std::shuffle(bases, bases + 4, turn);
    int index[4] = {0, 1, 2, 3};  // the allele index of the letters a, b, c, d
    std::string p1, p2;
    int nallele = 2;
    auto gt = [&](char x, char y) {
      int i = index[x - 'a'], j = index[y - 'a'];
      return std::to_string(std::min(i, j)) + "/" + std::to_string(std::max(i, j));
    };
    if (!cp) {
      if (turn() & 1) std::swap(index[0], index[1]);
      p1 = gt('a', 'a');
      p2 = gt('b', 'b');
    } else {
      const seg_rec &sg = segs[m.seg];
      nallele = std::strcmp(sg.name, "abxcd") == 0 ? 4 : std::strcmp(sg.name, "abxac") == 0 ? 3 : 2;
      std::shuffle(index, index + nallele, turn);
      p1 = gt(sg.p[0], sg.p[1]);
      p2 = gt(sg.q[0], sg.q[1]);
    }
    line = "chr" + std::string(m.group < 9 ? "0" : "") + std::to_string(m.group + 1) + "\t" +
           std::to_string(std::lround(m.pos * 1e4) + 1) + "\t" + m.name + "\t" + bases[0] + "\t";
    for (int k = 1; k < nallele; ++k) (line += k > 1 ? "," : "") += bases[k];
    line += "\t.\t.\t.\tGT\t" + p1 + "\t" + p2;
    for (long i = 0; i < opt.ind; ++i) {
      uint8_t g = at(l, i);
      line += '\t';
      if (g == missing) {
        line += "./.";
      } else if (cp) {
        const char *t = segs[m.seg].genotypes[g];
        line += gt(t[0], t[1]);
      } else {
        char c = pop->letters[g];
        line += c == 'a' ? gt('a', 'a') : c == 'h' ? gt('a', 'b') : gt('b', 'b');
      }
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), f);
  }
  finish(f, name);
}

// The log a mapping run of linkage group 1 leaves: CR LF lines, the order under "Category +  ",
// the loci the run could not place under "Category -  ".
void write_log() {
  std::string name = opt.out + ".LOG";
  std::FILE *f = create(name);
  long n = 0;
  for (const locus &m : loci) n += m.group == 0;
  std::fprintf(f, "Mapping run of linkage group chr01 of %s\r\nloci: %ld, individuals: %ld\r\n\r\n",
               short_name().c_str(), n, opt.ind);
  std::fprintf(f, "Category +  \r\n  no  locus          position\r\n");
  long rank = 0;
  for (const locus &m : loci)
    if (m.group == 0 && m.mapped) {
      ++rank;
      std::fprintf(f, "%s%ld  %-14s %8.1f\r\n", rank == 1 ? " " : "  ", rank, m.name.c_str(), m.pos);
    }
  std::fprintf(f, "\r\nCategory -  \r\n");
  for (const locus &m : loci)
    if (m.group == 0 && !m.mapped) std::fprintf(f, "      %s\r\n", m.name.c_str());
  std::fprintf(f, "\r\n");
  finish(f, name);
}

// ---------------------------------------------------------------- command line

struct format_rec {
  const char *name;
  void (*write)();
};

inline constexpr format_rec formats[] = {
    {"dat", write_dat},   {"map", write_map},   {"loc", write_loc},     {"oneline", write_oneline},
    {"csvr", write_csvr}, {"ped", write_ped},   {"truth", write_truth}, {"vcf", write_vcf},
    {"log", write_log},   {"tdat", write_tdat}, {"xdat", write_xdat}, {"x2dat", write_x2dat},
};

inline constexpr char usage[] =
    "usage: benchgen --pop F2|BC1|DH|RI<g>|CP --loci N --ind M [--groups G] [--length CM]\n"
    "                [--missing P] [--errors P] [--runs P] [--unmapped P] [--shuffle] [--bare]\n"
    "                [--seed S] --out PREFIX\n"
    "                [--formats dat,map,loc,oneline,csvr,ped,truth,vcf,log,tdat,xdat,x2dat]\n";

void parse(int argc, char **argv) {
  if (argc == 1 || (argc == 2 && std::string(argv[1]) == "--help")) {
    std::fputs(usage, stdout);
    std::exit(0);
  }
  for (int k = 1; k < argc; ++k) {
    std::string a = argv[k];
    auto value = [&]() -> std::string {
      if (k + 1 >= argc) fail("missing value after " + a);
      return argv[++k];
    };
    if (a == "--pop") opt.pop = value();
    else if (a == "--loci") opt.loci = std::atol(value().c_str());
    else if (a == "--ind") opt.ind = std::atol(value().c_str());
    else if (a == "--groups") opt.groups = std::atol(value().c_str());
    else if (a == "--length") opt.length = std::atof(value().c_str());
    else if (a == "--missing") opt.missing = std::atof(value().c_str());
    else if (a == "--errors") opt.errors = std::atof(value().c_str());
    else if (a == "--runs") opt.runs = std::atof(value().c_str());
    else if (a == "--unmapped") opt.unmapped = std::atof(value().c_str());
    else if (a == "--shuffle") opt.shuffle = true;
    else if (a == "--bare") opt.bare = true;
    else if (a == "--seed") opt.seed = std::strtoul(value().c_str(), nullptr, 10);
    else if (a == "--out") opt.out = value();
    else if (a == "--formats") opt.formats = value();
    else fail("unknown argument " + a);
  }
  if (opt.out.empty()) fail("--out PREFIX is required");
  if (opt.loci < 1 || opt.ind < 1 || opt.groups < 1 || opt.groups > opt.loci) fail("bad sizes");
  std::string p = opt.pop;
  for (char &c : p) c = char(std::toupper((unsigned char)c));
  if (p.rfind("RI", 0) == 0 && p.size() > 2) {
    opt.generation = std::atoi(p.c_str() + 2);
    p = "RI";
  }
  for (const pop_rec &r : pops)
    if (p == r.name) pop = &r;
  if (!pop) fail("unknown population type " + opt.pop);
  if (p == "RI" && opt.generation < 2) fail("RI needs a generation of 2 or more");
}

}  // namespace gen

int main(int argc, char **argv) {
  using namespace gen;
  parse(argc, argv);
  rng.seed(opt.seed);
  place_loci();
  simulate();
  make_missing();
  inject_errors();
  std::string list = "," + opt.formats + ",";
  for (const format_rec &f : formats)
    if (list.find(std::string(",") + f.name + ",") != std::string::npos) f.write();
  return 0;
}
