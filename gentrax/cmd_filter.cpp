// gentrax filter: drops the individuals and loci that fail the limits on missing shares, the
// distortion test and duplication, writes the rest in the same layout and lists what went and why.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "gentrax/cli.h"
#include "gentrax/commands.h"
#include "gentrax/base/error.h"
#include "gentrax/base/io.h"
#include "gentrax/formats/locfile.h"
#include "gentrax/methods/stats.h"
#include "gentrax/methods/stats_tables.h"

namespace gx {

int cmd_filter(int argc, char **argv) {
  CLI::App app{"Drop the individuals and loci that stats finds wanting and write the rest in the same layout",
               "gentrax filter"};
  describe_command(app, "gentrax filter cross.loc --max-missing-locus 0.2 --min-distortion-p 1e-4 -o kept.loc");
  std::string in, out;
  double max_missing_locus = NAN, max_missing_individual = NAN, min_p = NAN;
  bool drop_dups = false;
  app.add_option("input", in, "locus genotype file (\"-\": standard input)")->required();
  app.add_option("-o,--output", out, "the locus genotype file written (\"-\": standard output)")->required();
  app.add_option("--max-missing-individual", max_missing_individual,
                 "drop individuals missing at more than this share of the loci (checked first)")
      ->check(CLI::Range(0.0, 1.0));
  app.add_option("--max-missing-locus", max_missing_locus,
                 "drop loci missing at more than this share of the individuals kept")
      ->check(CLI::Range(0.0, 1.0));
  app.add_option("--min-distortion-p", min_p,
                 "drop loci whose segregation-distortion test gives a p-value below this")
      ->check(CLI::Range(0.0, 1.0));
  app.add_flag("--drop-duplicate-loci", drop_dups,
               "of loci with identical genotypes keep only the first in the file");
  if (!parse_command_line(app, argc, argv)) return 0;

  cross c = read_loc(in);
  std::string list;
  const std::size_t nloc0 = c.nloc(), nind0 = c.nind;
  std::vector<bool> keep_ind(c.nind, true), keep_loc(c.nloc(), true);
  if (!std::isnan(max_missing_individual)) {
    std::vector<individual_stats> is = count_individuals(c, 1);
    for (std::size_t j = 0; j < c.nind; ++j)
      if (is[j].missing_share() > max_missing_individual) {
        keep_ind[j] = false;
        list += fmt("dropped individual %zu (%s): missing at %.1f %% of the loci, more than %g %%\n", j + 1, c.id(j).c_str(),
                    100 * is[j].missing_share(), 100 * max_missing_individual);
      }
    keep(c, {}, keep_ind);
  }
  auto where = [&](std::size_t l) {
    return fmt("locus %s (record %zu, group %s)", c.loci[l].name.c_str(), l + 1, group_label(c, c.loci[l].group).c_str());
  };
  if (!std::isnan(max_missing_locus) || !std::isnan(min_p)) {
    for (std::size_t l = 0; l < c.nloc(); ++l) {
      locus_stats s = count_locus(c, l);
      if (!std::isnan(max_missing_locus) && s.missing_share(c.nind) > max_missing_locus) {
        keep_loc[l] = false;
        list += "dropped " + where(l) + fmt(": missing at %.1f %% of the individuals, more than %g %%\n",
                               100 * s.missing_share(c.nind), 100 * max_missing_locus);
      } else if (!std::isnan(min_p) && !std::isnan(s.p) && s.p < min_p) {
        keep_loc[l] = false;
        list += "dropped " + where(l) + fmt(": segregation distortion, %s p = %.3g, below %g\n", s.ratio.c_str(), s.p, min_p);
      }
    }
  }
  if (drop_dups) {
    for (const auto &set : identical_loci(c)) {
      std::size_t first = set.size();
      for (std::size_t l : set) {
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
  keep(c, keep_loc, {});
  output_file o(out);
  write_loc(o, c);
  o.commit();
  list += fmt("kept %zu of %zu loci and %zu of %zu individuals\n", c.nloc(), nloc0, c.nind, nind0);
  std::fputs(list.c_str(), out == "-" ? stderr : stdout);
  return 0;
}

}  // namespace gx
