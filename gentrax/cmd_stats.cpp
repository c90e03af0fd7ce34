// gentrax stats: counts and the distortion test per locus, missing shares, heterozygosity and
// crossovers per individual, identical loci and (on request) near-identical individuals; TSV
// tables and a short summary of the worst on standard output.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "gentrax/cmd_stats.h"
#include "gentrax/cli.h"
#include "gentrax/commands.h"
#include "gentrax/base/error.h"
#include "gentrax/base/io.h"
#include "gentrax/formats/locfile.h"
#include "gentrax/formats/mapfile.h"
#include "gentrax/formats/xchrom.h"
#include "gentrax/methods/stats.h"
#include "gentrax/methods/stats_tables.h"

namespace gx {

namespace {

std::string percent(double share) { return fmt("%.1f %%", 100 * share); }

}  // namespace

// Cuts the extension off the last path component only: "a/cross.loc" becomes "a/cross".
std::string stats_prefix(const std::string &in) {
  if (in == "-") return "stats";
  std::string p = in;
  std::size_t slash = p.rfind('/'), dot = p.rfind('.');
  // A dot in a folder name is no extension, so "run.1/cross" stays whole. With a slash present the
  // dot must also lie past the first character of the file name: "a/.loc" has its slash at 1 and
  // its dot at 2, and 2 > 2 fails, so it is kept.
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1)) p.erase(dot);
  return p;
}

stats_counts count_stats(const cross &c, bool pairs, double pair_share, unsigned threads) {
  stats_counts s;
  s.loci = count_loci(c, threads);
  s.individuals = count_individuals(c, threads);
  s.identical = identical_loci(c, threads);
  // Stored with the counts so that the summary can tell "not compared" from "compared, none
  // found"; an empty pairs vector alone would not say which.
  s.with_pairs = pairs;
  s.pair_share = pair_share;
  if (pairs) s.pairs = similar_individuals(c, pair_share, threads);
  s.x_loci = x_loci(c);
  // s.x runs parallel to s.x_loci: entry i of one describes the locus at entry i of the other, and
  // x_table is handed both.
  for (std::size_t l : s.x_loci) s.x.push_back(count_x_locus(c, l));
  return s;
}

