// The body of a data file in the ordinary layout, read in pieces on several
// threads.
#pragma once

#include "gxdma/dma_runs.h"

namespace gx {

// Reads the records of loci `first`, first + 1, ... from `in`, which stands
// just past the last genotype of locus first - 1, with the codes of
// genotypes of one width in `codes`; returns the number of the first locus it
// did not read and leaves `in` just past the last genotype of the locus before.
// It reads plain records only, and only where threads and the file allow it;
// the records from the number returned on are left to the reader of one record
// at a time.
int read_records_in_pieces(int first, const run_codes &codes);
// The same for the rows of individuals of a transposed file, from individual `first` on.
int read_rows_in_pieces(int first, const run_codes &codes);

}  // namespace gx
