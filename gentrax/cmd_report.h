// gentrax report as functions: the options, the page and the whole command.
#pragma once

#include <string>

#include "gentrax/base/model.h"

namespace gx {

struct report_options {
  std::string input, cleaned, output, map;  // cleaned: "" for none
  unsigned threads = 1;
  bool quiet = false;
};

// The HTML page of a cross (`name` as messages call its file): the summary of stats, the
// genotypes (before and, with a cleaned file, after cleaning; along the map where the loci have
// positions, `map_used` naming the map), the quality panels, what the
// error model finds, and the tables of the loci, the individuals and the identical loci.
// `cleaned` may be null; `cleaned_name` names it.
std::string report_page(const cross &c, const std::string &name, const cross *cleaned, const std::string &cleaned_name,
                        const std::string &map_used, unsigned threads);

// Reads the files, writes the page and says what it holds; the exit status.
int run_report(const report_options &o);

}  // namespace gx
