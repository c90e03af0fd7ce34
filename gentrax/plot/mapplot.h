// Two maps side by side: for each linkage group of the first map a pair of bars, the first map's
// on the left and the second's on the right (the group of the same name, else the one sharing
// most loci), a tick per locus on each, and a line joining the ticks of the same locus. Each map
// is scaled to its own longest group, so a map in cM can stand beside one in Mb.
#pragma once

#include <string>
#include <vector>

#include "gentrax/formats/mapfile.h"
#include "gentrax/plot/draw.h"

namespace gx {

// where a pair of bars stands, for the tests
struct map_pair_layout {
  std::string group;        // the first map's group
  std::string other;        // the second map's group it is set beside ("" for none)
  double left_x = 0, right_x = 0, top = 0, height = 0;
  double left_min = 0, left_max = 0, right_min = 0, right_max = 0;  // the positions at top and bottom
  std::size_t shared = 0;   // loci joined by a line
};

struct map_layout {
  std::vector<map_pair_layout> pairs;
  double left_scale = 0, right_scale = 0;  // pixels per unit of each map
};

// The colour of the lines joining the loci: those that keep their rank in the group, and those
// that move.
inline constexpr rgb same_rank_colour = hex(0x0072B2), moved_colour = hex(0xD55E00);

map_layout draw_map_compare(canvas &cv, const genetic_map &a, const genetic_map &b, const std::string &a_name,
                            const std::string &b_name, const std::string &title);

}  // namespace gx
