// gentrax clean: remove the genotypes that disagree with their neighbourhood, in every linkage group.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "gentrax/methods/clean.h"
#include "gentrax/methods/cleantables.h"
#include "gentrax/methods/stats_tables.h"
#include "gentrax/cmd_clean.h"
#include "gentrax/cli.h"
#include "gentrax/commands.h"
#include "gentrax/base/error.h"
#include "gentrax/base/io.h"
#include "gentrax/formats/locfile.h"
#include "gentrax/formats/xchrom.h"
#include "gentrax/formats/mapfile.h"

namespace gx {

namespace {

// The threshold as typed: one decimal number from 0 to 1, nothing else.
double parse_threshold(const std::string &text) {
  // strtod reads the longest number it can and leaves end just behind it. For 0.7 that is the
  // closing zero byte and the text is accepted; for "0.7," it is the comma and the text is
  // refused. Text that starts with no number leaves end at s.
  const char *s = text.c_str();
  char *end = nullptr;
  double t = std::strtod(s, &end);
  bool number = !text.empty() && end != s && *end == '\0' && std::isfinite(t) &&
                text.find_first_of("xXnN") == std::string::npos;  // no hexadecimal, nan or inf
  if (!number || t < 0 || t > 1)
    throw usage_error("the threshold \"" + text + "\" is not a number between 0 and 1 (advisably 0.5 to 0.99)");
  return t;
}

// --rates S,R,RHO: three numbers, the first two from 0 to 0.2, rho from 0 to below 1.
run_rates parse_rates(const std::string &text) {
  run_rates r;
  double *to[3] = {&r.single, &r.run, &r.rho};
  std::size_t at = 0;
  for (int k = 0; k < 3; ++k) {
    // Cuts the text at the commas. In 0.005,0.002,0.3 the parts start at 0, 6 and 12; the last has
    // no comma after it, so end is npos and substr takes the rest.
    std::size_t end = text.find(',', at);
    std::string part = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    char *stop = nullptr;
    double x = std::strtod(part.c_str(), &stop);
    bool ok = !part.empty() && *stop == '\0' && std::isfinite(x) && part.find_first_of("xXnN") == std::string::npos &&
              (k == 2 ? x >= 0 && x < 1 : x > 0 && x <= 0.2);
    // The first two parts must be followed by a comma and the third must not. Two numbers alone
    // fail at k = 1, where the comma is missing, and four fail at k = 2, where one comma is left
    // over.
    if (!ok || (k < 2) != (end != std::string::npos))
      throw usage_error("--rates \"" + text + "\" is not three numbers S,R,RHO (a lone error and a run of errors starting "
                        "at a locus, each above 0 and at most 0.2, and a run going on, from 0 to below 1; e.g. 0.005,0.002,0.3)");
    *to[k] = x;
    at = end + 1;
  }
  return r;
}

// The rates of hmm and each group's highest error LOD, for the summary.
std::string rates_summary(const cross &c, const clean_result &r, const clean_options &o, std::size_t width) {
  std::string t;
  if (o.hmm.fixed)
    t += "error rates given (--rates); highest error LOD of each group:\n";
  else if (r.rates.sample > 0)
    t += fmt("error rates learned by EM (%d rounds on %zu individuals, then one over all); each group's as its "
             "own calls give them;\nhighest error LOD of each group:\n", r.rates.iterations, r.rates.sample);
  else
    t += fmt("error rates learned by EM (%d rounds); each group's as its own calls give them; highest error LOD "
             "of each group:\n", r.rates.iterations);
  t += fmt("%-*s %10s %10s %10s %10s %10s\n", int(width), "group", "lone", "run start", "run goes", "wrong", "top LOD");
  auto row = [&](const std::string &label, const run_rates &x, double top) {
    t += fmt("%-*s %10.5f %10.5f %10.4f %10.5f", int(width), label.c_str(), x.single, x.run, x.rho, wrong_share(x));
    t += std::isfinite(top) ? fmt(" %10.2f\n", top) : fmt(" %10s\n", "-");
  };
  double top = -HUGE_VAL;
  for (std::size_t i = 0; i < c.groups.size(); ++i)
    if (smoothed(c.groups[i]) && !is_x_group(c, int(i))) {
      // With --rates one set of rates holds for the whole file, so each row repeats r.rates.all.
      // The results are indexed like c.groups, skipped groups included, which is why the loop runs
      // over indices and does not count the groups it prints.
      row(group_label(c.groups[i]), o.hmm.fixed ? r.rates.all : r.rates.group[i], r.groups[i].max_lod);
      top = std::max(top, r.groups[i].max_lod);
    }
  row("all", r.rates.all, top);
  return t;
}

// errorlod and hmm with a LOD cut: a group none of whose points reach it is named on standard error.
void warn_unreached(const cross &c, const clean_result &r, const clean_options &o, const std::string &file) {
  for (std::size_t i = 0; i < c.groups.size(); ++i) {
    if (!smoothed(c.groups[i]) || is_x_group(c, int(i)) || r.groups[i].points == 0) continue;
    const double top = r.groups[i].max_lod;
    // The cut is strict, as the summary's "above" says: with --lod 3 a highest LOD of exactly 3
    // means that nothing went over the limit, so the group is named.
    if (top > o.lod.lod) continue;
    if (std::isfinite(top))
      std::fprintf(stderr, "gentrax clean: %s: group %s: no call reaches LOD %g; the highest is %.1f\n", file.c_str(),
                   group_label(c.groups[i]).c_str(), o.lod.lod, top);
    else
      std::fprintf(stderr, "gentrax clean: %s: group %s: no call reaches LOD %g; no call has an error LOD\n",
                   file.c_str(), group_label(c.groups[i]).c_str(), o.lod.lod);
  }
}

}  // namespace

// Works in two stages: a file with loci but no heading is refused whatever the map says; one with
// headings is compared with the positions, if a map supplied them. run_clean calls it before
// judging, since points are scored against their neighbours in file order.
std::string map_order_problem(const cross &c, const std::string &name, const std::string &map) {
  const std::string fix = "sort it along the map with gxdma first (gxdma i=" + (name == input_name("-") ? "FILE" : base_name(name)) +
                          " m=" + (map.empty() ? "MAP" : map) + " o=SORTED.loc o s)";
  bool headings = false;
  for (const group &g : c.groups) headings = headings || g.heading;
  if (!headings && c.nloc() > 0)
    return name + ": no \"; linkage group\" heading: the loci stand as typed, not in map order; " + fix;
  if (map.empty()) return "";
  for (const group &g : c.groups) {
    if (!smoothed(g)) continue;
    int way = 0;  // +1 rising, -1 falling, 0 not yet known
    // One past the group's end means that no locus with a known position has been seen yet. The
    // test below checks against the same bound, so the first known locus is remembered without
    // being compared.
    std::size_t last = g.first + g.count;
    for (std::size_t l = g.first; l < g.first + g.count; ++l) {
      double p = c.loci[l].position;
      // A locus without a position is passed over and last stays where it is, so the known loci on
      // either side of it are compared with each other.
      if (std::isnan(p)) continue;
      // Equal positions say nothing about direction. Positions 0, 5, 5, 3 set way to +1 at the
      // first 5, pass the second and fail at 3; 9, 4, 1 is accepted, since a group may run
      // backwards as long as it does not turn.
      if (last < g.first + g.count && p != c.loci[last].position) {
        int step = p > c.loci[last].position ? 1 : -1;
        if (way == 0) way = step;
        if (step != way)
          return name + ":" + std::to_string(c.loci[l].line) + ": linkage group " + group_label(g) +
                 " is not in the order of " + map + ": locus " + c.loci[l].name + " at " + fmt("%g", p) +
                 " follows " + c.loci[last].name + " at " + fmt("%g", c.loci[last].position) + "; " + fix;
      }
      last = l;
    }
  }
  return "";
}

// Adds up the counts of the groups first and prints afterwards, because the first line already
// needs the totals. The adding loop and the table loop must skip the same groups, or the "all" row
// would not be the sum of the rows above it.
std::string clean_summary(const cross &c, const clean_result &r, const clean_options &o, const std::string &file) {
  std::string t;
  const bool smooth = o.method == clean_method::smooth;
  group_summary all;
  std::size_t groups = 0, unmapped = 0, width = 5;
  for (std::size_t i = 0; i < c.groups.size(); ++i) {
    const group &g = c.groups[i];
    if (g.unmapped) unmapped += g.count;
    if (!smoothed(g) || is_x_group(c, int(i))) continue;
    ++groups;
    width = std::max(width, group_label(g).size());
    const group_summary &s = r.groups[i];
    all.loci += s.loci;
    all.points += s.points;
    all.removed += s.removed;
    for (std::size_t k = 0; k < all.would.size(); ++k) all.would[k] += s.would[k];
  }
  char limit[96];
  // The wording follows what decided the cut. hmm with --lod falls through to the last branch,
  // since it cuts at a LOD as errorlod does; an expected F1 that is nan leads to the plain
  // posterior wording.
  if (o.method == clean_method::hmm && !o.hmm_lod && o.hmm_f1 && !std::isnan(r.rates.expected_f1))
    std::snprintf(limit, sizeof limit, "posterior of an error above %g, the cut of the best expected F1, %.2f", r.cut,
                  r.rates.expected_f1);
  else if (o.method == clean_method::hmm && !o.hmm_lod)
    std::snprintf(limit, sizeof limit, "posterior of an error above %g", r.cut);
  else
    std::snprintf(limit, sizeof limit, smooth ? "threshold %g" : "error LOD above %g", smooth ? o.threshold : o.lod.lod);
  t += fmt("%s: %zu of %zu points removed (%s) in %zu linkage group%s, %zu individuals\n", file.c_str(),
               all.removed, all.points, limit, groups, groups == 1 ? "" : "s", c.nind);
  if (groups > 0) {
    t += fmt("points removed at each %s:\n", smooth ? "threshold" : "error-LOD limit");
    t += fmt("%-*s %8s %10s", int(width), "group", "loci", "points");
    for (double x : smooth ? summary_thresholds : summary_lods) t += fmt(" %9g", x);
    t += '\n';
    auto row = [&](const std::string &label, const group_summary &s) {
      t += fmt("%-*s %8zu %10zu", int(width), label.c_str(), s.loci, s.points);
      for (std::size_t k : s.would) t += fmt(" %9zu", k);
      t += '\n';
    };
    for (std::size_t i = 0; i < c.groups.size(); ++i)
      if (smoothed(c.groups[i]) && !is_x_group(c, int(i))) row(group_label(c.groups[i]), r.groups[i]);
    row("all", all);
    if (o.method == clean_method::hmm) t += rates_summary(c, r, o, width);
  }
  if (unmapped > 0)
    t += fmt("%zu unmapped %s not smoothed: %s in no linkage group\n", unmapped,
                 unmapped == 1 ? "locus is" : "loci are", unmapped == 1 ? "it stands" : "they stand");
  if (groups == 0) t += fmt("the file holds no linkage group: nothing was smoothed\n");
  if (has_x(c))
    t += fmt("chromosome X left out: the %s treats every chromosome as an autosome; its loci are written as they were\n",
             smooth ? "neighbourhood score" : "error model");
  return t;
}

// Takes the command by value, as it completes the settings in cmd.clean through o. Conflicts
// between options are found before the input is read; then come the checks that need the file and
// its map, and only after those are the outputs opened.
int run_clean(clean_command cmd) {
  clean_options &o = cmd.clean;
  const std::string &in = cmd.input, &out = cmd.output;
  o.lod.ri_sib = cmd.ri_mating == "sib";
  o.method = cmd.method == "smooth" ? clean_method::smooth
             : cmd.method == "hmm"  ? clean_method::hmm
                                    : clean_method::errorlod;
  if (o.method != clean_method::hmm && !cmd.rates.empty())
    throw usage_error("--rates belongs to --method hmm; --method errorlod takes --error-prob");
  if (o.method != clean_method::hmm && !cmd.cut.empty())
    throw usage_error("--cut belongs to --method hmm; --method errorlod cuts at --lod, smooth at -t");
  if (o.method == clean_method::smooth && cmd.cm_per_mb > 0)
    throw usage_error("--cm-per-mb belongs to the model methods (--method errorlod or hmm); smooth uses no distances");
  if (o.method == clean_method::hmm) {
    if (cmd.error_prob_given)
      throw usage_error("--error-prob belongs to --method errorlod; --method hmm learns its error rates, or takes them "
                        "from --rates S,R,RHO");
    // The flag is copied because o.lod.lod holds a default: the number alone would not tell
    // whether the user asked for a cut at a LOD instead of at a posterior.
    o.hmm_lod = cmd.lod_given;
    if (!cmd.rates.empty()) {
      o.hmm.start = parse_rates(cmd.rates);
      o.hmm.fixed = true;
    }
    if (!cmd.cut.empty()) {
      if (o.hmm_lod) throw usage_error("--cut and --lod are two cuts of --method hmm: give one of them");
      if (cmd.cut == "f1") {
        o.hmm_f1 = true;
      } else {
        char *end = nullptr;
        o.hmm_cut = std::strtod(cmd.cut.c_str(), &end);
        // The range is tested through a negation so that nan, for which both comparisons are
        // false, is refused too. Both ends are excluded: 0 and 1 fail, 0.9 passes.
        if (*end != '\0' || !(o.hmm_cut > 0 && o.hmm_cut < 1))
          throw usage_error("--cut \"" + cmd.cut + "\" is neither a posterior above 0 and below 1 nor f1");
      }
    }
  }
  o.lod.mapfn = cmd.map_function == "kosambi" ? map_function::kosambi : map_function::haldane;
  o.scores = !cmd.scores.empty();
  if (o.method == clean_method::smooth) {
    if (cmd.threshold.empty()) throw usage_error("the threshold is missing: -t, a number between 0 and 1 (e.g. -t 0.7)");
    o.threshold = parse_threshold(cmd.threshold);
  } else if (!cmd.threshold.empty()) {
    throw usage_error(o.method == clean_method::hmm
                          ? "-t belongs to --method smooth; --method hmm removes the points whose posterior of an "
                            "error is above 0.5, or whose LOD exceeds --lod"
                          : "-t belongs to --method smooth; --method errorlod removes the points whose LOD exceeds --lod");
  }
  // Counts the outputs sent to standard output. Since -o defaults to "-", --removed - without -o
  // already makes 2 and is refused.
  int to_stdout = (out == "-") + (cmd.removed == "-") + (cmd.scores == "-");
  if (to_stdout > 1) throw usage_error("only one of -o, --removed and --scores can be standard output");

  const std::string name = input_name(in);
  progress_scope shown;
  progress("reading " + name);
  cross c = read_loc(in);
  value_coding v;
  // smooth reads the map only when given (its score needs the order alone); errorlod needs positions
  map_units units = map_units::unknown;
  // load_positions returns the map it used and reports the units through its last argument. With
  // smooth and no --map the name stays empty, which limits the order check below to the headings.
  std::string map_used =
      o.method == clean_method::smooth && cmd.map.empty() ? "" : load_positions(c, in, cmd.map, &units);
  if (o.method != clean_method::smooth) {
    if (units == map_units::mb && !(cmd.cm_per_mb > 0))
      fail(name + ": the map " + map_used + " gives positions in Mb, not cM; give the rate of the cross with "
           "--cm-per-mb R (cM per Mb), or a map in cM with --map FILE");
    if (cmd.cm_per_mb > 0) {
      if (units != map_units::mb)
        throw usage_error("--cm-per-mb turns positions in Mb into cM, but " +
                          (map_used.empty() ? std::string("no map was found")
                                            : "the map " + map_used + " does not say \"" + units_comment(map_units::mb) + "\""));
      // Must happen before the model sees any distance. The factor is above 0, so the order of the
      // loci is unchanged, but the message of the order check shows the converted positions.
      for (locus &l : c.loci) l.position *= cmd.cm_per_mb;
    }
  }
  std::string disorder = map_order_problem(c, name, map_used);
  if (!disorder.empty()) fail(disorder);
  if (o.method == clean_method::smooth) {
    v = coding_of(c, name);
    if (!v.why_not.empty()) fail(v.why_not);
  } else {
    // All groups are checked before the first is judged, so one that the model cannot take stops
    // the run before an output is opened. The count made on the way decides how the threads are
    // shared out.
    unsigned groups = 0;
    for (const group &g : c.groups) {
      if (!smoothed(g) || is_x_group(c, int(&g - c.groups.data()))) continue;
      std::string why = errorlod_unsupported(c, g, o.lod);
      if (!why.empty()) fail(name + ": linkage group " + group_label(g) + ": " + why);
      ++groups;
    }
    // the groups run side by side; threads left over share out the individuals of each group
    o.lod.threads = std::max(1u, o.threads / std::max(1u, groups));
    // With 8 threads and 3 groups each group gets 2; with 2 threads and 5 groups the division
    // gives 0 and is raised to 1. The command line writes the settings common to both models into
    // o.lod, so hmm gets its copies here; a new common setting needs a line too.
    o.hmm.threads = o.lod.threads;
    o.hmm.mapfn = o.lod.mapfn;
    o.hmm.spacing = o.lod.spacing;
    o.hmm.ri_sib = o.lod.ri_sib;
  }

  output_file cleaned(out);
  std::unique_ptr<output_file> removed, scores;
  if (!cmd.removed.empty()) removed = std::make_unique<output_file>(cmd.removed);
  if (o.scores) {
    scores = std::make_unique<output_file>(cmd.scores);
    scores->write(score_table_header(c));
  }
  progress("judging the points of " + name);
  // scores is null unless --scores was given, so the callback may be called only when o.scores is
  // set. v is filled for smooth and stays as constructed for the model methods. The table's header
  // has to be written before this call, which adds the rows.
  clean_result r = judge_cross(c, v, o, [&](const std::string &rows) { scores->write(rows); });
  progress("writing " + output_name(out));
  apply_removals(c, r.removed);
  write_loc(cleaned, c, o.threads);
  if (removed) {
    if (o.method == clean_method::hmm)
      write_hmm_removal_table(*removed, c, r.removed);
    else
      write_removal_table(*removed, c, r.removed, o.method == clean_method::errorlod);
  }
  // The cleaned file is committed last, after both tables, and the summary follows once all are
  // done. An error thrown on the way skips the commits that remain.
  if (scores) scores->commit();
  if (removed) removed->commit();
  cleaned.commit();
  progress_done();
  write_summary(clean_summary(c, r, o, name), cmd.quiet, to_stdout > 0);
  // A LOD limit can be out of reach only where the cut is made at a LOD, so smooth and hmm with a
  // posterior cut are left out.
  if (o.method == clean_method::errorlod || (o.method == clean_method::hmm && o.hmm_lod)) warn_unreached(c, r, o, name);
  return 0;
}

int cmd_clean(int argc, char **argv) {
  CLI::App app{"Removes the genotypes that disagree with their neighbourhood, every linkage group on its own",
               "gentrax clean"};
  describe_command(app, "gentrax clean cross.loc -t 0.7 -o cleaned.loc --removed removed.tsv");
  clean_command cmd;
  clean_options &o = cmd.clean;
  app.add_option("IN.loc", cmd.input, "locus genotype file as gxdma writes it (- for standard input)")->required();
  // Kept as text so that run_clean can tell a missing threshold from a typed one, and so that
  // parse_threshold words the error.
  app.add_option("-t,--threshold", cmd.threshold,
                 "smooth: remove a point scoring below minus this, a number from 0 to 1");
  add_output_option(app, cmd.output, "cleaned locus file (default: standard output)");
  app.add_option("--removed", cmd.removed, "table of the removed points (TSV)");
  app.add_option("--scores", cmd.scores, "table of every point's score (TSV)");
  add_threads_option(app, o.threads);
  add_quiet_option(app, cmd.quiet);
  app.add_option("--method", cmd.method,
                 "smooth (neighbourhood score, default), errorlod (error LOD along the map) or hmm (errors alone and in "
                 "runs, rates learned from the data)")
      ->check(CLI::IsMember({"smooth", "errorlod", "hmm"}));
  auto *error_prob_opt = app.add_option("--error-prob", o.lod.error_prob, "errorlod: probability of a genotyping error (default 0.01)")
      ->check(CLI::Range(1e-9, 0.5));
  auto *lod_opt = app.add_option("--lod", o.lod.lod,
                                 "errorlod: remove a point whose error LOD exceeds this (default 3); hmm: the same, "
                                 "instead of a posterior of an error above 0.5");
  app.add_option("--cut", cmd.cut,
                 "hmm: remove a point whose posterior of an error is above this (default 0.5), or f1: the cut of the "
                 "highest expected F1");
  app.add_option("--rates", cmd.rates,
                 "hmm: fix the rates S,R,RHO (lone error, run start, run going on) instead of learning them");
  app.add_option("--cm-per-mb", cmd.cm_per_mb, "errorlod, hmm: cM per Mb, to use a map of positions in Mb")
      ->check(CLI::PositiveNumber);
  app.add_option("--map-function", cmd.map_function, "errorlod, hmm: haldane (default) or kosambi")
      ->check(CLI::IsMember({"haldane", "kosambi"}));
  app.add_option("--spacing", o.lod.spacing, "errorlod, hmm: cM between neighbouring loci for a file without positions")
      ->check(CLI::NonNegativeNumber);
  app.add_option("--ri-mating", cmd.ri_mating, "errorlod, hmm: RI lines made by selfing (default) or sib mating")
      ->check(CLI::IsMember({"selfing", "sib"}));
  add_map_option(app, cmd.map);
  if (!parse_command_line(app, argc, argv)) return 0;
  // Known only after parsing. The count shows that an option was typed even when its value equals
  // the default: --lod 3 leaves the number as it was but switches hmm to a LOD cut.
  cmd.lod_given = lod_opt->count() > 0;
  cmd.error_prob_given = error_prob_opt->count() > 0;
  return run_clean(cmd);
}

}  // namespace gx
