// gentrax import: a VCF/BCF file (coded from its two parents) or an R/qtl csv/csvr table into a
// locus genotype file, its map and its name table.
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <map>

#include "gentrax/cli.h"
#include "gentrax/commands.h"
#include "gentrax/base/error.h"
#include "gentrax/formats/importer.h"
#include "gentrax/formats/importstore.h"
#include "gentrax/base/io.h"
#include "gentrax/formats/locfile.h"
#include "gentrax/formats/rqtlfile.h"
#include "gentrax/formats/sitecode.h"
#include "gentrax/base/text.h"
#include "gentrax/formats/vcfio.h"
#include "gentrax/formats/vcfregion.h"
#include "gentrax/formats/xchrom.h"

namespace gx {

namespace {

// "x/cross.vcf.gz" -> "x/cross"
std::string strip_extension(const std::string &path, std::initializer_list<const char *> ends) {
  // The path must be longer than the ending, so a file named just ".vcf" keeps its name instead of
  // giving an empty prefix.
  for (const char *e : ends) {
    std::string end = e;
    if (path.size() > end.size() && path.compare(path.size() - end.size(), end.size(), end) == 0)
      return path.substr(0, path.size() - end.size());
  }
  // A path with none of the endings comes back whole: "calls.txt" leads to "calls.txt.dat", and
  // "-" stays "-", which the callers test for to demand -o.
  return path;
}

// The name instruction: the base of the output, at most 20 characters without blanks.
std::string population_name(const std::string &given, const std::string &out) {
  // Blanks, tabs, semicolons and equals signs become underscores before the cut, so "my cross;1"
  // gives "my_cross_1". The cut counts bytes, not characters of a multibyte encoding.
  std::string n = given.empty() ? base_name(out) : given;
  for (char &ch : n)
    if (ch == ' ' || ch == '\t' || ch == ';' || ch == '=') ch = '_';
  return n.substr(0, 20);
}

// The endings are appended to the whole prefix and replace nothing: "run.1" gives "run.1.dat",
// "run.1.map" and "run.1.names.tsv".
struct outputs {
  std::string dat, map, names;
  explicit outputs(const std::string &prefix)
      : dat(prefix + ".dat"), map(prefix + ".map"), names(prefix + ".names.tsv") {}
};

// Writes the IDs into the header lines and records where they stand as a half-open range. With 3
// lines already in c.top and 2 IDs, id_begin is 3, id_end is 5 and the empty line lands at 5.
// Lines put in front of them later would make these indices wrong, so the callers push their other
// header lines first.
void add_id_lines(cross &c, const std::vector<std::string> &ids) {
  c.ids = ids;
  c.id_begin = c.top.size();
  for (std::size_t j = 0; j < ids.size(); ++j) c.top.push_back(id_line(j + 1, ids[j]));
  c.id_end = c.top.size();
  c.id_anchor = c.id_begin;
  c.ids_read = c.ids;
  c.top.emplace_back();
}

// The sexes for the X chromosome, after the IDs, with a line on how X is coded.
void add_sex_lines(cross &c, const std::vector<std::uint8_t> &sexes) {
  c.top.pop_back();  // the empty line after the IDs comes after the sexes
  // The range takes in the coding line as well as one line per individual. After 3 header lines
  // and 2 IDs, sex_begin is 5 and sex_end is 8. The pop above removes whatever line is last, so
  // this must directly follow add_id_lines.
  c.sex_begin = c.top.size();
  c.top.push_back(x_coding_line(c.type));
  for (std::size_t j = 0; j < sexes.size(); ++j) c.top.push_back(sex_line(j + 1, sexes[j], c.type == pop::F2));
  c.sex_end = c.top.size();
  c.sexes = c.sexes_read = sexes;
  c.top.emplace_back();
}

// ---------------------------------------------------------------- VCF

struct vcf_options {
  // The defaults switch the filters off: a minimum of 0 is not applied, and a max_missing of 1
  // lets every share of missing calls pass.
  std::string input, out, pop_text, parents, f1, name;
  std::string regions, regions_file, targets, targets_file, samples, samples_file;
  int min_gq = 0, min_dp = 0;
  double max_missing = 1;
  unsigned threads = 1;
  bool quiet = false;
};

// The code of every call at one site, by its two alleles (missing and none included), made once
// a site; calls naming alleles past the table go to code_call.
struct call_table {
  // A flag kept in the top bit of the table's entries, beside the genotype codes. A genotype code
  // must therefore leave that bit clear, or code_calls would take it for a misfit.
  static constexpr std::uint8_t misfit = 0x80;
  static constexpr int most = 14;  // alleles a table holds; -2 and -1 besides
  pop type = pop::F2;
  const site_coding *site = nullptr;
  int k = 0;
  // Filled as a k by k square, not at the full width: a call stands at (a1 + 2) * k + a2 + 2. With
  // 2 alleles k is 4, so the call {0, 1} is entry 2 * 4 + 3 = 11 of the 16 in use.
  std::uint8_t code_of[(most + 2) * (most + 2)];
  // Must run for each site before code() is used. It keeps a pointer to s and not a copy, because
  // direct() may need it again for alleles beyond the table, so s has to outlive the calls coded
  // with it.
  void make(pop p, const site_coding &s, std::size_t nallele) {
    type = p, site = &s;
    k = int(std::min<std::size_t>(nallele, most)) + 2;
    for (int a1 = -2; a1 < k - 2; ++a1)
      for (int a2 = -2; a2 < k - 2; ++a2) code_of[(a1 + 2) * k + a2 + 2] = direct({a1, a2});
  }
  std::uint8_t direct(call a) const {
    bool bad;
    std::uint8_t g = code_call(type, *site, a, bad);
    return bad ? misfit : g;
  }
  std::uint8_t code(call a) const {
    // The offset of 2 brings the negative allele values to index 0 and up; values below -2 would
    // fall outside the table. With 14 alleles or more k is 16, so allele 13 is looked up and
    // allele 14 goes to direct().
    if (a.a1 + 2 < k && a.a2 + 2 < k) return code_of[(a.a1 + 2) * k + a.a2 + 2];
    return direct(a);
  }
};

// A site as the threads coded it: why it was skipped, or what the store takes.
struct coded_site {
  bool outside = false;  // not among the targets: as if the file did not hold it
  // When outside is set or skip is not none, the fields that describe a locus may still hold those
  // of an earlier site, since the objects are reused. Readers must test these two first.
  skip_reason skip = skip_reason::none;
  // The line is counted within the piece; take_sites adds the piece's first line to get the place
  // in the file.
  long line = 0, low_gq = 0, low_dp = 0, misfit = 0;
  std::string seg, chrom, id, pos, rest;
  // Computed on the coding thread, so that take_sites can hand it to the store ready made.
  std::uint64_t hash = 0;  // of id
  double position = 0;
};

struct vcf_counts {
  // Counts the sites skipped as well as those coded, but not the ones outside the targets.
  long sites = 0;
  std::map<skip_reason, long> skipped;
  long low_gq = 0, low_dp = 0, misfit = 0, duplicates = 0;
};

// Ends the import when the name is unknown, so callers can use the index unchecked. The text in
// what says which option the name came from.
std::size_t sample_index(const vcf_reader &in, const std::string &name, const char *what) {
  const auto &s = in.samples();
  auto it = std::find(s.begin(), s.end(), name);
  if (it == s.end())
    fail(in.name(), 0, std::string(what) + " \"" + name + "\" is not among the " + std::to_string(s.size()) +
                           " samples of the file");
  return std::size_t(it - s.begin());
}

// The call of sample j with the quality filters applied; the calls a filter makes missing counted.
inline call filtered_call(const vcf_record &r, std::size_t j, const vcf_options &o, long &low_gq, long &low_dp) {
  // The alleles lie two to a sample, so sample 3 has entries 6 and 7.
  call c{r.allele[2 * j], r.allele[2 * j + 1]};
  // A call with no first allele is returned as it stands and not counted, so the counts cover only
  // calls that the filters themselves turned missing.
  if (c.a1 < 0 || (o.min_gq <= 0 && o.min_dp <= 0)) return c;
  // A call is judged only on a value it has: with a minimum of 20, GQ 19 is made missing, while GQ
  // 20 or no GQ at all passes. One that fails here is not tested for depth, so it is counted once.
  if (o.min_gq > 0 && !r.gq.empty() && r.gq[j] != value_absent && r.gq[j] < o.min_gq) {
    ++low_gq;
    return {allele_missing, allele_missing};
  }
  if (o.min_dp > 0 && !r.dp.empty() && r.dp[j] != value_absent && r.dp[j] < o.min_dp) {
    ++low_dp;
    return {allele_missing, allele_missing};
  }
  return c;
}

std::string alleles_text(const vcf_record &r, const site_coding &s) {
  std::string t;
  // Lists the alleles in the order of the letters given to them; the first negative entry ends the
  // list.
  for (int k = 0; k < 4 && s.letter_allele[k] >= 0; ++k) {
    if (k) t.push_back(',');
    t += r.allele_text(s.letter_allele[k]);
  }
  return t;
}

std::string join_alt(const vcf_record &r) {
  if (r.alt.empty()) return ".";
  std::string t;
  for (std::size_t k = 0; k < r.alt.size(); ++k) t += (k ? "," : "") + r.alt[k];
  return t;
}

std::string skip_summary(const vcf_counts &n) {
  std::string t;
  // Walks skip_table and not the map, so the reasons appear in the table's order, and a reason
  // with no sites is left out.
  for (const auto &rec : skip_table) {
    auto it = n.skipped.find(rec.reason);
    if (it == n.skipped.end() || it->second == 0) continue;
    t += (t.empty() ? "" : ", ") + std::to_string(it->second) + " " + rec.text;
  }
  return t;
}

long total_skipped(const vcf_counts &n) {
  long s = 0;
  for (const auto &kv : n.skipped) s += kv.second;
  return s;
}

long count(const vcf_counts &n, skip_reason r) {
  auto it = n.skipped.find(r);
  return it == n.skipped.end() ? 0 : it->second;
}

// The population type must fit the parents: sites with a heterozygous parent (inbred-based types)
// or with two parents homozygous for different alleles (CP) may not outnumber the loci coded.
void check_fit(const vcf_options &o, const cross &c, const vcf_counts &n, std::size_t loci) {
  // Runs after the whole scan but before an output file is opened, so a wrong --pop leaves no
  // files behind.
  if (n.sites == 0) fail(o.input, 0, "holds no site");
  const bool cp = c.type == pop::CP;
  long wrong = count(n, cp ? skip_reason::uninformative : skip_reason::parent_heterozygous);
  // With 100 loci, 100 sites of the wrong kind still pass and 101 do not. No locus at all is
  // always an error, even when no site was of the wrong kind; the message then gives the reasons
  // for skipping without suggesting another type.
  if (loci > 0 && wrong <= long(loci)) return;
  std::string what = "the parents " + o.parents + " do not fit a population of type " + pop_text(c.type, c.generation) +
                     ": of " + std::to_string(n.sites) + " sites " + std::to_string(loci) + " give a locus (skipped: " +
                     skip_summary(n) + ")";
  if (wrong > long(loci))
    what += cp ? "; parents homozygous for different alleles make an inbred-based cross such as --pop F2"
               : "; heterozygous parents make a full-sib family: --pop CP";
  fail(o.input, 0, what);
}

// The individuals: every sample but the parents and the F1, or those --samples names (or all
// but those).
std::vector<std::size_t> offspring_of(const vcf_reader &in, const vcf_options &o, std::size_t p1, std::size_t p2) {
  std::vector<bool> excluded(in.samples().size(), false);
  // Set before the sample list is applied, and nothing below clears an entry, so naming a parent
  // or the F1 in --samples does not make it an individual.
  excluded[p1] = excluded[p2] = true;
  if (!o.f1.empty()) excluded[sample_index(in, o.f1, "the F1 sample")] = true;
  if (!o.samples.empty() || !o.samples_file.empty()) {
    // The "^" of a file argument is taken off here and passed on as a flag, whereas the text of
    // --samples goes to parse_samples whole.
    const bool not_file = !o.samples_file.empty() && o.samples_file[0] == '^';
    sample_list chosen = !o.samples.empty() ? parse_samples(o.samples)
                                            : read_samples(o.samples_file.substr(not_file ? 1 : 0), not_file);
    std::vector<bool> named(in.samples().size(), false);
    // A name the file does not hold is an error even in a list of samples to leave out.
    for (const std::string &name : chosen.names) named[sample_index(in, name, "sample")] = true;
    for (std::size_t j = 0; j < named.size(); ++j)
      if (named[j] == chosen.exclude) excluded[j] = true;
  }
  std::vector<std::size_t> offspring;
  // The individuals follow the order of the file, whatever the order of the list. The IDs and the
  // genotype columns both rely on this one order.
  for (std::size_t j = 0; j < excluded.size(); ++j)
    if (!excluded[j]) offspring.push_back(j);
  if (offspring.empty()) fail(in.name(), 0, "no sample besides the parents");
  return offspring;
}

// --targets or --targets-file ("^FILE": all but those); none when neither is given.
region_list targets_of(const vcf_options &o) {
  if (!o.targets.empty()) return parse_regions(o.targets, true);
  if (o.targets_file.empty()) return region_list();
  const bool not_file = o.targets_file[0] == '^';
  return read_regions(o.targets_file.substr(not_file ? 1 : 0), not_file);
}

// The coding of the records on the threads that read them: each piece of a batch (numbered t)
// keeps its coded sites and their genotypes until they are taken.
struct site_coder {
  // The options and the offspring are held by reference and must outlive the coder. All that
  // changes during the scan is indexed by the piece t, so threads working on different pieces do
  // not write to the same element.
  const vcf_options &o;
  pop type;
  std::size_t p1, p2;
  const std::vector<std::size_t> &offspring;
  // Declared ahead of targeted on purpose: members are initialised in the order of declaration,
  // and targeted is worked out from this list. An empty list that excludes still counts as
  // targeted.
  region_list targets;
  bool targeted, filters;
  std::uint8_t miss;
  std::vector<std::vector<coded_site>> sites;  // per piece, its sites (reused from batch to batch)
  std::vector<std::size_t> used;
  std::vector<std::vector<std::uint8_t>> rows;  // per piece, the genotypes of its coded sites
  std::vector<call_table> tables;

