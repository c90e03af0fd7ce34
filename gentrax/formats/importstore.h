// The loci of a large import held compactly until the end of the input (genotypes one byte
// each in blocks, names and name-table rows in one text each, the name search on hashes), then
// written piece by piece: the locus file, its map and its name table, in map order (chromosomes
// in the order they first came, positions rising), the same bytes as import_builder gives.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "gentrax/base/io.h"
#include "gentrax/base/model.h"

namespace gx {

class import_store {
 public:
  // `where` names the record of a line (or record number) in messages: "x.vcf:12".
  import_store(std::size_t nind, std::function<std::string(long)> where)
      : nind_(nind), where_(std::move(where)) {}
  // The hash of a name as add() wants it for `wanted` (made where the name comes from, on the
  // threads that read it).
  static std::uint64_t hash_name(std::string_view name);
  // Adds a locus, named as import_builder::add names it (a name taken before is reported in
  // `duplicate`, else it is left empty). `rest` is the name-table row after the chromosome and
  // position: id, ref, alt and alleles joined by tabs; `row` holds nind genotype codes.
  void add(std::string_view wanted, std::uint64_t wanted_hash, std::string_view chrom, std::string_view pos,
           std::string_view rest, double position, std::string_view seg, const std::uint8_t *row, long line,
           std::string &duplicate);
  std::size_t size() const { return loci_.size(); }
  // The three files: head gives the top lines and instructions of the locus file (its nind the
  // store's), map_comments the comment lines of the map.
  void write(output_file &dat, output_file &map, output_file &names, const cross &head,
             const std::vector<std::string> &map_comments, unsigned threads) const;

 private:
  struct locus_entry {
    double position;
    std::uint64_t name_at, row_at;  // in names_, rows_
    long line;
    std::uint32_t group, row_len;
    std::uint8_t name_len, seg;
  };
  std::string_view name(std::size_t l) const { return std::string_view(names_).substr(loci_[l].name_at, loci_[l].name_len); }
  const std::uint8_t *genotypes(std::size_t l) const;
  long find(std::string_view name, std::uint64_t h) const;  // the locus of that name (case blind), or -1
  bool take(const std::string &name, std::uint64_t h, long line);
  void place(std::size_t l, std::uint64_t h);
  std::size_t nind_;
  std::function<std::string(long)> where_;
  std::vector<locus_entry> loci_;
  std::string names_, rows_;
  std::vector<std::string> chroms_, segs_;
  std::unordered_map<std::string, std::uint32_t> chrom_index_;
  std::uint32_t last_group_ = 0;
  std::vector<std::vector<std::uint8_t>> blocks_;  // rows_per_block_ loci each
  std::size_t rows_per_block_ = 0;
  // open addressing on the lower-case names: the hash's upper half, and the locus + 1; 0 empty
  std::vector<std::uint64_t> slots_;
};

}  // namespace gx
