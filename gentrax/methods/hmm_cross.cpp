// The models of the population types for the error LODs.
#include "gentrax/methods/hmm_cross.h"

#include <cctype>
#include <cmath>

namespace gx {

double haldane_r(double cm) { return 0.5 * (1.0 - std::exp(-cm / 50.0)); }
double kosambi_r(double cm) { return 0.5 * std::tanh(cm / 50.0); }

double effective_r(pop type, int generation, ri_mating mating, double r) {
  switch (type) {
    case pop::RI:
      r = mating == ri_mating::selfing ? r * 2 / (1 + 2 * r) : r * 4 / (1 + 6 * r);
      break;
    case pop::IM:
      if (generation > 2) r = 0.5 * (1.0 - (1.0 - 2.0 * r) * std::pow(1.0 - r, generation - 2));
      break;
    default:
      break;
  }
  return r < 1e-14 ? 1e-14 : r;
}

hmm_cross one_letter_model(pop type, bool b_parent) {
  hmm_cross m;
  const std::uint8_t s0 = 1, s1 = 2, s2 = 4;
  switch (type) {
    case pop::F2:
    case pop::IM:
      m.nstates = 3;
      m.init = {0.25, 0.5, 0.25, 0};
      m.mask[g_a] = s0;
      m.mask[g_h] = s1;
      m.mask[g_b] = s2;
      m.mask[g_c] = s1 | s2;  // not a
      m.mask[g_d] = s0 | s1;  // not b
      m.f2_partial = true;
      break;
    case pop::BC1:
      m.init = {0.5, 0.5, 0, 0};
      if (b_parent) {  // states h, b
        m.mask[g_h] = s0;
        m.mask[g_b] = s1;
      } else {  // states a, h
        m.mask[g_a] = s0;
        m.mask[g_h] = s1;
      }
      break;
    case pop::RI:
      // fully inbred lines: "c" (not a) can only be b, "d" (not b) only a; a heterozygote is
      // residual, no error of the model, and tells nothing
      m.init = {0.5, 0.5, 0, 0};
      m.mask[g_a] = m.mask[g_d] = s0;
      m.mask[g_b] = m.mask[g_c] = s1;
      break;
    default:  // DH, DH1, DH2, HAP, HAP1
      m.init = {0.5, 0.5, 0, 0};
      m.mask[g_a] = s0;
      m.mask[g_b] = s1;
      break;
  }
  return m;
}

bool backcross_to_b(const cross &c) {
  for (std::uint8_t g : c.geno) {
    if (g == g_a) return false;
    if (g == g_b) return true;
  }
  return false;
}

namespace {

char lower(char ch) { return char(std::tolower(static_cast<unsigned char>(ch))); }

}  // namespace

bool cp_locus_masks(const locus &l, std::array<std::uint8_t, 10> &mask) {
  mask.fill(0);
  if (l.seg.size() != 5 || lower(l.seg[2]) != 'x' || l.phase.size() != 2) return false;
  char p[2] = {lower(l.seg[0]), lower(l.seg[1])};
  char m[2] = {lower(l.seg[3]), lower(l.seg[4])};
  // the alleles on haplotypes 0 and 1 of each parent; phase 1 swaps them, "-" is allowed only
  // for a parent with two equal alleles
  char hp[2], hm[2];
  auto place = [](const char *alleles, char phase, char *hap) {
    if (phase == '-') {
      if (alleles[0] != alleles[1]) return false;
      hap[0] = hap[1] = alleles[0];
    } else if (phase == '0' || phase == '1') {
      if (alleles[0] == alleles[1]) return false;
      hap[0] = alleles[phase == '1'];
      hap[1] = alleles[phase != '1'];
    } else {
      return false;
    }
    return true;
  };
  if (!place(p, l.phase[0], hp) || !place(m, l.phase[1], hm)) return false;
  static const char *const codes[9] = {"aa", "ab", "bb", "a-", "b-", "ac", "ad", "bc", "bd"};
  for (int code = 0; code < 9; ++code) {
    const char *t = codes[code];
    for (int i = 0; i < 2; ++i)
      for (int k = 0; k < 2; ++k) {
        char x = hp[i], y = hm[k];
        bool fits = t[1] == '-' ? (x == t[0] || y == t[0])
                                : ((x == t[0] && y == t[1]) || (x == t[1] && y == t[0]));
        if (fits) mask[code] = std::uint8_t(mask[code] | (1u << (2 * i + k)));
      }
    if (mask[code] == 15) mask[code] = 0;  // allows every state: tells nothing
  }
  return true;
}

void transition(int nstates, double r, double *t) {
  double s = 1.0 - r;
  if (nstates == 2) {
    t[0] = s, t[1] = r;
    t[2] = r, t[3] = s;
  } else if (nstates == 3) {
    t[0] = s * s, t[1] = 2 * r * s, t[2] = r * r;
    t[3] = r * s, t[4] = s * s + r * r, t[5] = r * s;
    t[6] = r * r, t[7] = 2 * r * s, t[8] = s * s;
  } else {
    double two[2][2] = {{s, r}, {r, s}};
    for (int a = 0; a < 4; ++a)
      for (int b = 0; b < 4; ++b) t[a * 4 + b] = two[a >> 1][b >> 1] * two[a & 1][b & 1];
  }
}

}  // namespace gx
