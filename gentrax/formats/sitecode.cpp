// Coding of VCF sites from the parents' calls, for the inbred-based types and for CP families.
#include "gentrax/formats/sitecode.h"

#include <algorithm>

#include "gentrax/formats/vcfio.h"

namespace gx {

namespace {

// Half calls such as 0/. count as missing too. A haploid call does not, since its second allele is
// allele_none, which second() replaces.
bool missing_call(call c) { return c.a1 < 0 || c.a2 == allele_missing; }
// A haploid call counts as homozygous.
int second(call c) { return c.a2 == allele_none ? c.a1 : c.a2; }
bool homozygous(call c) { return c.a1 == second(c); }

site_coding skipped(skip_reason why) {
  site_coding s;
  s.skip = why;
  return s;
}

// Each parent's alleles are sorted first, so the comparisons below don't depend on the order in
// which a call was written. Letters left unset stay -1.
site_coding code_cp(call p1, call p2) {
  int p = std::min(p1.a1, second(p1)), q = std::max(p1.a1, second(p1));
  int r = std::min(p2.a1, second(p2)), s = std::max(p2.a1, second(p2));
  site_coding c;
  int *l = c.letter_allele;
  if (p == q && r == s) return skipped(p == r ? skip_reason::parents_equal : skip_reason::uninformative);
  if (r == s) {  // ab x aa: "a" is the allele the parents share
    // For 0/1 x 1/1 the shared allele 1 becomes "a" and 0 becomes "b".
    if (r != p && r != q) return skipped(skip_reason::no_type);
    c.seg = "abxaa", l[0] = r, l[1] = r == p ? q : p;
  } else if (p == q) {
    if (p != r && p != s) return skipped(skip_reason::no_type);
    c.seg = "aaxab", l[0] = p, l[1] = p == r ? s : r;
  } else if (p == r && q == s) {
    c.seg = "abxab", l[0] = p, l[1] = q;
  } else if (p == r || p == s || q == r || q == s) {
    // Both parents are heterozygous here and their pairs differ, so exactly one allele is shared.
    // For 0/1 x 1/2 that is 1, giving a=1, b=0, c=2.
    int shared = (p == r || p == s) ? p : q;
    c.seg = "abxac", l[0] = shared, l[1] = shared == p ? q : p, l[2] = shared == r ? s : r;
  } else {
    c.seg = "abxcd", l[0] = p, l[1] = q, l[2] = r, l[3] = s;
  }
  return c;
}

// The two-letter codes each segregation type allows.
struct seg_codes {
  const char *seg;
  const char *codes[4];
};
inline constexpr seg_codes seg_table[] = {
    {"abxaa", {"aa", "ab", nullptr, nullptr}}, {"aaxab", {"aa", "ab", nullptr, nullptr}},
    {"abxab", {"aa", "ab", "bb", nullptr}},    {"abxac", {"aa", "ab", "ac", "bc"}},
    {"abxcd", {"ac", "ad", "bc", "bd"}},
};

bool allowed(const std::string &seg, std::uint8_t code) {
  for (const auto &r : seg_table) {
    if (seg != r.seg) continue;
    for (const char *t : r.codes)
      if (t && genotype_code(true, t) == code) return true;
  }
  return false;
}

}  // namespace

// The order of the tests decides which reason is reported: a site with three alleles and a
// heterozygous parent counts as multi-allelic. CP leaves before the allele limit, as it can use up
// to four.
site_coding code_site(pop type, std::size_t nallele, call p1, call p2) {
  if (missing_call(p1) || missing_call(p2)) return skipped(skip_reason::parent_missing);
  if (type == pop::CP) return code_cp(p1, p2);
  if (nallele > 2) return skipped(skip_reason::multi_allelic);
  if (!homozygous(p1) || !homozygous(p2)) return skipped(skip_reason::parent_heterozygous);
  // Both parents are homozygous by now, so their first alleles tell all.
  if (p1.a1 == p2.a1) return skipped(skip_reason::parents_equal);
  site_coding c;
  c.letter_allele[0] = p1.a1;
  c.letter_allele[1] = p2.a1;
  return c;
}

// A missing call is not a misfit; callers can tell the two apart only by the flag, as both return
// the missing code.
std::uint8_t code_call(pop type, const site_coding &site, call c, bool &misfit) {
  misfit = false;
  const bool cp = type == pop::CP;
  const std::uint8_t miss = missing_code(cp);
  if (missing_call(c)) return miss;
  const int alleles[2] = {c.a1, second(c)};
  if (!cp) {  // the common case, once per call of the file: no search
    const int x = site.letter_allele[0], y = site.letter_allele[1];
    if ((alleles[0] != x && alleles[0] != y) || (alleles[1] != x && alleles[1] != y)) {
      misfit = true;
      return miss;
    }
    // Counts the "b" alleles: with a=1 and b=0, the call 0/1 gives 1 (g_h) and 0/0 gives 2 (g_b).
    int bs = (alleles[0] == y) + (alleles[1] == y);
    std::uint8_t code = bs == 0 ? g_a : bs == 1 ? g_h : g_b;
    switch (type) {
      case pop::DH: case pop::DH1: case pop::DH2: case pop::HAP: case pop::HAP1: misfit = code == g_h; break;
      case pop::BC1: misfit = code == g_b; break;
      default: break;
    }
    return misfit ? miss : code;
  }
  char letter[2];
  for (int k = 0; k < 2; ++k) {
    const int *l = site.letter_allele;
    // Unset letters cannot match, because the alleles of a call that is not missing are never -1.
    const int *hit = std::find(l, l + 4, alleles[k]);
    if (hit == l + 4) {
      misfit = true;
      return miss;
    }
    letter[k] = char('a' + (hit - l));
  }
  std::uint8_t code = genotype_code(true, std::string_view(letter, 2));
  // Known alleles can still pair impossibly: in abxaa, "bb" is a misfit.
  misfit = !allowed(site.seg, code);
  return misfit ? miss : code;
}

}  // namespace gx