  site_coder(const vcf_options &opt, pop p, std::size_t a, std::size_t b, const std::vector<std::size_t> &off,
             unsigned pieces)
      : o(opt), type(p), p1(a), p2(b), offspring(off), targets(targets_of(opt)),
        targeted(!targets.empty() || targets.exclude), filters(opt.min_gq > 0 || opt.min_dp > 0),
        miss(missing_code(p == pop::CP)), sites(pieces), used(pieces, 0), rows(pieces), tables(pieces) {}

  void code(unsigned t, const vcf_record &r) {
    // The vector grows only when a batch needs more sites than earlier ones did. Otherwise an old
    // entry is overwritten, which saves allocating its strings anew.
    if (used[t] == sites[t].size()) sites[t].emplace_back();
    coded_site &cs = sites[t][used[t]++];
    cs.line = r.line;
    cs.outside = targeted && !targets.selects(r.chrom, r.pos);
    if (cs.outside) return;
    long ignored = 0;  // the counts of the summary are those of the individuals
    // The parents pass through the same quality filters as the individuals, so a parent's call
    // below --min-gq or --min-dp reaches code_site as missing.
    site_coding s = r.alt.empty() ? site_coding{}
                                  : code_site(type, r.nallele(), filtered_call(r, p1, o, ignored, ignored),
                                              filtered_call(r, p2, o, ignored, ignored));
    // A record without an alternative allele offers nothing to tell the parents apart, so it is
    // not given to code_site and is counted under equal parents.
    if (r.alt.empty()) s.skip = skip_reason::parents_equal;
    cs.skip = s.skip;
    if (s.skip != skip_reason::none) return;
    // The genotypes come before the texts below, so a site that fails on missing calls costs no
    // string building. code_calls has then already set the reason in cs.skip.
    if (!code_calls(t, r, s, cs)) return;
    cs.seg = s.seg;
    cs.chrom = r.chrom;
    cs.id = r.id;
    cs.hash = import_store::hash_name(r.id);
    cs.pos = std::to_string(r.pos);
    // Base pairs to Mb, as the map is written: 2500000 becomes 2.5.
    cs.position = double(r.pos) / 1e6;
    cs.rest = r.id + "\t" + r.ref + "\t" + join_alt(r) + "\t" + alleles_text(r, s);
  }

