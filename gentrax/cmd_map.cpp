// gentrax map rf|group|order|estimate: pairwise recombination fractions, linkage groups, the
// order of the loci in each group and their distances in cM.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "gentrax/base/error.h"
#include "gentrax/base/io.h"
#include "gentrax/base/text.h"
#include "gentrax/cli.h"
#include "gentrax/cmd_map.h"
#include "gentrax/commands.h"
#include "gentrax/formats/locfile.h"
#include "gentrax/formats/xchrom.h"
#include "gentrax/formats/mapfile.h"
#include "gentrax/methods/linkage_group.h"
#include "gentrax/methods/linkage_order.h"
#include "gentrax/methods/linkage_rf.h"
#include "gentrax/methods/map_estimate.h"
#include "gentrax/methods/runhmm.h"
#include "gentrax/methods/stats.h"
#include "gentrax/methods/stats_tables.h"

namespace gx {

namespace {

void add_input(CLI::App &app, map_options &o) {
  app.add_option("IN.loc", o.input, "locus genotype file as gxdma writes it (- for standard input)")->required();
  add_threads_option(app, o.threads);
  add_quiet_option(app, o.quiet);
  app.add_option("--pop", o.pop, "population type to take instead of the file's (BC1, F2, RI8, DH, HAP, CP, ...)");
}
// Serves the group and order forms, where both limits must hold for a pair to be linked. The rf
// form declares its own two options, because its fraction limit goes to another field.
void add_limits(CLI::App &app, map_options &o, const char *what) {
  app.add_option("--lod", o.limits.lod, std::string(what) + ": a pair is linked at this LOD or more (default 3)");
  app.add_option("--max-rf", o.limits.max_rf,
                 std::string(what) + ": and at this recombination fraction or less (default 0.25)")
      ->check(CLI::Range(0.0, 1.0));
}
void add_distance_options(CLI::App &app, map_options &o) {
  app.add_option("--map-function", o.map_function, "haldane (default) or kosambi")
      ->check(CLI::IsMember({"haldane", "kosambi"}));
  app.add_option("--ri-mating", o.ri_mating, "RI lines made by selfing (default) or sib mating")
      ->check(CLI::IsMember({"selfing", "sib"}));
}

// Any text other than kosambi gives haldane, so the IsMember check in add_distance_options is what
// turns a misspelt name away. mating_of below works the same way with selfing as its fallback.
map_function mapfn_of(const map_options &o) {
  return o.map_function == "kosambi" ? map_function::kosambi : map_function::haldane;
}
ri_mating mating_of(const map_options &o) { return o.ri_mating == "sib" ? ri_mating::sib : ri_mating::selfing; }

std::string display_name(const std::string &in) { return input_name(in); }

// Common first step of the four runs. It returns the cross with any --pop override applied and the
// X loci removed, so locus indices used later, in the packed data and in the groups, count only
// the loci that remain.
cross read_input(const map_options &o) {
  // the type first, so that a wrong one is a usage error before anything is read
  pop t = pop::F2;
  int gen = 0;
  if (!o.pop.empty() && !parse_pop(o.pop, t, gen)) throw usage_error("--pop " + o.pop + ": no population type");
  progress("reading " + input_name(o.input));
  cross c = read_loc(o.input, o.threads);
  // The override changes only how the genotypes are interpreted, not the codes already read. It is
  // therefore accepted only when the new type uses codes of the same width as the file's type. It
  // has to come before rf_unsupported, which judges the cross by the type that will really be
  // used.
  if (!o.pop.empty()) {
    if (pop_info(t).two_letter != c.two_letter())
      throw usage_error("--pop " + o.pop + ": the file's genotypes are written in " +
                        (c.two_letter() ? "two" : "one") + "-letter codes, which that type does not use");
    c.type = t;
    c.generation = gen;
  }
  std::string why = rf_unsupported(c);
  if (!why.empty()) fail(display_name(o.input) + ": " + why);
  if (has_x(c)) {  // the recombination model knows no hemizygous males
    std::vector<bool> autosomal = autosomal_loci(c);
    // Counted before keep, because afterwards the flags no longer match the loci of the cross.
    // False entries are the X loci, so the number reported is that of the loci left out.
    const long x = long(std::count(autosomal.begin(), autosomal.end(), false));
    keep(c, autosomal, {});
    std::fprintf(stderr, "gentrax map: chromosome X left out: the model treats every chromosome as an autosome; "
                 "its %ld loci are not in the results\n", x);
  }
  return c;
}

// Formats a number for the table. The comparison with 0 also holds for negative zero, which is
// replaced by plain 0.0 so that it prints as 0.000000 and not -0.000000.
std::string fixed(double v, int decimals) {
  if (std::isnan(v)) return "NA";
  char b[64];
  std::snprintf(b, sizeof b, "%.*f", decimals, v == 0 ? 0.0 : v);
  return b;
}

// --- groups as the map forms take them ---

struct locus_group {
  std::string name;
  std::vector<std::size_t> loci;   // loci of the cross, in order
  std::vector<double> positions;   // as the map or the file gave them (NaN: none)
};

// The groups of a map file (each in the order of its positions, loci the data lack left out),
// or of the file itself (the linkage groups in file order; the unmapped loci in none).
std::vector<locus_group> groups_of(const cross &c, const std::string &map_path, std::size_t &not_in_data) {
  std::vector<locus_group> out;
  not_in_data = 0;
  if (!map_path.empty()) {
    genetic_map m = read_map(map_path);
    std::unordered_map<std::string, std::size_t> index;
    // Names are matched without regard to case. emplace does not overwrite, so when two loci of
    // the cross differ only in case the first one gets the entry and the second cannot be reached
    // from the map.
    for (std::size_t l = 0; l < c.nloc(); ++l) index.emplace(lower(c.loci[l].name), l);
    std::vector<bool> used(c.nloc(), false);
    int k = 0;
    for (const map_group &g : m.groups) {
      // Counts every group of the map, including those dropped later for lack of loci, so an
      // unnamed group is called by its place in the map file: the third stays 3 even if the second
      // is dropped.
      ++k;
      locus_group lg;
      lg.name = g.name.empty() ? std::to_string(k) : g.name;
      std::vector<std::pair<double, std::size_t>> placed;
      for (const map_locus &ml : g.loci) {
        auto it = index.find(lower(ml.name));
        // A locus is placed once. A second mention, in the same group or a later one, is skipped
        // and added to the same count as names the data lack.
        if (it == index.end() || used[it->second]) {
          ++not_in_data;
          continue;
        }
        used[it->second] = true;
        placed.push_back({ml.position, it->second});
      }
      // The stable sort keeps loci at equal positions in the order in which the map lists them, so
      // the result does not change from run to run.
      std::stable_sort(placed.begin(), placed.end(),
                       [](const auto &a, const auto &b) { return a.first < b.first; });
      for (auto [p, l] : placed) {
        lg.loci.push_back(l);
        lg.positions.push_back(p);
      }
      if (!lg.loci.empty()) out.push_back(std::move(lg));
    }
    return out;
  }
  for (std::size_t k = 0; k < c.groups.size(); ++k) {
    const group &g = c.groups[k];
    if (g.unmapped || g.count == 0 || !g.heading) continue;  // no heading: loci in no known order
    locus_group lg;
    lg.name = group_label(c, int(k));
    for (std::size_t l = g.first; l < g.first + g.count; ++l) {
      lg.loci.push_back(l);
      lg.positions.push_back(c.loci[l].position);
    }
    out.push_back(std::move(lg));
  }
  return out;
}

// Uses the same three conditions as the second half of groups_of. The two must stay in step:
// run_map_order asks here whether groups_of would find a group in the file, and forms groups
// itself if not.
bool file_has_groups(const cross &c) {
  for (const group &g : c.groups)
    if (g.heading && !g.unmapped && g.count > 0) return true;
  return false;
}

// The linkage groups formed from all pairs, as locus groups named 1, 2, ...
std::vector<locus_group> formed_groups(const cross &c, const linkage_data &d, const linkage_limits &lim,
                                       unsigned threads, grouping &g) {
  g = form_groups(d, lim, threads);
  std::vector<locus_group> out;
  for (std::size_t k = 0; k < g.groups.size(); ++k) {
    locus_group lg;
    lg.name = std::to_string(k + 1);
    for (std::size_t x : g.groups[k]) {
      // form_groups numbers loci by their place in the packed data, and d.loci turns that into an
      // index of the cross. The position is NaN because linkage alone gives no place along the
      // chromosome.
      lg.loci.push_back(d.loci[x]);
      lg.positions.push_back(NAN);
    }
    out.push_back(std::move(lg));
  }
  (void)c;
  return out;
}

// A line for the summary when CP loci without a usable segregation type took part in no pair.
std::string idle_loci(const cross &c, const linkage_data &d) {
  if (c.type != pop::CP) return "";
  std::size_t idle = 0;
  for (const auto &s : d.slots) idle += s.nclass == 0;
  if (idle == 0) return "";
  return fmt("%zu CP loc%s without a segregation type (<abxcd>, <lmxll>, ...) or with calls it does not allow "
             "took part in no pair\n",
             idle, idle == 1 ? "us" : "i");
}

std::string limits_text(const linkage_limits &lim) {
  return fmt("LOD at least %g and recombination fraction at most %g", lim.lod, lim.max_rf);
}

int form_rf(int argc, char **argv) {
  CLI::App app{"Pairwise recombination fractions and LOD scores for linkage: a row per pair of loci in the same "
               "linkage group whose LOD reaches --lod (every pair with --all)",
               "gentrax map rf"};
  describe_command(app, "gentrax map rf cross.loc --lod 3 -o rf.tsv");
  map_options o;
  add_input(app, o);
  add_output_option(app, o.output, "the table (TSV; default: standard output)");
  app.add_option("--lod", o.limits.lod, "a row for each pair whose LOD is at least this (default 3)");
  // Goes to rf_max and not to limits.max_rf as in add_limits: here the limit only filters the rows
  // of the table and takes no part in forming groups.
  app.add_option("--max-rf", o.rf_max, "and whose recombination fraction is at most this (default 1: any)")
      ->check(CLI::Range(0.0, 1.0));
  app.add_flag("--all", o.all, "a row for every pair, whatever its LOD (NA where no individual tells)");
  app.add_flag("--across", o.across, "pairs across linkage groups too (and with the unmapped loci)");
  if (!parse_command_line(app, argc, argv)) return 0;
  return run_map_rf(o);
}

int form_group(int argc, char **argv) {
  CLI::App app{"Linkage groups for loci with no map: loci joined where a pair is linked, every locus placed in "
               "a group or listed as unlinked; writes a map file of the groups (loci in file order)",
               "gentrax map group"};
  describe_command(app, "gentrax map group cross.loc --lod 4 -o groups.map");
  map_options o;
  add_input(app, o);
  add_output_option(app, o.output, "the map file of the groups (default: standard output)");
  add_limits(app, o, "linked");
  if (!parse_command_line(app, argc, argv)) return 0;
  return run_map_group(o);
}

int form_order(int argc, char **argv) {
  CLI::App app{"The order of the loci in each linkage group from their pairwise recombination fractions; writes "
               "a map file with positions in cM from the fractions between neighbours",
               "gentrax map order"};
  describe_command(app, "gentrax map order cross.loc --map groups.map -o ordered.map");
  map_options o;
  add_input(app, o);
  add_output_option(app, o.output, "the map file in the new order (default: standard output)");
  // When this is absent and the file has no usable groups either, run_map_order forms them with
  // the limits added below. In the other cases those limits have no effect.
  app.add_option("--map", o.map, "map file of the groups (gentrax map group); default: the linkage groups of the file");
  add_limits(app, o, "for a file without groups, as map group");
  add_distance_options(app, o);
  if (!parse_command_line(app, argc, argv)) return 0;
  return run_map_order(o);
}

int form_estimate(int argc, char **argv) {
  CLI::App app{"Map distances for loci in a given order by EM on the hidden Markov model of the cross; writes a "
               "map file in cM",
               "gentrax map estimate"};
  describe_command(app, "gentrax map estimate cross.loc --map ordered.map --map-function kosambi -o cross.map");
  map_options o;
  add_input(app, o);
  add_output_option(app, o.output, "the map file in cM (default: standard output)");
  // Unlike the order form, this one takes no linkage limits: groups formed from linked pairs have
  // no order, and the EM needs one, so run_map_estimate stops when neither the map nor the file
  // gives it.
  app.add_option("--map", o.map, "map file giving the groups and the order (positions, in cM or Mb, start the EM); "
                                 "default: the linkage groups and order of the file");
  add_distance_options(app, o);
  app.add_option("--model", o.model, "errors: runs (alone or in runs of wrong calls, rates learned; default) or "
                                     "independent (each call wrong with --error-prob, as R/qtl's est.map)")
      ->check(CLI::IsMember({"runs", "independent"}));
  app.add_option("--error-prob", o.error_prob, "--model independent: probability of a genotyping error (default 0.01)")
      ->check(CLI::Range(1e-9, 0.5));
  app.add_option("--max-iterations", o.max_iterations, "EM iterations at most per group (default 10000)")
      ->check(CLI::Range(1, 10000000));
  if (!parse_command_line(app, argc, argv)) return 0;
  return run_map_estimate(o);
}

}  // namespace

// Writes the table in blocks of rows: threads fill one string per first locus, then the strings
// are written in locus order. The output is therefore the same for any number of threads, and only
// one block of text is held in memory.
int run_map_rf(const map_options &o) {
  progress_scope shown;
  cross c = read_input(o);
  linkage_data d = pack_loci(c);
  const std::size_t n = c.nloc();
  const unsigned T = std::max(1u, o.threads);
  // the end of the pairs of each locus: the end of its group, or of all loci
  std::vector<std::size_t> end(n, 0);
  // Pairs are taken with the second locus after the first, so an exclusive end is enough. In a
  // group starting at 10 with 5 loci the end is 15, and locus 12 pairs with 13 and 14. An unmapped
  // locus gets its own index plus one, which leaves it no pairs unless --across resets the ends.
  for (const group &g : c.groups)
    for (std::size_t l = g.first; l < g.first + g.count; ++l) end[l] = g.unmapped ? l + 1 : g.first + g.count;
  if (o.across) std::fill(end.begin(), end.end(), n);
  output_file out(o.output);
  out.write("locus1\tlocus2\trf\tlod\n");
  progress("pairs of " + display_name(o.input));
  const std::size_t block = 64;  // rows of the table made at once by each thread
  std::size_t rows = 0;
  // With 4 threads a block is 256 rows. The last block is cut at n.
  for (std::size_t from = 0; from < n; from += block * T) {
    std::size_t to = std::min(n, from + block * T);
    std::vector<std::string> text(to - from);
    std::vector<std::size_t> count(T, 0);
    // Worker t takes rows from + t, from + t + T and so on. Early rows of a group have more
    // partners than late ones, so interleaving spreads the work better than contiguous slices. A
    // row belongs to one worker, as does count[t], so text and counts need no lock.
    for_ranges(T, T, [&](std::size_t t0, std::size_t t1) {
      for (std::size_t t = t0; t < t1; ++t)
        for (std::size_t i = from + t; i < to; i += T)
          for (std::size_t j = i + 1; j < end[i]; ++j) {
            rf_pair p = estimate_pair(d, i, j, o.all ? 2.0 : o.rf_max);
            // Written as a negated test on purpose: comparisons with NaN are false, so a pair
            // without an estimate is dropped here. With --all it passes and is printed as NA.
            if (!o.all && !(p.rf <= o.rf_max && p.lod >= o.limits.lod)) continue;
            std::string &s = text[i - from];
            s.append(c.loci[i].name).push_back('\t');
            s.append(c.loci[j].name).push_back('\t');
            s.append(fixed(p.rf, 6)).push_back('\t');
            s.append(fixed(p.lod, 6)).push_back('\n');
            ++count[t];
          }
    });
    for (const std::string &s : text) out.write(s);
    for (std::size_t k : count) rows += k;
  }
  out.commit();
  progress_done();
  // the table is the data: a summary only when it went to a file
  if (o.output != "-")
    write_summary(fmt("%s: %zu pair%s written (%s), %zu loci, %zu individuals, %s\n", display_name(o.input).c_str(),
                      rows, rows == 1 ? "" : "s", o.all ? "every pair" : fmt("LOD at least %g", o.limits.lod).c_str(),
                      n, c.nind, pop_text(c.type, c.generation).c_str()) +
                      idle_loci(c, d),
                  o.quiet, false);
  return 0;
}

int run_map_group(const map_options &o) {
  progress_scope shown;
  cross c = read_input(o);
  linkage_data d = pack_loci(c);
  progress("linkage groups of " + display_name(o.input));
  grouping g;
  std::vector<locus_group> groups = formed_groups(c, d, o.limits, o.threads, g);
  genetic_map m;
  m.comments.push_back("; linkage groups of " + input_base_name(o.input) + ": " + limits_text(o.limits));
  m.comments.push_back(fmt("; %zu group%s, %zu unlinked %s (not in the map)", groups.size(), groups.size() == 1 ? "" : "s",
                           g.unlinked.size(), g.unlinked.size() == 1 ? "locus" : "loci"));
  for (std::size_t x : g.unlinked) m.comments.push_back("; unlinked  " + c.loci[d.loci[x]].name);
  for (const locus_group &lg : groups) {
    map_group mg;
    mg.name = lg.name;
    // The positions are ranks 0, 1, 2, not distances. They carry the file order through the map
    // file: groups_of sorts by position when map order reads the groups back, and so restores it.
    for (std::size_t k = 0; k < lg.loci.size(); ++k) mg.loci.push_back({c.loci[lg.loci[k]].name, double(k)});
    m.groups.push_back(std::move(mg));
  }
  output_file out(o.output);
  write_map(out, m);
  out.commit();
  progress_done();
  std::string sum = fmt("%s: %zu loci in %zu linkage group%s, %zu unlinked (%s)\n", display_name(o.input).c_str(),
                        c.nloc() - g.unlinked.size(), groups.size(), groups.size() == 1 ? "" : "s", g.unlinked.size(),
                        limits_text(o.limits).c_str());
  for (const locus_group &lg : groups) sum += fmt("group %s: %zu loci\n", lg.name.c_str(), lg.loci.size());
  sum += idle_loci(c, d);
  write_summary(sum, o.quiet, o.output == "-");
  return 0;
}

// Takes groups from the map, from the file, or forms them, in that order of preference. Only the
// membership of a group is used afterwards; positions read with it are ignored, since new ones
// come from the ordered fractions.
int run_map_order(const map_options &o) {
  progress_scope shown;
  cross c = read_input(o);
  linkage_data d = pack_loci(c);
  std::string sum;
  std::size_t missing = 0;
  std::vector<locus_group> groups;
  grouping formed;
  if (o.map.empty() && !file_has_groups(c)) {
    progress("linkage groups of " + display_name(o.input));
    groups = formed_groups(c, d, o.limits, o.threads, formed);
    sum += fmt("%s: no linkage groups in the file: %zu formed (%s), %zu %s unlinked\n", display_name(o.input).c_str(),
               groups.size(), limits_text(o.limits).c_str(), formed.unlinked.size(),
               formed.unlinked.size() == 1 ? "locus" : "loci");
  } else {
    groups = groups_of(c, o.map, missing);
  }
  genetic_map m;
  m.comments.push_back("; loci of " + input_base_name(o.input) + " ordered by their recombination fractions; cM (" +
                       o.map_function + ") from the fractions between neighbours");
  for (const locus_group &lg : groups) {
    progress("ordering group " + lg.name);
    order_result r = order_group(d, lg.loci, o.threads);
    std::vector<double> pos = positions_cm(r.gap_rf, c.type, c.generation, mating_of(o), mapfn_of(o));
    map_group mg;
    mg.name = lg.name;
    // Positions belong to bins and not to loci, so loci sharing a bin get the same one. With bins
    // 0, 0, 1, 2 and positions 0, 3.1 and 7.4 the four loci are written at 0, 0, 3.1 and 7.4.
    for (std::size_t k = 0; k < r.order.size(); ++k) mg.loci.push_back({c.loci[r.order[k]].name, pos[r.bin[k]]});
    m.groups.push_back(std::move(mg));
    sum += fmt("group %s: %zu loci in %zu bins, %.1f cM; neighbours' fractions summed %.4f from the tree, %.4f after "
               "%zu %s of moves\n",
               lg.name.c_str(), lg.loci.size(), r.bins, pos.back(), r.cost_start, r.cost_end, r.passes,
               r.passes == 1 ? "pass" : "passes");
  }
  output_file out(o.output);
  write_map(out, m);
  out.commit();
  progress_done();
  if (missing) sum += fmt("%zu loci of the map are not in %s\n", missing, display_name(o.input).c_str());
  write_summary(sum, o.quiet, o.output == "-");
  return 0;
}

// Works in four steps: starting fractions for the gaps, choice of the error model, EM for each
// group in one or two rounds, and conversion to cM. The vectors loci, start, res and iterations
// all share the index of groups.
int run_map_estimate(const map_options &o) {
  progress_scope shown;
  cross c = read_input(o);
  std::size_t missing = 0;
  std::vector<locus_group> groups = groups_of(c, o.map, missing);
  if (groups.empty())
    fail(display_name(o.input) + ": no linkage group to estimate: the file has no linkage-group headings, so no "
                                 "order (give the groups and order with --map FILE, e.g. from gentrax map order)");
  linkage_data d = pack_loci(c);
  em_params em;
  em.max_iterations = o.max_iterations;
  genetic_map m;
  // the start of each group: the positions given where they are distances, else the pairwise
  // fractions of neighbours
  std::vector<std::vector<std::size_t>> loci;
  // One entry per gap: start[g][k] is the fraction between loci k and k + 1 of group g, in terms
  // of the population and not of one meiosis. It holds the first guesses, and later the estimates
  // of the round just done.
  std::vector<std::vector<double>> start;
  for (const locus_group &lg : groups) {
    const std::size_t n = lg.loci.size();
    // The guard matters because n is unsigned: n - 1 would wrap for an empty group. A single locus
    // gives no gaps. The loops below test k + 1 < n for the same reason.
    std::vector<double> st(n > 0 ? n - 1 : 0);
    bool distances = n > 1;
    for (std::size_t k = 0; k + 1 < n && distances; ++k)
      distances = std::isfinite(lg.positions[k]) && std::isfinite(lg.positions[k + 1]);
    // One missing position, or a span of zero, makes the whole group fall back on pairwise
    // fractions. Positions that are all 0 would otherwise start every gap at no recombination.
    if (distances && lg.positions.back() - lg.positions.front() <= 0) distances = false;
    for (std::size_t k = 0; k + 1 < n; ++k) {
      if (distances) {
        // the map's cM are of one meiosis; EM works on the population's fractions
        double d = std::fabs(lg.positions[k + 1] - lg.positions[k]);
        // For example, a gap of 10 cM is a fraction of about 0.091 by Haldane and 0.099 by
        // Kosambi, before effective_r converts it for the population. Positions in Mb go through
        // the same formula, as if 1 Mb were 1 cM.
        st[k] = effective_r(c.type, c.generation, mating_of(o), mapfn_of(o) == map_function::kosambi ? kosambi_r(d)
                                                                                                    : haldane_r(d));
      } else {
        rf_pair p = estimate_pair(d, lg.loci[k], lg.loci[k + 1], -1);
        // NaN means that no individual tells about this pair; 0.05 then serves merely as a place
        // for the EM to start.
        st[k] = std::isnan(p.rf) ? 0.05 : p.rf;
      }
    }
    loci.push_back(lg.loci);
    start.push_back(std::move(st));
  }
  // runs of wrong calls can be told from double crossovers only where loci stand close: on a map
  // whose neighbours are more than 3 cM apart (the median, at the start) their rates are not
  // learned soundly, and the independent model takes over
  bool runs = o.model == "runs";
  std::string why_independent;
  if (runs) {
    std::vector<double> gaps;
    for (const auto &st : start)
      for (double r : st) gaps.push_back(haldane_cm(meiosis_r(c.type, c.generation, mating_of(o), r)));
    if (!gaps.empty()) {
      // Partial sorting is enough for the median, and with an even number of gaps it is the upper
      // middle one: 1, 2, 4 and 9 give 4, which is over the limit. The check for an empty list
      // covers groups of a single locus.
      std::nth_element(gaps.begin(), gaps.begin() + std::ptrdiff_t(gaps.size() / 2), gaps.end());
      double median = gaps[gaps.size() / 2];
      if (median > 3) {
        runs = false;
        why_independent = fmt("neighbours %.1f cM apart (the median): too far to tell runs of wrong calls from double "
                              "crossovers; independent errors (%g) taken\n", median, o.error_prob);
      }
    }
  }
  std::vector<em_result> res(groups.size());
  // the run-aware model: the rates of the errors learned over all groups at the starting
  // fractions, the fractions estimated, then the rates learned again at those and the fractions
  // once more
  const int rounds = runs ? 2 : 1;
  run_rates rates;
  std::vector<int> iterations(groups.size(), 0);
  for (int round = 0; round < rounds; ++round) {
    if (runs) {
      progress("learning the rates of the errors");
      // Kept to compare with the newly learned rates. If the share of wrong calls goes from 0.0100
      // to 0.0108 and rho from 0.30 to 0.33, both changes are under their limits and the loop ends
      // with the first round's fractions. Either change alone being larger is enough for a second
      // round.
      run_rates before = rates;
      rates = learn_map_rates(c, loci, start, mating_of(o), 0.6, o.threads);
      // the second round only when the rates moved (by a tenth of the share of wrong calls)
      if (round > 0 && std::fabs(wrong_share(rates) - wrong_share(before)) < 0.1 * wrong_share(before) &&
          std::fabs(rates.rho - before.rho) < 0.05)
        break;
    }
    if (round == 0) {
      // each wrong call adds a recombinant to the pairs on either side of it: the neighbours'
      // fractions less twice the share of wrong calls start EM nearer its end, from below,
      // where it climbs fast, rather than from above, where it creeps
      double wrong = runs ? wrong_share(rates) : o.error_prob;
      for (auto &st : start)
        for (double &r : st) r = std::max(1e-4, r - 2 * wrong);
    }
    for (std::size_t gi = 0; gi < groups.size(); ++gi) {
      progress("estimating group " + groups[gi].name);
      // Built anew for each group and round, because the run-aware model depends on the rates just
      // learned. It is released at the end of the pass.
      std::unique_ptr<interval_model> im = runs ? run_aware_model(c, loci[gi], rates, mating_of(o), o.threads)
                                                : independent_error_model(c, loci[gi], o.error_prob, o.threads);
      res[gi] = estimate_rf(*im, start[gi], em);
      iterations[gi] += res[gi].iterations;
      // Feeds the second round: the rates are learned again at these fractions, and the EM resumes
      // from them. Without this the second round would repeat the first one's input.
      start[gi] = res[gi].rf;
    }
  }
  m.comments.push_back("; map of " + input_base_name(o.input) + " in cM (" + o.map_function + "), estimated by EM " +
                       (runs ? std::string("with errors alone or in runs")
                             : fmt("with an error probability of %g", o.error_prob)));
  bool all_converged = true;
  std::string sum = why_independent;
  if (runs)
    sum += fmt("errors: %.5f lone and %.5f runs started per call, a run goes on with %.3f (%.2f%% of calls wrong)\n",
               rates.single, rates.run, rates.rho, 100 * wrong_share(rates));
  for (std::size_t gi = 0; gi < groups.size(); ++gi) {
    const locus_group &lg = groups[gi];
    const em_result &r = res[gi];
    // Judged on the last EM of each group. A group that stopped at the iteration limit is still
    // written to the map; the summary says so and the exit status stays 0.
    all_converged &= r.converged;
    std::vector<double> pos = positions_cm(r.rf, c.type, c.generation, mating_of(o), mapfn_of(o));
    map_group mg;
    mg.name = lg.name;
    // Here each locus has its own position, n - 1 fractions giving n places, unlike in
    // run_map_order, where positions go by bin.
    for (std::size_t k = 0; k < lg.loci.size(); ++k) mg.loci.push_back({c.loci[lg.loci[k]].name, pos[k]});
    m.groups.push_back(std::move(mg));
    // The iterations are the total over both rounds, so they can exceed --max-iterations, which
    // limits a single EM. The likelihood is kept as a natural logarithm and divided by ln 10 for
    // display: -230.26 is shown as about -100.
    sum += fmt("group %s: %zu loci, %.2f cM, %s after %d iteration%s, log10 likelihood %.4f\n", lg.name.c_str(),
               lg.loci.size(), pos.back(), r.converged ? "converged" : "NOT converged", iterations[gi],
               iterations[gi] == 1 ? "" : "s", r.loglik / std::log(10.0));
  }
  // Opened only once all groups are estimated, so a failure during the long computation comes
  // before the output is touched.
  output_file out(o.output);
  write_map(out, m);
  out.commit();
  progress_done();
  if (missing) sum += fmt("%zu loci of the map are not in %s\n", missing, display_name(o.input).c_str());
  if (!all_converged) sum += "some groups did not converge: raise --max-iterations\n";
  write_summary(sum, o.quiet, o.output == "-");
  return 0;
}

// Hands the command line to the form named by its first words. That form declares its options,
// fills a map_options and calls the matching run function, which can also be called directly with
// options set in code.
int cmd_map(int argc, char **argv) {
  return run_form("map", "Maps from the genotypes: recombination fractions, linkage groups, marker order, distances",
                  "step",
                  {{"rf", form_rf, "[OPTIONS] IN.loc -o RF.tsv", "pairwise recombination fractions and LOD scores"},
                   {"group", form_group, "[OPTIONS] IN.loc -o GROUPS.map", "linkage groups from the linked pairs"},
                   {"order", form_order, "[OPTIONS] IN.loc [--map GROUPS.map] -o ORDERED.map",
                    "the order of the loci in each group"},
                   {"estimate", form_estimate, "[OPTIONS] IN.loc [--map ORDERED.map] -o OUT.map",
                    "distances in cM by EM on the model of the cross"}},
                  argc, argv);
}

}  // namespace gx
