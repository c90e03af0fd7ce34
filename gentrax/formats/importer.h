// What both imports share: loci collected one by one with their chromosome and position, unique
// locus names, and at the end the cross in map order, its map and its name table.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "gentrax/formats/mapfile.h"
#include "gentrax/base/model.h"
#include "gentrax/formats/nametable.h"

namespace gx {

// Can the text stand as a locus name in a locus genotype file (and in an R/qtl csv)?
bool usable_name(const std::string &name);
// A name from chromosome and position, at most 20 characters: "chr1_10432", "ld_000123_88" (the end
// of a long chromosome name is kept, where names differ most).
std::string made_name(const std::string &chrom, const std::string &pos);

class import_builder {
 public:
  explicit import_builder(std::size_t nind) : nind_(nind) {}
  // Adds a locus; its name is `wanted` when that is usable and not taken, else one made from the
  // chromosome and position. A name taken before is reported in `duplicate` (else it is left empty).
  // `row` holds nind genotype codes.
  std::string add(const std::string &wanted, name_row info, double position, const std::string &seg,
                  const std::uint8_t *row, const std::string &where, std::string &duplicate);
  std::size_t size() const { return names_.size(); }
  // The loci in map order (chromosomes in the order they first came, positions rising) into c,
  // whose header fields (popname, type, ids, top) the caller sets; the map and name table alike.
  void finish(cross &c, genetic_map &m, std::vector<name_row> &rows);

 private:
  bool take(const std::string &name, const std::string &where);
  std::size_t nind_;
  std::vector<name_row> names_;
  std::vector<double> pos_;
  std::vector<std::string> seg_;
  std::vector<std::uint8_t> geno_;
  std::unordered_map<std::string, std::string> taken_;  // lower-case name: where it came from
};

}  // namespace gx
