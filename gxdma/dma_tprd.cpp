// The transposed reader: the body of a locus genotype file with one row per individual.
#include "gxdma/dma_tprd.h"

#include "mg/mg.h"

namespace gx {

// The transposed reader is not written yet.
void transposed_read_loci() { fatal_line("the transposed layout is not supported yet"); }

}  // namespace gx
