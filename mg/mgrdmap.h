// The map file reader and the alphabetical orders of the loci.
#pragma once

namespace gx {

void read_map(int mode);
int alphabetize(const void *a, const void *b);
void alphabetize_loci();
void alphabetize_unmapped_loci();

}  // namespace gx
