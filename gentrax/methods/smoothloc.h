// The input file of smooth: seven comment lines, the four instructions on lines 8 to 11, the
// heading of one linkage group and its records, genotypes a, b and -.
#pragma once

#include <string>

#include "gentrax/base/io.h"
#include "gentrax/base/model.h"
#include "gentrax/methods/smoothing.h"

namespace gx {

// The linkage group g of c as smooth reads it: the class of value +1 written a, that of -1 b,
// every other code (missing, "?") "-". `source` names the file it comes from.
cross smooth_input(const cross &c, const group &g, const value_coding &v, const std::string &source);

// Writes it (the layout of gxdma, which smooth reads by position).
void write_smooth_input(output_file &out, const cross &c, const group &g, const value_coding &v,
                        const std::string &source);

}  // namespace gx
