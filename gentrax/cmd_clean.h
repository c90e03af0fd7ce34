// gentrax clean as functions: the options as typed, the summary text and the whole command.
#pragma once

#include <string>

#include "gentrax/base/model.h"
#include "gentrax/methods/clean.h"

namespace gx {

// The command line of clean. The method's own settings (threads, error model) are in `clean`;
// the fields as typed are read by run_clean.
struct clean_command {
  std::string input, output = "-", removed, scores, map;
  std::string threshold;          // -t as typed ("" when not given)
  std::string method = "smooth";  // smooth, errorlod or hmm
  std::string map_function = "haldane", ri_mating = "selfing";
  bool lod_given = false;         // --lod given (hmm: cut at the LOD instead of the posterior)
  bool error_prob_given = false;  // --error-prob given (errorlod's only)
  std::string rates, cut;         // hmm: --rates S,R,RHO and --cut P|f1 as typed ("" when not given)
  double cm_per_mb = 0;           // --cm-per-mb (0: not given)
  clean_options clean;
  bool quiet = false;
};

// Why the loci of c do not stand in map order, "" when they do: a file with no linkage-group
// heading was never sorted, its loci stand as typed (what check reports as "no linkage-group
// heading"); with positions from a map (`map` names it, "" for none), the known positions of
// each group must run one way. `name` names the file in the message, which tells the fix.
std::string map_order_problem(const cross &c, const std::string &name, const std::string &map);

// The summary of a run: the points removed and, per group, what each summary threshold (or LOD
// limit) would remove. `file` names the input in messages.
std::string clean_summary(const cross &c, const clean_result &r, const clean_options &o, const std::string &file);

// Reads, judges and writes; the exit status. A wrong combination of options throws usage_error.
int run_clean(clean_command cmd);

}  // namespace gx
