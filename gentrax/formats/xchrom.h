// The X chromosome of a backcross or an F2 as R/qtl holds it. Each individual's X is written in two
// classes, a and h, as for a backcross: a = AA (female) or AY (male), h = AB (female) or BY (male);
// F2 females of the cross direction pgm 1 have a = BB, h = AB. Their sexes (and for an F2 the pgm)
// stand in comment lines after the individual IDs ("; sex of individual 12: female, pgm 1"), which
// gxdma copies like the IDs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gentrax/base/model.h"

namespace gx {

struct rqtl_table;

// R/qtl's name of the X chromosome: "X" or "x".
bool is_x_name(std::string_view chrom);
// Group g is an X chromosome whose individuals' sexes are known (the X coding applies).
bool is_x_group(const cross &c, int g);
bool has_x(const cross &c);
// The X loci apart from the others: false for the loci of an X group.
std::vector<bool> autosomal_loci(const cross &c);

// The comment line of one individual's sex; for an F2 with its pgm.
std::string sex_line(std::size_t number, std::uint8_t sex, bool f2);
bool parse_sex_line(std::string_view line, std::size_t &number, std::uint8_t &sex);
// The comment line above the block, saying how X is coded.
std::string x_coding_line(pop type);

// The X of an R/qtl table coded as read.cross codes it (its "sex" and "pgm" phenotype columns
// read as getsex reads them; without them the sexes are inferred from the genotypes as read.cross
// does). What read.cross would warn about is in `notes`; `left_out` when read.cross leaves the
// X out (the genotypes fit no sex).
struct x_import {
  bool any = false, left_out = false;
  std::vector<std::uint8_t> sexes;  // per individual, when `any`
  std::vector<std::string> notes;
};
x_import code_x(rqtl_table &t, pop type);

// How export writes an X genotype of an individual in R/qtl's codes A, H, B ("-": missing or not
// an X genotype); read.cross reads them back with genotypes c("A","H","B",...).
const char *x_rqtl_code(pop type, std::uint8_t sex, std::uint8_t code);

// The class of an X genotype as R/qtl's geno.table counts it: 0 AA, 1 ABf (AB of a female of pgm
// 0), 2 ABr (of pgm 1), 3 BB (females), 4 AY, 5 BY (males); -1 none.
int x_class(pop type, std::uint8_t sex, std::uint8_t code);
inline constexpr const char *x_class_names[6] = {"AA", "ABf", "ABr", "BB", "AY", "BY"};

}  // namespace gx
