// The two tables of gentrax clean: the removed points and the score of every point (TSV with a
// header row; other commands read them).
#pragma once

#include <string>
#include <vector>

#include "gentrax/base/io.h"
#include "gentrax/base/model.h"
#include "gentrax/methods/smoothing.h"

namespace gx {

// The removal table: "group locus record individual id genotype score" (the last column named
// "lod" for the error LOD), one row per removed point, values "%.4f".
void write_removal_table(output_file &out, const cross &c, const std::vector<removal> &removed, bool lod);

// The removal table of the run-aware model: "group locus record individual id genotype posterior
// lod kind", kind "lone" or "run", the posterior "%.6f", the LOD "%.4f".
void write_hmm_removal_table(output_file &out, const cross &c, const std::vector<removal> &removed);

// The score table's header row "group locus <id 1> ... <id n>".
std::string score_table_header(const cross &c);
// One row: the group, the locus, every score "%.2f" (NaN, a point not judged, as 0.00).
void put_score_row(std::string &out, const std::string &group, const std::string &locus, const double *score,
                   std::size_t n);
// x as "%.2f" gives it.
void put_fixed2(std::string &out, double x);

}  // namespace gx
