// gentrax stats as functions: the options, the counts, the summary text and the whole command.
#pragma once

#include <string>
#include <vector>

#include "gentrax/base/model.h"
#include "gentrax/methods/stats.h"

namespace gx {

struct stats_options {
  std::string input, output, map;  // output: the prefix of the tables ("" : the input's name)
  bool pairs = false;
  double pair_share = 0.95;
  unsigned threads = 1;
  bool quiet = false;
};

// Everything that stats counts in one file.
struct stats_counts {
  std::vector<locus_stats> loci;
  std::vector<individual_stats> individuals;
  std::vector<std::vector<std::size_t>> identical;  // sets of loci with identical genotypes
  bool with_pairs = false;
  double pair_share = 0.95;
  std::vector<individual_pair> pairs;
  std::vector<std::size_t> x_loci;  // chromosome X, counted apart by sex
  std::vector<x_locus_stats> x;
};

stats_counts count_stats(const cross &c, bool pairs, double pair_share, unsigned threads);

// The summary that stats prints: the file (`name` as it is called in messages), distortion, the
// loci and individuals most often missing, crossovers, duplicates and the files `written`.
std::string stats_summary(const cross &c, const std::string &name, const stats_counts &s,
                          const std::vector<std::string> &written);

// The prefix of the tables when none is given: the input without its extension ("stats" for
// standard input).
std::string stats_prefix(const std::string &input);

// Reads the file, writes the tables and prints the summary; the exit status.
int run_stats(const stats_options &o);

}  // namespace gx
