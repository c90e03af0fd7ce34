// The pictures of gentrax plot: the genotype matrix with the points that cleaning removed, the
// quality panels of stats, and the distribution of the neighbourhood scores.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gentrax/plot/draw.h"
#include "gentrax/base/model.h"
#include "gentrax/methods/stats.h"

namespace gx {

// The code that marks a removed point in the genotypes to be drawn.
inline constexpr std::uint8_t code_removed = 200;

struct legend_entry {
  rgb colour;
  std::string label;
};

// The colour of every genotype code of the cross's population type (missing in grey, erroneous
// in reddish purple, removed in black), and the legend of those that the type uses.
std::vector<rgb> genotype_palette(const cross &c);
std::vector<legend_entry> genotype_legend(const cross &c, bool with_removed);

// The matrix of loci [first, first + count) by individuals as cols x rows pixels: locus i falls
// in column i * cols / count, individual j in row j * rows / nind, and a pixel holding several
// cells takes the mean of their colours. Work is spread over `threads` columns at a time; the
// result does not depend on it.
raster genotype_raster(const cross &c, std::size_t first, std::size_t count, int cols, int rows, unsigned threads);

// Where the matrix was drawn, for the tests to find their cells.
struct geno_layout {
  double x = 0, y = 0, w = 0, h = 0;
  int cols = 0, rows = 0;
};

// The genotype picture: title and subtitle, the matrix of the loci [first, first + count) with
// the linkage groups labelled and parted by white lines, individuals labelled where they fit,
// and the legend.
geno_layout draw_geno(canvas &cv, const cross &c, std::size_t first, std::size_t count, const std::string &title,
                      const std::string &subtitle, bool with_removed, unsigned threads);

// The genotype picture along the map: the loci of each linkage group among [first, first +
// count) at their positions (`unit`, "cM" or "Mb", names the axis), the groups side by side in
// proportion to their lengths, each locus's colour reaching halfway to its neighbours (a pixel
// of several loci shows their mean colour), an axis of positions under each group, and each
// individual's crossovers (a change between two fully known genotypes at neighbouring typed
// loci) marked by a dark line halfway between the two loci. Loci without a position and
// the unmapped loci are left out; `left_out` tells how many. No locus with a position: an
// input_error. `crossovers` counts them (a to b in an F2 or IM as two).
geno_layout draw_geno_positions(canvas &cv, const cross &c, std::size_t first, std::size_t count,
                                const std::string &title, const std::string &subtitle, bool with_removed,
                                const std::string &unit, unsigned threads, std::size_t *left_out = nullptr,
                                std::size_t *crossovers = nullptr);

// Marks the points that a removal table (of gentrax clean --removed) lists as removed; returns
// how many. A row naming a locus or individual that the cross lacks ends with an input_error.
std::size_t mark_removed(cross &c, const std::string &table_path);
// Marks the points that were typed in c and are missing or changed in the cleaned file of the
// same loci and individuals (matched by name and by ID or number); returns how many.
std::size_t mark_cleaned(cross &c, const cross &cleaned, const std::string &cleaned_path);

// A text label of a point: the point and the size of the text in; where the text's box went out
// (its top-left corner) and whether it found a place.
struct label_place {
  double px = 0, py = 0, w = 0, h = 0;
  double x = 0, y = 0;
  bool placed = false;
};
// Places the labels in the order given (the most important first), each beside its point (right,
// left, above, below, or a line higher or lower on either side), wholly inside the box [x0, x1) x
// [y0, y1) and over no label placed before; one that finds no such place is left out. Returns how
// many were left out.
std::size_t place_labels(std::vector<label_place> &labels, double x0, double y0, double x1, double y1);

// The quality picture: per locus the missing share and -log10 p of the distortion test with the
// line of 0.05 / the loci tested; per individual the missing share and the crossovers; outliers
// named where their names find room inside the panel (the panel's title says how many did not).
void draw_qc(canvas &cv, const cross &c, const std::vector<locus_stats> &ls, const std::vector<individual_stats> &is,
             const std::string &title);

// Neighbourhood scores, counted in bins of 0.01 from -1.00 to 1.00.
struct score_histogram {
  std::vector<long> bins = std::vector<long>(201, 0);
  long total = 0;
  long below(double limit) const;  // scores below the limit
  bool scored_known = false;       // the locus file scored was given: its missing points are left out
  long missing = 0;                // those left out
};
// A score table of gentrax clean --scores (TSV with a header row "group locus ...") or
// smooth's Results.txt (a locus name and its scores on each line). Both write a missing point
// as 0.00; with the locus file that was scored (`scored`, matched by locus name, the scores in
// the order of its individuals) the missing and erroneous points are left out and counted.
score_histogram read_scores(const std::string &path, const cross *scored = nullptr, const std::string &scored_name = "");
void add_score(score_histogram &h, double score);

// The histogram of the scores on a log count axis; with a threshold t (not NaN) the line at -t
// and the number of points whose score lies below it, which cleaning removes.
void draw_scores(canvas &cv, const score_histogram &h, double threshold, const std::string &title);

}  // namespace gx