// Indexes s.loci by the locus numbers of c and s.individuals by its individuals, so s must have
// been counted from this same cross with nothing added, dropped or reordered since.
std::string stats_summary(const cross &c, const std::string &name, const stats_counts &s,
                          const std::vector<std::string> &written) {
  std::string t;
  std::size_t mapped = 0, unmapped = 0;
  // The two sums have different units: unmapped adds up loci, mapped counts groups. The else
  // belongs to the inner if, so a mapped group without loci is counted in neither.
  for (const group &g : c.groups)
    if (g.unmapped)
      unmapped += g.count;
    else if (g.count)
      ++mapped;
  long miss = 0;
  for (const auto &x : s.loci) miss += x.missing;
  // Multiplied as doubles, so a large file cannot overflow the product. With no loci or no
  // individuals it is 0, and the share below is then given as 0 instead of being divided.
  double cells = double(c.nloc()) * double(c.nind);
  t += fmt("%s: %s, %zu loci in %zu linkage group%s", name.c_str(), pop_text(c.type, c.generation).c_str(), c.nloc(),
           mapped, mapped == 1 ? "" : "s");
  if (unmapped) t += fmt(" (%zu unmapped)", unmapped);
  t += fmt(", %zu individuals; %s of the points missing\n", c.nind, percent(cells > 0 ? miss / cells : 0).c_str());
  if (!s.x_loci.empty()) {
    std::size_t males = 0;
    // Adds the masked value itself, so the sum is a head count only while sex_male is the lowest
    // bit.
    for (std::uint8_t x : c.sexes) males += x & sex_male;
    t += fmt("chromosome X: %zu loci counted apart by sex (%zu females, %zu males; males as AY and BY)\n",
             s.x_loci.size(), c.nind - males, males);
  }
  std::size_t tested = 0, p05 = 0, pbonf = 0;
  for (const auto &x : s.loci)
    if (!std::isnan(x.p)) ++tested;
  // A NaN p marks a locus without a test; such loci are left out of the divisor. With 200 tested
  // loci the corrected threshold is 0.05 / 200 = 0.00025. The fallback avoids a division by zero
  // when none is tested.
  double bonf = tested ? 0.05 / double(tested) : 0.05;
  for (const auto &x : s.loci)
    if (!std::isnan(x.p)) {
      if (x.p < 0.05) ++p05;
      if (x.p < bonf) ++pbonf;
    }
  t += fmt("segregation distortion: %zu of %zu tested loci at p < 0.05, %zu at p < 0.05/%zu = %.3g\n", p05, tested,
           pbonf, tested, bonf);
  std::vector<std::size_t> order(c.nloc());
  std::iota(order.begin(), order.end(), 0);
  // the first five of each list as a stable sort would give them (ties in the order of the
  // sort before), found without sorting all
  auto p_of = [&](std::size_t l) { return std::isnan(s.loci[l].p) ? 2.0 : s.loci[l].p; };
  // Untested loci take the value 2.0, above any probability, and so sort last; a raw NaN would
  // differ even from itself and break the ordering that the sort requires. The final comparison by
  // index leaves no ties, which makes the result repeatable although partial_sort is not stable.
  auto by_p = [&](std::size_t a, std::size_t b) { return p_of(a) != p_of(b) ? p_of(a) < p_of(b) : a < b; };
  auto first_five = [](std::vector<std::size_t> &v, auto before) {
    // Only the first five places, or fewer in a short vector, are in order afterwards; the rest is
    // in no particular order, so the loops below must not read past them.
    std::partial_sort(v.begin(), v.begin() + std::ptrdiff_t(std::min<std::size_t>(5, v.size())), v.end(), before);
  };
  first_five(order, by_p);
  if (tested) {
    t += "most distorted loci:\n";
    // Bounded by the tested loci, not by all: since untested ones sort last, the first entries all
    // have a p. With 3 tested loci of 100, three lines are printed.
    for (std::size_t i = 0; i < std::min<std::size_t>(5, tested); ++i) {
      std::size_t l = order[i];
      t += fmt("  %-20s group %-8s %s  p = %.3g, missing %s\n", c.loci[l].name.c_str(),
               group_label(c, c.loci[l].group).c_str(), s.loci[l].ratio.c_str(), s.loci[l].p,
               percent(s.loci[l].missing_share(c.nind)).c_str());
    }
  }
  std::iota(order.begin(), order.end(), 0);
  // Most missing first; loci with equal counts follow by the lower p, then by index.
  first_five(order, [&](std::size_t a, std::size_t b) {
    return s.loci[a].missing != s.loci[b].missing ? s.loci[a].missing > s.loci[b].missing : by_p(a, b);
  });
  // After the sort the first entry has the highest count, so a zero there means that no locus
  // misses anything and the heading is left out. The test of nloc comes first because order is
  // empty without loci.
  if (c.nloc() && s.loci[order[0]].missing) {
    t += "loci most often missing:\n";
    for (std::size_t i = 0; i < std::min<std::size_t>(5, c.nloc()) && s.loci[order[i]].missing; ++i) {
      std::size_t l = order[i];
      t += fmt("  %-20s group %-8s missing %s\n", c.loci[l].name.c_str(), group_label(c, c.loci[l].group).c_str(),
               percent(s.loci[l].missing_share(c.nind)).c_str());
    }
  }
  std::vector<std::size_t> ind(c.nind);
  std::iota(ind.begin(), ind.end(), 0);
  auto by_missing = [&](std::size_t a, std::size_t b) {
    return s.individuals[a].missing != s.individuals[b].missing ? s.individuals[a].missing > s.individuals[b].missing : a < b;
  };
  first_five(ind, by_missing);
  if (c.nind && s.individuals[ind[0]].missing) {
    t += "individuals most often missing:\n";
    // The list also ends at the first individual with nothing missing, so it can be shorter than
    // five.
    for (std::size_t i = 0; i < std::min<std::size_t>(5, c.nind) && s.individuals[ind[i]].missing; ++i) {
      std::size_t j = ind[i];
      t += fmt("  %-20s missing %s\n", c.id(j).c_str(), percent(s.individuals[j].missing_share()).c_str());
    }
  }
  // The test of nind also protects the division for the mean below.
  if (counts_crossovers(c) && c.nind) {
    std::iota(ind.begin(), ind.end(), 0);
    // Equal crossover totals are decided by the missing counts and then by index.
    first_five(ind, [&](std::size_t a, std::size_t b) {
      const long xa = s.individuals[a].total_crossovers, xb = s.individuals[b].total_crossovers;
      return xa != xb ? xa > xb : by_missing(a, b);
    });
    double mean = 0;
    for (const auto &x : s.individuals) mean += double(x.total_crossovers);
    mean /= double(c.nind);
    t += fmt("crossovers per individual: %.1f on average; the most:\n", mean);
    for (std::size_t i = 0; i < std::min<std::size_t>(5, c.nind); ++i) {
      std::size_t j = ind[i];
      t += fmt("  %-20s %ld\n", c.id(j).c_str(), s.individuals[j].total_crossovers);
    }
  }
  std::size_t dup_loci = 0;
  // Counts all members of the sets, not just the surplus copies: sets of 3 and 2 loci are reported
  // as 2 sets of 5 loci.
  for (const auto &d : s.identical) dup_loci += d.size();
  t += fmt("identical loci: %zu set%s of %zu loci in all\n", s.identical.size(), s.identical.size() == 1 ? "" : "s", dup_loci);
  if (s.with_pairs)
    t += fmt("pairs of individuals agreeing at more than %g %% of the loci both typed: %zu\n", 100 * s.pair_share,
             s.pairs.size());
  if (!written.empty()) {
    t += "written:";
    for (const auto &w : written) t += " " + w;
    t += "\n";
  }
  return t;
}

