// The map file reader and the alphabetical order of loci.
#pragma once

#include <string>
#include <vector>

namespace gx {

// Markers of the map lists.
inline constexpr int chain_start = -1;
inline constexpr int chain_end = -2;
inline constexpr int not_in_map = -3;
inline constexpr int no_locus = -4;

// The loci of the data, as the map reader sees them.
struct map_loci {
  int nloc;
  const std::vector<std::string> &locname;
  int (*find)(const char *name);  // the first locus of that name (case ignored), else -1
};

// The map's order of the data's loci: per linkage group its name (lower case, empty when not
// named) and its first locus, and the loci linked in map order; the loci the map does not name
// linked in the order of the data from unmappedndx on.
struct map_order {
  int nchrom = 0;
  std::vector<std::string> chromname;
  std::vector<int> chromndx;
  std::vector<int> nextloc;
  std::vector<int> prevloc;
  std::vector<float> mappos;
  int unmappedndx = no_locus;
};

// Reads the map file `name` (known to exist) and links the data's loci per linkage group in map
// order. Only the mode gxdma uses exists: map loci missing from the data are skipped, data loci
// missing from the map become unmapped. Every fault ends the run.
void read_map_file(const std::string &name, const map_loci &loci, map_order &order);

// Sorts the locus numbers of `ndx` by their names in `names`, compared as stricmp does.
void sort_by_name(std::vector<int> &ndx, const std::vector<std::string> &names);

}  // namespace gx
