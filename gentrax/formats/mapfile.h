// Map files (linkage groups with loci and positions, as gxdma reads them and Tailcut writes
// them) and the positions they give the loci of a cross.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "gentrax/base/io.h"
#include "gentrax/base/model.h"

namespace gx {

struct map_locus {
  std::string name;
  double position;
};
struct map_group {
  std::string name;  // second word of the group line, lower case, may be empty
  std::vector<map_locus> loci;
};
struct genetic_map {
  std::vector<std::string> comments;  // the comment lines, as written
  std::vector<map_group> groups;
};

// The units of a map's positions. Every map written here says them in one comment line of a fixed
// form, "; map units: cM" or "; map units: Mb"; readers go by that line alone (and by the free
// text of the maps that import wrote before it, "positions in Mb (base pairs / 1,000,000)").
enum class map_units { unknown, cm, mb };
std::string units_comment(map_units u);  // the comment line, without its line end
map_units units_of(const genetic_map &m);
const char *units_name(map_units u);  // "cM", "Mb", "unknown"

genetic_map read_map(const std::string &path);
void write_map(const std::string &path, const genetic_map &m);
// The same into an output file that the caller commits (with the other outputs of its run).
void write_map(output_file &out, const genetic_map &m);

// The line of one locus in a map file, appended to o.
void put_map_locus(std::string &o, std::string_view name, double position);

// Positions for the loci of c: from `map_path` when it is given, else from the map that the file
// names in its "; map file for sorting:" line (looked for beside `input_path`, then as named).
// Returns the map file used, or "" when there is none; loci the map does not name keep NaN.
// `units`, when given, receives the units the map declares (unknown without a map).
std::string load_positions(cross &c, const std::string &input_path, const std::string &map_path,
                           map_units *units = nullptr);

}  // namespace gx
