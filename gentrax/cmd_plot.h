// gentrax plot as functions: the options of each picture and the picture made from them.
#pragma once

#include <cmath>
#include <string>

namespace gx {

// What every picture takes: the output (its extension picks PNG, SVG or PDF) and the size as
// typed (pixels, or inches with "in").
struct picture_options {
  std::string out, width = "1200", height;
  unsigned threads = 1;
  bool quiet = false;
};

struct geno_plot_options {
  std::string input, cleaned, removed, group;  // cleaned and removed: at most one
  bool positions = false;    // along the map, with the crossovers
  std::string map;           // the map of the positions ("": the one the file names)
  std::string individuals;   // the rows shown: "1-10,25,P7" (numbers from 1, ranges, IDs); "": all
  picture_options picture{"", "1200", "700"};
};

struct qc_plot_options {
  std::string input;
  picture_options picture{"", "1200", "900"};
};

struct scores_plot_options {
  std::string input, loc;  // loc: the locus file scored, whose missing points are left out ("" none)
  double threshold = NAN;  // NaN: none drawn
  picture_options picture{"", "1200", "600"};
};

// Each reads its input, draws and writes the picture; the exit status.
int run_plot_geno(const geno_plot_options &o);
int run_plot_qc(const qc_plot_options &o);
int run_plot_scores(const scores_plot_options &o);

}  // namespace gx
