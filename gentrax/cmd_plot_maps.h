// gentrax plot rf and plot map as functions: their options and the picture made from them.
#pragma once

#include <string>

#include "gentrax/cmd_plot.h"

namespace gx {

struct rf_plot_options {
  std::string input;
  double lod_max = 12;  // the LOD drawn as full red
  picture_options picture{"", "1000", "860"};
};

struct map_plot_options {
  std::string left, right;  // the two map files
  picture_options picture{"", "1200", "700"};
};

int run_plot_rf(const rf_plot_options &o);
int run_plot_map(const map_plot_options &o);

// The forms of gentrax plot for them (argv[0] the form's name).
int plot_rf(int argc, char **argv);
int plot_map(int argc, char **argv);

}  // namespace gx
