// gentrax filter: drops the individuals and loci that fail the limits on missing shares, the
// distortion test and duplication, writes the rest in the same layout and lists what went and why.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "gentrax/cmd_filter.h"
#include "gentrax/cli.h"
#include "gentrax/commands.h"
#include "gentrax/base/error.h"
#include "gentrax/base/io.h"
#include "gentrax/formats/locfile.h"
#include "gentrax/methods/stats.h"
#include "gentrax/methods/stats_tables.h"

namespace gx {

// Individuals go first, so the shares and p-values of the loci count only those that remain. Loci
// are merely marked in keep_loc and leave the cross together at the end; until then an index l
// still means the same record, and l + 1 in the list is its number in the cross as it came in.
std::string filter_cross(cross &c, const filter_options &o) {
  std::string list;
  const std::size_t nloc0 = c.nloc(), nind0 = c.nind;
  std::vector<bool> keep_ind(c.nind, true), keep_loc(c.nloc(), true);
  if (!std::isnan(o.max_missing_individual)) {
    std::vector<individual_stats> is = count_individuals(c, o.threads);
    // The share must exceed the limit: with 0.25 and 200 loci, 50 missing keeps the individual and
    // 51 drops it. The numbers and IDs in the list are taken before keep runs, while j still
    // counts the individuals as they were read.
    for (std::size_t j = 0; j < c.nind; ++j)
      if (is[j].missing_share() > o.max_missing_individual) {
        keep_ind[j] = false;
        list += fmt("dropped individual %zu (%s): missing at %.1f %% of the loci, more than %g %%\n", j + 1, c.id(j).c_str(),
                    100 * is[j].missing_share(), 100 * o.max_missing_individual);
      }
    keep(c, {}, keep_ind);
  }
  auto where = [&](std::size_t l) {
    return fmt("locus %s (record %zu, group %s)", c.loci[l].name.c_str(), l + 1, group_label(c, c.loci[l].group).c_str());
  };
  if (!std::isnan(o.max_missing_locus) || !std::isnan(o.min_p)) {
    // One pass serves both limits. A locus over the missing limit is listed for that alone, as the
    // distortion test sits in the else branch; a locus whose p is NaN has nothing to compare and
    // passes that test.
    for (std::size_t l = 0; l < c.nloc(); ++l) {
      locus_stats s = count_locus(c, l);
      if (!std::isnan(o.max_missing_locus) && s.missing_share(c.nind) > o.max_missing_locus) {
        keep_loc[l] = false;
        list += "dropped " + where(l) + fmt(": missing at %.1f %% of the individuals, more than %g %%\n",
                               100 * s.missing_share(c.nind), 100 * o.max_missing_locus);
      } else if (!std::isnan(o.min_p) && !std::isnan(s.p) && s.p < o.min_p) {
        keep_loc[l] = false;
        list += "dropped " + where(l) + fmt(": segregation distortion, %s p = %.3g, below %g\n", s.ratio.c_str(), s.p, o.min_p);
      }
    }
  }
  if (o.drop_duplicate_loci) {
    for (const auto &set : identical_loci(c)) {
      std::size_t first = set.size();
      for (std::size_t l : set) {
        // A locus already marked for missing calls or distortion is passed over here, so it is not
        // listed a second time.
        if (!keep_loc[l]) continue;
        if (first == set.size()) {
          first = l;
          continue;
        }
        keep_loc[l] = false;
        list += "dropped " + where(l) + ": genotypes identical to those of " + c.loci[first].name + "\n";
      }
    }
  }
  // The only removal of loci, made after the last use of where() and of the indices in keep_loc.
  // The closing line then sets the new sizes against those saved on entry.
  keep(c, keep_loc, {});
  list += fmt("kept %zu of %zu loci and %zu of %zu individuals\n", c.nloc(), nloc0, c.nind, nind0);
  return list;
}

// The output is opened only once reading and filtering have succeeded, so an unreadable input ends
// the run before the output file is touched. The summary follows the commit and is told whether
// the data went to standard output.
int run_filter(const filter_options &o) {
  progress_scope shown;
  progress("reading " + input_name(o.input));
  cross c = read_loc(o.input, o.threads);
  progress("filtering");
  std::string list = filter_cross(c, o);
  progress("writing " + output_name(o.output));
  output_file f(o.output);
  write_loc(f, c, o.threads);
  f.commit();
  write_summary(list, o.quiet, o.output == "-");
  return 0;
}

// A limit that is not given stays NaN and its check is skipped, which differs from giving 0:
// --max-missing-locus 0 drops a locus with a single missing call.
int cmd_filter(int argc, char **argv) {
  CLI::App app{"Drop the individuals and loci that stats finds wanting and write the rest in the same layout",
               "gentrax filter"};
  describe_command(app, "gentrax filter cross.loc --max-missing-locus 0.2 --min-distortion-p 1e-4 -o kept.loc");
  filter_options o;
  app.add_option("input", o.input, "locus genotype file (\"-\": standard input)")->required();
  add_output_option(app, o.output, "the locus genotype file written (\"-\": standard output)")->required();
  app.add_option("--max-missing-individual", o.max_missing_individual,
                 "drop individuals missing at more than this share of the loci (checked first)")
      ->check(CLI::Range(0.0, 1.0));
  app.add_option("--max-missing-locus", o.max_missing_locus,
                 "drop loci missing at more than this share of the individuals kept")
      ->check(CLI::Range(0.0, 1.0));
  app.add_option("--min-distortion-p", o.min_p,
                 "drop loci whose segregation-distortion test gives a p-value below this")
      ->check(CLI::Range(0.0, 1.0));
  app.add_flag("--drop-duplicate-loci", o.drop_duplicate_loci,
               "of loci with identical genotypes keep only the first in the file");
  add_threads_option(app, o.threads);
  add_quiet_option(app, o.quiet);
  if (!parse_command_line(app, argc, argv)) return 0;
  return run_filter(o);
}

}  // namespace gx
