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

#include "gentrax/cli.h"
#include "gentrax/commands.h"
#include "gentrax/base/error.h"
#include "gentrax/base/io.h"
#include "gentrax/formats/locfile.h"
#include "gentrax/formats/mapfile.h"
#include "gentrax/methods/stats.h"
#include "gentrax/methods/stats_tables.h"

namespace gx {

namespace {

std::string default_prefix(const std::string &in) {
  if (in == "-") return "stats";
  std::string p = in;
  std::size_t slash = p.rfind('/'), dot = p.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1)) p.erase(dot);
  return p;
}

std::string percent(double share) { return fmt("%.1f %%", 100 * share); }

}  // namespace

int cmd_stats(int argc, char **argv) {
  CLI::App app{"Counts per genotype, segregation distortion, missing shares, heterozygosity, crossovers and "
               "duplicates of a locus genotype file, as TSV tables and a short summary",
               "gentrax stats"};
  describe_command(app, "gentrax stats cross.loc --pairs -o cross");
  std::string in, prefix, map;
  bool pairs = false;
  double pair_share = 0.95;
  unsigned threads = 1;
  app.add_option("input", in, "locus genotype file (\"-\": standard input)")->required();
  app.add_option("-o,--output", prefix,
                 "prefix of the tables: PREFIX.loci.tsv, PREFIX.individuals.tsv, PREFIX.duplicates.tsv, "
                 "PREFIX.pairs.tsv (default: the input's name without its extension)");
  app.add_flag("--pairs", pairs, "also compare every pair of individuals (time grows with their square)");
  app.add_option("--pair-share", pair_share, "with --pairs: list the pairs that agree at more than this share "
                                             "of the loci both have typed (default 0.95)")
      ->check(CLI::Range(0.0, 1.0));
  add_map_option(app, map);
  add_threads_option(app, threads);
  if (!parse_command_line(app, argc, argv)) return 0;
  if (prefix.empty()) prefix = default_prefix(in);

  cross c = read_loc(in);
  load_positions(c, in, map);
  std::vector<locus_stats> ls = count_loci(c, threads);
  std::vector<individual_stats> is = count_individuals(c, threads);
  std::vector<std::vector<std::size_t>> dups = identical_loci(c, threads);
  std::vector<individual_pair> pp;
  if (pairs) pp = similar_individuals(c, pair_share, threads);

  std::vector<std::string> written;
  output_file lo(prefix + ".loci.tsv");
  lo.write(locus_table(c, ls));
  output_file io(prefix + ".individuals.tsv");
  io.write(individual_table(c, is));
  output_file du(prefix + ".duplicates.tsv");
  du.write(duplicate_table(c, dups));
  std::unique_ptr<output_file> pa;
  if (pairs) {
    pa = std::make_unique<output_file>(prefix + ".pairs.tsv");
    pa->write(pair_table(c, pp));
  }
  lo.commit();
  io.commit();
  du.commit();
  written = {lo.name(), io.name(), du.name()};
  if (pa) {
    pa->commit();
    written.push_back(pa->name());
  }

  // the summary
  std::string s;
  std::size_t mapped = 0, unmapped = 0;
  for (const group &g : c.groups)
    if (g.unmapped)
      unmapped += g.count;
    else if (g.count)
      ++mapped;
  long miss = 0;
  for (const auto &x : ls) miss += x.missing;
  double cells = double(c.nloc()) * double(c.nind);
  s += fmt("%s: %s, %zu loci in %zu linkage group%s", in.c_str(), pop_text(c.type, c.generation).c_str(), c.nloc(),
           mapped, mapped == 1 ? "" : "s");
  if (unmapped) s += fmt(" (%zu unmapped)", unmapped);
  s += fmt(", %zu individuals; %s of the points missing\n", c.nind, percent(cells > 0 ? miss / cells : 0).c_str());
  std::size_t tested = 0, p05 = 0, pbonf = 0;
  for (const auto &x : ls)
    if (!std::isnan(x.p)) ++tested;
  double bonf = tested ? 0.05 / double(tested) : 0.05;
  for (const auto &x : ls)
    if (!std::isnan(x.p)) {
      if (x.p < 0.05) ++p05;
      if (x.p < bonf) ++pbonf;
    }
  s += fmt("segregation distortion: %zu of %zu tested loci at p < 0.05, %zu at p < 0.05/%zu = %.3g\n", p05, tested,
           pbonf, tested, bonf);
  std::vector<std::size_t> order(c.nloc());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    double pa_ = std::isnan(ls[a].p) ? 2 : ls[a].p, pb_ = std::isnan(ls[b].p) ? 2 : ls[b].p;
    return pa_ < pb_;
  });
  if (tested) {
    s += "most distorted loci:\n";
    for (std::size_t i = 0; i < std::min<std::size_t>(5, tested); ++i) {
      std::size_t l = order[i];
      s += fmt("  %-20s group %-8s %s  p = %.3g, missing %s\n", c.loci[l].name.c_str(),
               group_label(c, c.loci[l].group).c_str(), ls[l].ratio.c_str(), ls[l].p,
               percent(ls[l].missing_share(c.nind)).c_str());
    }
  }
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return ls[a].missing > ls[b].missing; });
  if (c.nloc() && ls[order[0]].missing) {
    s += "loci most often missing:\n";
    for (std::size_t i = 0; i < std::min<std::size_t>(5, c.nloc()) && ls[order[i]].missing; ++i) {
      std::size_t l = order[i];
      s += fmt("  %-20s group %-8s missing %s\n", c.loci[l].name.c_str(), group_label(c, c.loci[l].group).c_str(),
               percent(ls[l].missing_share(c.nind)).c_str());
    }
  }
  std::vector<std::size_t> ind(c.nind);
  std::iota(ind.begin(), ind.end(), 0);
  std::stable_sort(ind.begin(), ind.end(), [&](std::size_t a, std::size_t b) { return is[a].missing > is[b].missing; });
  if (c.nind && is[ind[0]].missing) {
    s += "individuals most often missing:\n";
    for (std::size_t i = 0; i < std::min<std::size_t>(5, c.nind) && is[ind[i]].missing; ++i) {
      std::size_t j = ind[i];
      s += fmt("  %-20s missing %s\n", c.id(j).c_str(), percent(is[j].missing_share()).c_str());
    }
  }
  if (counts_crossovers(c) && c.nind) {
    std::stable_sort(ind.begin(), ind.end(),
                     [&](std::size_t a, std::size_t b) { return is[a].total_crossovers > is[b].total_crossovers; });
    double mean = 0;
    for (const auto &x : is) mean += double(x.total_crossovers);
    mean /= double(c.nind);
    s += fmt("crossovers per individual: %.1f on average; the most:\n", mean);
    for (std::size_t i = 0; i < std::min<std::size_t>(5, c.nind); ++i) {
      std::size_t j = ind[i];
      s += fmt("  %-20s %ld\n", c.id(j).c_str(), is[j].total_crossovers);
    }
  }
  std::size_t dup_loci = 0;
  for (const auto &d : dups) dup_loci += d.size();
  s += fmt("identical loci: %zu set%s of %zu loci in all\n", dups.size(), dups.size() == 1 ? "" : "s", dup_loci);
  if (pairs)
    s += fmt("pairs of individuals agreeing at more than %g %% of the loci both typed: %zu\n", 100 * pair_share,
             pp.size());
  s += "written:";
  for (const auto &w : written) s += " " + w;
  s += "\n";
  std::fputs(s.c_str(), stdout);
  return 0;
}

}  // namespace gx
