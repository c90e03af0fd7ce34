// The transposed reader: the body of a locus genotype file with one row per individual.
#pragma once

namespace gx {

void transposed_read_loci();

}  // namespace gx
