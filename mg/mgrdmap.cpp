// The map file reader and the alphabetical orders of the loci.
#include "mg/mgrdmap.h"

#include "mg/mg.h"

namespace gx {

// The map reader and the alphabetical orders are not written yet.
void read_map(int) { fatal_line("map files are not supported yet"); }
int alphabetize(const void *, const void *) { return 0; }
void alphabetize_loci() { fatal_line("alphabetical order is not supported yet"); }
void alphabetize_unmapped_loci() { fatal_line("alphabetical order is not supported yet"); }

}  // namespace gx
