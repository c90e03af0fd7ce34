// gentrax map as functions: the options of its four steps and each step run from them.
#pragma once

#include <string>

#include "gentrax/methods/linkage_group.h"

namespace gx {

struct map_options {
  std::string input, output = "-";
  std::string map;                // order, estimate: the groups (and order) of a map file; "" none
  std::string pop;                // a population type taken instead of the file's; "" the file's
  linkage_limits limits;          // --lod and --max-rf of group and order
  double rf_max = 1;              // rf: rows at this fraction or less
  bool all = false, across = false;  // rf: every pair; pairs across groups
  std::string map_function = "haldane", ri_mating = "selfing";
  std::string model = "runs";     // estimate: runs or independent
  double error_prob = 0.01;       // estimate, independent model
  int max_iterations = 10000;     // estimate, per group and round
  unsigned threads = 1;
  bool quiet = false;
};

// Each reads its input, works and writes its output and summary; the exit status.
int run_map_rf(const map_options &o);
int run_map_group(const map_options &o);
int run_map_order(const map_options &o);
int run_map_estimate(const map_options &o);

}  // namespace gx
