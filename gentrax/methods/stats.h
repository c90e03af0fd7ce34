// The numbers that are checked before a map is trusted, as pure functions on a cross: genotype
// counts and the segregation-distortion test per locus, missing shares, heterozygosity and
// obligate crossovers per individual, near-identical individuals and identical loci.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "gentrax/base/model.h"

namespace gx {

// The genotype classes counted for a population type: their codes and written forms, in the
// order of the columns of the locus table (a h b c d; CP: aa ab bb a- b- ac ad bc bd).
struct class_set {
  std::vector<std::uint8_t> codes;
  std::vector<std::string> names;
};
class_set genotype_classes(const cross &c);

struct locus_stats {
  std::array<long, 10> count{};  // by genotype code (missing and erroneous not included)
  long typed = 0, missing = 0, erroneous = 0;  // erroneous ("?") points count as missing too
  std::string ratio;             // the ratio tested, "1:2:1", "1:1", "1:3", "1:1:1:1"; "" for none
  std::vector<std::uint8_t> tested;  // the classes the test compares, in the order of `ratio`
  double chisq = NAN, p = NAN;   // NaN when no test could be made
  int df = 0;
  double missing_share(std::size_t nind) const { return nind ? double(missing) / double(nind) : 0.0; }
};

// Upper tail of the chi-square distribution with df degrees of freedom.
double chisq_upper(double x, int df);

// Pearson's goodness-of-fit test of counts against a ratio: the statistic, its degrees of
// freedom and p-value. No test (NaN) when the counts sum to 0.
void goodness_of_fit(const std::vector<long> &counts, const std::vector<double> &ratio, double &chisq,
                     int &df, double &p);

// Counts and the distortion test of one locus. The ratio follows the population type (and for
// CP the segregation type): 1:2:1 of a, h, b for F2 and IM; 1:3 of a to c (or b to d) for an F2
// locus with dominant scores and no h (a and c only, or b and d only), and where full and
// dominant scores are mixed, 1:2:1 fitted by EM to the shares scored each way (5 classes, 2 df); 1:1 of a, h for BC1 and of a, b for RI, DH and haploids;
// CP: abxab 1:2:1 of aa, ab, bb; aaxab and abxaa 1:1 of aa, ab; abxac 1:1:1:1 of aa, ab, ac, bc;
// abxcd 1:1:1:1 of ac, ad, bc, bd.
locus_stats count_locus(const cross &c, std::size_t l);
// Every locus, spread over `threads`.
std::vector<locus_stats> count_loci(const cross &c, unsigned threads = 1);

struct individual_stats {
  long typed = 0, missing = 0;
  long het = 0, homo = 0;        // fully known heterozygous and homozygous points
  std::vector<long> crossovers;  // per group (-1 for the unmapped loci and where none are counted)
  long total_crossovers = 0;
  double missing_share() const { return typed + missing ? double(missing) / double(typed + missing) : 0.0; }
  double heterozygosity() const { return het + homo ? double(het) / double(het + homo) : NAN; }
};

// Whether obligate crossovers are counted for this population type (not for CP, whose phases
// are not known from the genotypes alone).
bool counts_crossovers(const cross &c);

// Per individual: missing share, heterozygosity and the least number of crossovers along each
// linkage group (in file order) that explains its genotypes; partly known genotypes (c, d)
// take whichever state costs least. Work is spread over `threads`; the result does not depend on it.
std::vector<individual_stats> count_individuals(const cross &c, unsigned threads = 1);

// The least number of crossovers along one individual's genotypes at the given loci.
long obligate_crossovers(pop type, const std::uint8_t *codes, std::size_t n, std::size_t stride);

struct individual_pair {
  std::size_t first, second;  // individuals, first < second
  long both_typed, agree;
  double share() const { return both_typed ? double(agree) / double(both_typed) : 0.0; }
};

// Pairs of individuals whose genotypes agree at more than `min_share` of the loci both have
// typed (and at least one such locus), found with bit sets of the loci per genotype class;
// sorted by first, second.
std::vector<individual_pair> similar_individuals(const cross &c, double min_share, unsigned threads = 1);

// Sets of loci whose genotypes (missing points included) are identical, each in file order,
// the sets ordered by their first locus; found by sorting a hash of each locus's genotypes (made
// on `threads`) and comparing the rows of equal hashes.
std::vector<std::vector<std::size_t>> identical_loci(const cross &c, unsigned threads = 1);

// The X chromosome counted apart (a file with sex lines): per X locus the females' AA, ABf, ABr,
// BB and the males' hemizygous AY, BY (x_class_names, the classes of R/qtl's geno.table), the
// missing points of each sex, and the 1:1 test of the two classes in each sex (females: AA:AB,
// or BB:AB for pgm 1). Erroneous points and codes that are no X genotype count as missing.
struct x_locus_stats {
  std::array<long, 6> count{};
  long females = 0, males = 0, female_missing = 0, male_missing = 0;
  double p_female = NAN, p_male = NAN;
};
std::vector<std::size_t> x_loci(const cross &c);
x_locus_stats count_x_locus(const cross &c, std::size_t l);

// The name of a group for tables and messages: its name, or its number, or "unmapped".
std::string group_label(const cross &c, int g);

}  // namespace gx
