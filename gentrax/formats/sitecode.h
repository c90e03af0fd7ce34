// The coding of a VCF site from its two parents: which allele is "a", "b" (and "c", "d" in a CP
// family), why a site is skipped, and the genotype code of each offspring call.
#pragma once

#include <cstdint>
#include <string>

#include "gentrax/base/model.h"

namespace gx {

// Why a site gives no locus; `none` for a site that is coded.
enum class skip_reason : std::uint8_t {
  none, multi_allelic, parent_missing, parent_heterozygous, parents_equal, uninformative, no_type, missing_share
};

struct skip_rec {
  skip_reason reason;
  const char *text;  // for the summary line: "12 multi-allelic"
};

inline constexpr skip_rec skip_table[] = {
    {skip_reason::multi_allelic, "multi-allelic"},
    {skip_reason::parent_missing, "a parent missing"},
    {skip_reason::parent_heterozygous, "a parent heterozygous"},
    {skip_reason::parents_equal, "parents equal"},
    {skip_reason::uninformative, "both parents homozygous for different alleles (uninformative)"},
    {skip_reason::no_type, "parents fitting no segregation type"},
    {skip_reason::missing_share, "too many missing calls"},
};

// One call: two allele indices (allele_missing = -1, allele_none = -2 for the second allele of a
// haploid call).
struct call {
  int a1, a2;
};

struct site_coding {
  skip_reason skip = skip_reason::none;
  std::string seg;                       // CP: "abxaa", "aaxab", "abxab", "abxac", "abxcd"
  int letter_allele[4] = {-1, -1, -1, -1};  // the allele index of "a", "b", "c", "d"
};

// How a site with `nallele` alleles (REF and ALT) is coded in a population of `type` whose
// parents have the calls p1 and p2 (for BC1 p1 is the recurrent parent).
site_coding code_site(pop type, std::size_t nallele, call p1, call p2);

// The genotype code of an offspring call at a coded site; the missing code, with `misfit` set,
// for a call that the parents or the population cannot give.
std::uint8_t code_call(pop type, const site_coding &site, call c, bool &misfit);

}  // namespace gx
