// R/qtl's csv and csvr tables (read.cross formats "csv" and "csvr"): one reader into a plain table
// of texts, one writer of a cross; and the phenotype file that import keeps for the way back.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "gentrax/base/io.h"

namespace gx {

struct rqtl_marker {
  std::string name, chrom, pos;  // pos "" when the file has no positions
  long line = 0;                 // csvr: the marker's row; csv: the name row
};

struct rqtl_table {
  bool csvr = false, positions = false;
  std::vector<std::string> pheno_names;          // the phenotype columns, "id" among them
  std::vector<std::vector<std::string>> pheno;   // per individual, one text per phenotype
  std::vector<std::string> ids;                  // the id column, or the numbers 1, 2, ...
  int id_column = -1;                            // index into pheno_names, -1 when none
  std::vector<rqtl_marker> markers;
  std::vector<std::uint8_t> geno;                // our one-letter codes, marker-major
};

enum class rqtl_form { csv, csvr, detect };
// Reads a csv or csvr table (detect: the form told by its first two rows, whatever its name). `codes` are the file's codes of AA, AB, BB, not BB
// and not AA (R/qtl's genotypes argument); "-", "NA" and empty fields are missing. Rows of
// unequal length and codes that are none of these fail with their line.
rqtl_table read_rqtl(const std::string &path, rqtl_form form, const std::vector<std::string> &codes);

// Splits one line at commas; fields in double quotes may hold commas ("" is a quote).
std::vector<std::string> csv_fields(const std::string &line);

// The phenotype file: a csv with a header row of phenotype names and one row per individual,
// its IDs in the column "id" (import adds that column first where the R/qtl file had none).
void write_phenotypes(output_file &out, const rqtl_table &t);
struct pheno_file {
  std::vector<std::string> names;
  std::vector<std::vector<std::string>> rows;
  int id_column = -1;
};
pheno_file read_phenotypes(const std::string &path);

// The comment line of a data file that names its phenotype file, and the name in such a line.
std::string phenotypes_line(const std::string &file);
std::string named_phenotypes(const std::vector<std::string> &lines);

// A table as export writes it: rows in the csv layout, written in either form.
struct rqtl_out {
  std::vector<std::string> pheno_names;          // "id" among them
  std::vector<std::vector<std::string>> pheno;   // per individual
  std::vector<std::string> markers, chroms, positions;  // positions empty: no position row
  // the written genotype of a marker and an individual ("A", "-")
  std::function<std::string_view(std::size_t marker, std::size_t individual)> genotype;
};
void write_rqtl(output_file &out, const rqtl_out &t, bool csvr);

}  // namespace gx
