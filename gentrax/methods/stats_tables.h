// The TSV tables of gentrax stats (one header row, tab-separated, "NA" where there is no value).
#pragma once

#include <string>
#include <vector>

#include "gentrax/base/io.h"
#include "gentrax/base/model.h"
#include "gentrax/methods/stats.h"

namespace gx {

// printf into a string.
std::string fmt(const char *format, ...) __attribute__((format(printf, 1, 2)));

// record group locus position typed missing missing_share <one column per class> erroneous
// ratio chisq df p
std::string locus_table(const cross &c, const std::vector<locus_stats> &s, unsigned threads = 1);
// The same into an output file, a part at a time.
void write_locus_table(output_file &out, const cross &c, const std::vector<locus_stats> &s, unsigned threads = 1);
// individual id typed missing missing_share heterozygosity crossovers xo_<group>...
std::string individual_table(const cross &c, const std::vector<individual_stats> &s);
// set record group locus (the first locus of a set is the one filter keeps)
std::string duplicate_table(const cross &c, const std::vector<std::vector<std::size_t>> &sets);
// record group locus position females female_missing AA ABf ABr BB males male_missing AY BY p_female
// p_male: the X loci `loci` counted by sex
std::string x_table(const cross &c, const std::vector<std::size_t> &loci, const std::vector<x_locus_stats> &s);
// individual1 id1 individual2 id2 both_typed agree share
std::string pair_table(const cross &c, const std::vector<individual_pair> &pairs);

}  // namespace gx
