// The transposed reader: the body of a locus genotype file with one row per individual.
#pragma once

namespace gx {

// Reads `data_file` in the transposed layout (title row, annotation rows, one row per
// individual) into the same tables as the locus-row reader. Expects the header checked,
// allocate_memory() called, `in` free and, when translating, the translation table read.
// `trans_file` keeps the value it had when the reader started.
void transposed_read_loci();

}  // namespace gx