int run_stats(const stats_options &o) {
  const std::string prefix = o.output.empty() ? stats_prefix(o.input) : o.output;
  progress_scope shown;
  progress("reading " + input_name(o.input));
  cross c = read_loc(o.input, o.threads);
  load_positions(c, o.input, o.map);
  progress(o.pairs ? "counting, and comparing every pair of individuals" : "counting");
  stats_counts s = count_stats(c, o.pairs, o.pair_share, o.threads);
  progress("writing the tables");

  // All tables are filled before the first commit below, so an exception while one is being made
  // comes before any of them is committed.
  output_file lo(prefix + ".loci.tsv");
  write_locus_table(lo, c, s.loci, o.threads);
  output_file io(prefix + ".individuals.tsv");
  io.write(individual_table(c, s.individuals));
  output_file du(prefix + ".duplicates.tsv");
  du.write(duplicate_table(c, s.identical));
  // Left null unless the table is wanted; the commits below go by the pointer and not by the
  // options.
  std::unique_ptr<output_file> pa, xo;
  if (o.pairs) {
    pa = std::make_unique<output_file>(prefix + ".pairs.tsv");
    pa->write(pair_table(c, s.pairs));
  }
  if (!s.x_loci.empty()) {
    xo = std::make_unique<output_file>(prefix + ".x.tsv");
    xo->write(x_table(c, s.x_loci, s.x));
  }
  lo.commit();
  io.commit();
  du.commit();
  std::vector<std::string> written = {lo.name(), io.name(), du.name()};
  if (xo) {
    xo->commit();
    written.push_back(xo->name());
  }
  if (pa) {
    pa->commit();
    written.push_back(pa->name());
  }
  // Built after the commits, so the names it lists are those of committed files.
  write_summary(stats_summary(c, input_name(o.input), s, written), o.quiet, false);
  return 0;
}

int cmd_stats(int argc, char **argv) {
  CLI::App app{"Counts per genotype, segregation distortion, missing shares, heterozygosity, crossovers and "
               "duplicates of a locus genotype file, as TSV tables and a short summary",
               "gentrax stats"};
  describe_command(app, "gentrax stats cross.loc --pairs -o cross");
  // The options below write straight into these fields, so an option that is not given keeps the
  // default from stats_options.
  stats_options o;
  app.add_option("input", o.input, "locus genotype file (\"-\": standard input)")->required();
  add_output_option(app, o.output,
                    "prefix of the tables: PREFIX.loci.tsv, PREFIX.individuals.tsv, PREFIX.duplicates.tsv, "
                    "PREFIX.pairs.tsv (default: the input's name without its extension)");
  app.add_flag("--pairs", o.pairs, "also compare every pair of individuals (time grows with their square)");
  // A share, not a percentage: the range check turns down 95, while the summary multiplies by 100
  // to print 95 %.
  app.add_option("--pair-share", o.pair_share, "with --pairs: list the pairs that agree at more than this share "
                                               "of the loci both have typed (default 0.95)")
      ->check(CLI::Range(0.0, 1.0));
  add_map_option(app, o.map);
  add_threads_option(app, o.threads);
  add_quiet_option(app, o.quiet);
  // False means that there is nothing to run, and the command then ends with status 0.
  if (!parse_command_line(app, argc, argv)) return 0;
  return run_stats(o);
}

}  // namespace gx
