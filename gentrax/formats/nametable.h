// The name table that import writes beside its output: for every locus the chromosome, position,
// ID and alleles it came with, so that long IDs are not lost and export can write them back.
//
//   locus  chrom  pos  id  ref  alt  alleles      (tab-separated, with this header row)
//
// alleles: the allele of the letters a, b (and c, d in a CP family), comma-separated; "." where
// the data came without alleles (an R/qtl file); alt is "." for a site without ALT allele.
#pragma once

#include <string>
#include <vector>

#include "gentrax/base/io.h"

namespace gx {

struct name_row {
  std::string locus, chrom, pos, id, ref, alt, alleles;
};

inline constexpr char name_table_header[] = "locus\tchrom\tpos\tid\tref\talt\talleles";

void write_names(output_file &out, const std::vector<name_row> &rows);
std::vector<name_row> read_names(const std::string &path);

// The comment line of a data file that names its name table ("; name table:   x.names.tsv"),
// and the name given by such a line among `lines` ("" when there is none).
std::string names_line(const std::string &file);
std::string named_names(const std::vector<std::string> &lines);

}  // namespace gx
