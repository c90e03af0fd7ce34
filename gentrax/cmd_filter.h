// gentrax filter as functions: the options, the filtering of a cross and the whole command.
#pragma once

#include <cmath>
#include <string>

#include "gentrax/base/model.h"

namespace gx {

struct filter_options {
  std::string input, output;
  double max_missing_locus = NAN, max_missing_individual = NAN, min_p = NAN;  // NaN: no limit
  bool drop_duplicate_loci = false;
  unsigned threads = 1;
  bool quiet = false;
};

// Drops from c the individuals and loci that fail the limits; returns the list of what went and
// why, one line each, and a last line of what was kept.
std::string filter_cross(cross &c, const filter_options &o);

// Reads, filters and writes; the exit status.
int run_filter(const filter_options &o);

}  // namespace gx
