// The map file reader and the alphabetical orders of the loci.
#pragma once

namespace gx {

// Reads map_file (known to exist) and links the data's loci per linkage group in map order
// (nchrom, chromname, chromndx, nextloc, prevloc, mappos, unmappedndx); every fault ends the run.
void read_map(int mode);
// stricmp of the names of two loci, given as pointers to their numbers.
int alphabetize(const void *a, const void *b);
// locndx: all loci by name, sort = sort_alpha; short of memory: sort = sort_none.
void alphabetize_loci();
// locndx: the unmapped loci by name, unmapped_nloc of them, sort = sort_map_alpha;
// short of memory: sort = sort_map.
void alphabetize_unmapped_loci();

}  // namespace gx