  // The genotypes of the individuals at a coded site; false (and none kept) when too many are missing.
  bool code_calls(unsigned t, const vcf_record &r, const site_coding &s, coded_site &cs) {
    std::vector<std::uint8_t> &row = rows[t];
    // The genotypes of a piece lie end to end, one block of offspring.size() codes per coded site.
    // With 100 individuals the third coded site starts at 200.
    const std::size_t at = row.size();
    row.resize(at + offspring.size());
    std::size_t missing = 0;
    cs.low_gq = cs.low_dp = cs.misfit = 0;
    call_table &tb = tables[t];
    // The table points at s, which lives only as long as the handling of this record, so it has to
    // be made anew for each site.
    tb.make(type, s, r.nallele());
    const int *al = r.allele.data();
    std::uint8_t *out = row.data() + at;
    for (std::size_t k = 0; k < offspring.size(); ++k) {
      // Without quality filters the alleles are read straight from the record, which spares this
      // innermost loop the tests in filtered_call.
      const call a = filters ? filtered_call(r, offspring[k], o, cs.low_gq, cs.low_dp)
                             : call{al[2 * offspring[k]], al[2 * offspring[k] + 1]};
      const std::uint8_t g = tb.code(a);
      const bool bad = g & call_table::misfit;
      // A call the parents cannot give is written as missing and counts towards the missing share
      // too, so --max-missing also removes sites with many such calls.
      out[k] = bad ? miss : g;
      cs.misfit += bad;
      missing += bad || g == miss;
    }
    // A share equal to the limit passes: at 0.5 with 40 individuals, 20 missing calls keep the
    // site and 21 skip it.
    if (double(missing) <= o.max_missing * double(offspring.size())) return true;
    cs.skip = skip_reason::missing_share;  // the site goes; so do its counts
    // Takes the block back. take_sites moves on by one block per coded site only, so a block left
    // here would shift the genotypes of every later site in the piece.
    row.resize(at);
    return false;
  }
};

// The sites of piece t, in file order, counted and taken into the store.
void take_sites(site_coder &sc, unsigned t, long first, const vcf_reader &in, const std::string &input,
                import_store &b, vcf_counts &n) {
  // Moves in step with the coded sites and not with i, since sites outside the targets and skipped
  // ones have no block of genotypes.
  const std::uint8_t *row = sc.rows[t].data();
  std::string dup;
  for (std::size_t i = 0; i < sc.used[t]; ++i) {
    const coded_site &cs = sc.sites[t][i];
    if (cs.outside) continue;
    if (++n.sites % 65536 == 0) progress("reading " + input_name(input) + ": " + std::to_string(n.sites) + " sites");
    if (cs.skip != skip_reason::none) {
      ++n.skipped[cs.skip];
      continue;
    }
    // Reached only by sites that were kept, so the calls reported as made missing are all at loci
    // handed to the store.
    n.low_gq += cs.low_gq, n.low_dp += cs.low_dp, n.misfit += cs.misfit;
    b.add(cs.id, cs.hash, cs.chrom, cs.pos, cs.rest, cs.position, cs.seg, row, first + cs.line, dup);
    row += sc.offspring.size();
    // Every name reported in dup is counted, but only the first ten are printed; import_vcf gives
    // the total when there were more.
    if (!dup.empty() && ++n.duplicates <= 10)
      progress_done(), std::fprintf(stderr, "gentrax import: %s: locus %s\n", in.where(first + cs.line).c_str(), dup.c_str());
  }
  // Readies the piece for the next batch: the coded_site objects stay for reuse, and only their
  // number goes back to 0. Without this the same sites would be taken again.
  sc.used[t] = 0;
  sc.rows[t].clear();
}

// The parents and individuals are settled before the scan, as the coder and the store are sized by
// them. The output files are opened only after the scan and check_fit have passed.
int import_vcf(const vcf_options &o) {
  cross c;
  if (!parse_pop(o.pop_text, c.type, c.generation)) throw usage_error("unknown population type \"" + o.pop_text + "\"");
  std::vector<std::string> parents = split(o.parents, ',');
  if (parents.size() != 2 || parents[0].empty() || parents[1].empty())
    throw usage_error("--parents takes two sample names: P1,P2");
  vcf_reader in(o.input, o.threads);
  std::size_t p1 = sample_index(in, parents[0], "parent"), p2 = sample_index(in, parents[1], "parent");
  if (p1 == p2) throw usage_error("the two parents are one sample");
  const std::vector<std::size_t> offspring = offspring_of(in, o, p1, p2);
  std::vector<std::string> ids;
  // Built from the same list that the coder walks, so ID j belongs to genotype column j.
  for (std::size_t j : offspring) ids.push_back(in.samples()[j]);
  if (!o.regions.empty() || !o.regions_file.empty())
    in.set_regions(!o.regions.empty() ? parse_regions(o.regions, false) : read_regions(o.regions_file, false));

  const std::string prefix = o.out.empty() ? strip_extension(o.input, {".vcf.gz", ".vcf.bgz", ".vcf", ".bcf"}) : o.out;
  if (prefix == "-") throw usage_error("a VCF from standard input needs -o OUT");
  outputs files(prefix);
  import_store b(offspring.size(), [&in](long line) { return in.where(line); });
  vcf_counts n;
  progress_scope shown;
  const unsigned nt = std::max(1u, o.threads);
  // Room for 2 * nt pieces, so 4 threads give 8. The piece numbers that scan passes to the
  // callbacks must stay below this.
  site_coder sc(o, c.type, p1, p2, offspring, 2 * nt);
  // The first callback codes and writes only to its own piece. The second changes the store and
  // the counts, which are shared and have no lock, so it must run for one piece at a time, and in
  // file order to keep the loci in that order.
  in.scan(o.min_gq > 0, o.min_dp > 0, nt, [&](unsigned t, vcf_record &r) { sc.code(t, r); },
          [&](unsigned t, long first) { take_sites(sc, t, first, in, o.input, b, n); });
  check_fit(o, c, n, b.size());
  if (n.duplicates > 10) std::fprintf(stderr, "gentrax import: %ld duplicate names in all\n", n.duplicates);

  c.popname = population_name(o.name, prefix);
  c.top.push_back("; imported by gentrax import vcf from " + base_name(o.input) + ": " + pop_text(c.type, c.generation) +
                  " of " + parents[0] + " (a) x " + parents[1] + " (b)");
  c.top.push_back("; map file:               " + base_name(files.map) + " (positions in Mb)");
  c.top.push_back(names_line(base_name(files.names)));
  // Comes after the other header lines because it records positions within them.
  add_id_lines(c, ids);
  const std::vector<std::string> map_comments{"; map of " + base_name(files.dat) +
                                               ": one linkage group per chromosome of " + base_name(o.input) +
                                               ", positions in Mb (base pairs / 1,000,000)",
                                               units_comment(map_units::mb)};
  progress("writing " + files.dat);
  {
    // All three files are written in full before the first commit, so a failure in writing leaves
    // none of them committed. The block closes them before the summary is printed.
    output_file dat(files.dat), map(files.map), names(files.names);
    b.write(dat, map, names, c, map_comments, nt);
    dat.commit();
    map.commit();
    names.commit();
  }

  say(o.quiet, stdout, "%s: %ld sites, %zu individuals (parents %s and %s%s%s left out)\n", input_base_name(o.input).c_str(), n.sites,
              offspring.size(), parents[0].c_str(), parents[1].c_str(), o.f1.empty() ? "" : ", F1 ",
              o.f1.c_str());
  say(o.quiet, stdout, "%zu loci written to %s, %s and %s\n", b.size(), files.dat.c_str(), files.map.c_str(), files.names.c_str());
  if (total_skipped(n)) say(o.quiet, stdout, "%ld sites skipped: %s\n", total_skipped(n), skip_summary(n).c_str());
  if (n.low_gq || n.low_dp || n.misfit)
    say(o.quiet, stdout, "calls written as missing: %ld below --min-gq, %ld below --min-dp, %ld the parents cannot give\n",
                n.low_gq, n.low_dp, n.misfit);
  return 0;
}

int run_vcf(int argc, char **argv) {
  CLI::App app{"a VCF, bgzipped VCF or BCF of a cross into a locus genotype file (OUT.dat), its map of\n"
               "positions in Mb (OUT.map) and its name table (OUT.names.tsv), coded from the two parents",
               "gentrax import vcf"};
  describe_command(app, "gentrax import vcf calls.vcf.gz --pop F2 --parents P1,P2 -o cross");
  vcf_options o;
  app.add_option("input", o.input, "VCF, VCF.gz or BCF file (\"-\": standard input)")->required();
  app.add_option("--pop", o.pop_text, "population type: F2, BC1, RI<n>, IM<n>, DH, DH1, DH2, HAP, HAP1, CP")->required();
  app.add_option("--parents", o.parents, "the two parent samples P1,P2 (BC1: P1 is the recurrent one)")->required();
  app.add_option("--f1", o.f1, "an F1 sample, left out of the individuals");
  add_output_option(app, o.out, "output prefix (default: the input without .vcf.gz, .vcf or .bcf)");
  app.add_option("--name", o.name, "name of the population (default: the output's base name)");
  app.add_option("--min-gq", o.min_gq, "calls with a lower genotype quality (GQ) become missing")->check(CLI::NonNegativeNumber);
  app.add_option("--min-dp", o.min_dp, "calls with a lower read depth (DP) become missing")->check(CLI::NonNegativeNumber);
  app.add_option("--max-missing", o.max_missing, "skip sites where a larger share of the individuals is missing (0 to 1)")
      ->check(CLI::Range(0.0, 1.0));
  app.add_option("-r,--regions", o.regions,
                 "only the sites overlapping these regions, read through the file's index: CHROM, CHROM:POS, "
                 "CHROM:BEG-END, CHROM:BEG-, joined by commas");
  app.add_option("-R,--regions-file", o.regions_file,
                 "the regions from a file: CHROM[<tab>BEG[<tab>END]] a line, 1-based (a .bed file: BED's spans)");
  app.add_option("-t,--targets", o.targets,
                 "only the sites whose POS is in these regions, read without an index; \"^\" first: all but those");
  app.add_option("-T,--targets-file", o.targets_file, "the targets from a file, as for --regions-file (\"^FILE\": all but those)");
  app.add_option("-s,--samples", o.samples,
                 "the individuals: these samples (comma-separated; \"^\" first: all but these); the parents and "
                 "the F1 sample are read whatever it says");
  app.add_option("-S,--samples-file", o.samples_file, "the individuals from a file, one sample a line (\"^FILE\": all but those)");
  // Giving both forms of an option is refused while parsing, so the code that looks at the text
  // form first never has to drop a file silently.
  app.get_option("--regions")->excludes("--regions-file");
  app.get_option("--targets")->excludes("--targets-file");
  app.get_option("--samples")->excludes("--samples-file");
  add_threads_option(app, o.threads);
  add_quiet_option(app, o.quiet);
  if (!parse_command_line(app, argc, argv)) return 0;
  return import_vcf(o);
}

// ---------------------------------------------------------------- R/qtl

struct rqtl_options {
  std::string input, out, pop_text, format, genotypes = "A,H,B,D,C", name;
  unsigned threads = 1;  // accepted like every command's -j; the table is read on one
  bool quiet = false;
};

int import_rqtl(const rqtl_options &o) {
  cross c;
  if (!parse_pop(o.pop_text, c.type, c.generation)) throw usage_error("unknown population type \"" + o.pop_text + "\"");
  if (c.type == pop::CP) throw usage_error("R/qtl files hold no CP family (--pop CP)");
  // The order carries the meaning: AA, AB, BB, not BB, not AA. All five must be given even if the
  // table uses fewer.
  std::vector<std::string> codes = split(o.genotypes, ',');
  if (codes.size() != 5) throw usage_error("--genotypes takes five codes: AA,AB,BB,not BB,not AA (default A,H,B,D,C)");
  // An empty format means detection. Other words were refused while parsing, so anything but
  // "csvr" is csv here.
  rqtl_table t = read_rqtl(o.input, o.format.empty() ? rqtl_form::detect : o.format == "csvr" ? rqtl_form::csvr : rqtl_form::csv,
                           codes);
  x_import x = code_x(t, c.type);
  const std::string prefix = o.out.empty() ? strip_extension(o.input, {".csvr.gz", ".csv.gz", ".csvr", ".csv"}) : o.out;
  if (prefix == "-") throw usage_error("an R/qtl file from standard input needs -o OUT");
  outputs files(prefix);
  const std::size_t nind = t.ids.size();
  import_builder b(nind);
  long renamed = 0;
  long left_out = 0;
  for (std::size_t m = 0; m < t.markers.size(); ++m) {
    const rqtl_marker &mk = t.markers[m];
    if (x.left_out && is_x_name(mk.chrom)) {
      // A marker left out gets no locus and no position number, but m still moves on, because
      // t.geno keeps its row.
      ++left_out;
      continue;
    }
    // Without a position the number of loci so far stands in: 0, 1, 2 and so on through the whole
    // file, not restarted for each chromosome. The name table shows "." for these, so they are not
    // mistaken for positions that were read.
    double pos = mk.pos.empty() ? double(b.size()) : std::strtod(mk.pos.c_str(), nullptr);
    name_row info{"", mk.chrom, mk.pos.empty() ? "." : mk.pos, mk.name, ".", ".", "."};
    std::string dup;
    // The genotypes are stored marker by marker: with 100 individuals, marker 3 starts at 300. The
    // name returned may differ from the one in the table, and that is how renamed markers are
    // counted.
    std::string name = b.add(mk.name, info, pos, "", t.geno.data() + m * nind, o.input + ":" + std::to_string(mk.line), dup);
    // A duplicate name stops this import, whereas the VCF import reports it and goes on.
    if (!dup.empty()) fail(o.input, mk.line, "marker " + dup);
    renamed += name != mk.name;
  }
  // Also reached when the table had markers but all were on an X chromosome that was left out.
  if (b.size() == 0) fail(o.input, 0, "holds no marker");
  c.popname = population_name(o.name, prefix);
  std::string pheno = prefix + ".pheno.csv";
  c.top.push_back("; imported by gentrax import rqtl from " + base_name(o.input) + ": " + pop_text(c.type, c.generation));
  c.top.push_back("; map file:               " + base_name(files.map) + (t.positions ? " (positions in cM)" : " (no positions in the file: 0, 1, 2, ...)"));
  c.top.push_back(names_line(base_name(files.names)));
  c.top.push_back(phenotypes_line(base_name(pheno)));
  add_id_lines(c, t.ids);
  // Must stay right behind add_id_lines, whose closing empty line it moves to after the sexes.
  // With X left out no sexes are written.
  if (x.any && !x.left_out) add_sex_lines(c, x.sexes);
  genetic_map m;
  m.comments.push_back("; map of " + base_name(files.dat) + ": the chromosomes and positions of " + base_name(o.input));
  if (t.positions) m.comments.push_back(units_comment(map_units::cm));
  std::vector<name_row> rows;
  // Fills the cross, the map and the name rows from the loci gathered, so it has to precede the
  // writing below.
  b.finish(c, m, rows);
  {
    output_file dat(files.dat), map(files.map), names(files.names), ph(pheno);
    write_loc(dat, c);
    write_map(map, m);
    write_names(names, rows);
    write_phenotypes(ph, t);
    dat.commit();
    map.commit();
    names.commit();
    ph.commit();
  }
  say(o.quiet, stdout, "%s: %zu markers, %zu individuals, %zu phenotype column%s\n", input_base_name(o.input).c_str(),
              t.markers.size(), nind, t.pheno_names.size(), t.pheno_names.size() == 1 ? "" : "s");
  say(o.quiet, stdout, "%zu loci written to %s, %s, %s and %s\n", b.size(), files.dat.c_str(), files.map.c_str(),
              files.names.c_str(), pheno.c_str());
  for (const std::string &note : x.notes) say(o.quiet, stdout, "chromosome X: %s\n", note.c_str());
  if (left_out)
    say(o.quiet, stdout, "chromosome X left out, as read.cross leaves it: the genotypes of its %ld marker%s fit no sex "
        "(give the phenotypes \"sex\" and, for an F2, \"pgm\")\n", left_out, left_out == 1 ? "" : "s");
  if (renamed) say(o.quiet, stdout, "%ld marker names longer than 20 characters or unfit for a locus file renamed (see %s)\n", renamed, files.names.c_str());
  return 0;
}

int run_rqtl(int argc, char **argv) {
  CLI::App app{"an R/qtl csv or csvr table into a locus genotype file (OUT.dat), its map (OUT.map), its name\n"
               "table (OUT.names.tsv) and its phenotypes with the IDs (OUT.pheno.csv)",
               "gentrax import rqtl"};
  describe_command(app, "gentrax import rqtl cross.csv --pop F2 -o cross");
  rqtl_options o;
  app.add_option("input", o.input, "R/qtl csv or csvr file")->required();
  app.add_option("--pop", o.pop_text, "population type: F2, BC1, RI<n>, IM<n>, DH, DH1, DH2, HAP, HAP1")->required();
  app.add_option("--format", o.format, "csv or csvr (default: told by the first two rows)")->check(CLI::IsMember({"csv", "csvr"}));
  app.add_option("--genotypes", o.genotypes, "the codes of AA, AB, BB, not BB, not AA (default A,H,B,D,C)");
  add_output_option(app, o.out, "output prefix (default: the input without .csv or .csvr)");
  app.add_option("--name", o.name, "name of the population (default: the output's base name)");
  add_threads_option(app, o.threads);
  add_quiet_option(app, o.quiet);
  if (!parse_command_line(app, argc, argv)) return 0;
  return import_rqtl(o);
}

}  // namespace

// Each row pairs the word that selects a form with its function, its usage text and its
// description. A further format needs a row here and a function with the same signature as
// run_vcf.
int cmd_import(int argc, char **argv) {
  return run_form("import", "VCF/BCF or R/qtl csv/csvr into a locus genotype file and its map", "format",
                  {{"vcf", run_vcf, "IN.vcf|IN.vcf.gz|IN.bcf --pop TYPE --parents P1,P2 [options]",
                    "a VCF, bgzipped VCF or BCF of a cross, coded from its two parents"},
                   {"rqtl", run_rqtl, "IN.csv|IN.csvr --pop TYPE [options]",
                    "an R/qtl csv or csvr table, with its phenotypes and IDs"}},
                  argc, argv);
}

}  // namespace gx
