// The population types and the genotype codes of locus files: one table of each, read by gxdma
// and gentrax alike.
#pragma once

#include <cstddef>
#include <cstdint>

namespace codes {

// --- population types ---

enum : int { pop_ri = 0, pop_im, pop_bc1, pop_f2, pop_dh, pop_dh1, pop_dh2, pop_hap, pop_hap1, pop_cp };

struct population {
  const char *text;     // written form in the popt instruction
  int code;             // pop_ri .. pop_cp, the row's own index
  bool has_generation;  // RI and IM carry a generation number
  bool two_letter;      // genotypes from genotypes2 (CP), else genotypes1
  bool has_segtype;     // the annotations a locus may carry
  bool has_clastype;
  bool has_phasetype;
  const char *about;    // what the cross is, for messages and help
};

inline constexpr population populations[] = {
    {"RI", pop_ri, true, false, false, true, false, "recombinant inbred lines (RI<generation>)"},
    {"IM", pop_im, true, false, false, true, false, "intermated population (IM<generation>)"},
    {"BC1", pop_bc1, false, false, false, false, false, "first backcross"},
    {"F2", pop_f2, false, false, false, true, false, "F2 intercross"},
    {"DH", pop_dh, false, false, false, false, true, "doubled haploids"},
    {"DH1", pop_dh1, false, false, false, false, false, "doubled haploids (DH1)"},
    {"DH2", pop_dh2, false, false, false, false, false, "doubled haploids (DH2)"},
    {"HAP", pop_hap, false, false, false, false, true, "haploids"},
    {"HAP1", pop_hap1, false, false, false, false, false, "haploids (HAP1)"},
    {"CP", pop_cp, false, true, true, true, true, "full-sib family of two heterozygous parents"},
};

constexpr bool rows_in_code_order() {
  for (std::size_t i = 0; i < sizeof populations / sizeof populations[0]; ++i)
    if (populations[i].code != int(i)) return false;
  return true;
}
static_assert(rows_in_code_order(), "a population's row is found by its code");

// --- genotype codes ---
// One byte per observation. One-letter types: 0 a, 1 h, 2 b, 3 c, 4 d, 5 missing.
// CP: 0 aa, 1 ab, 2 bb, 3 a-, 4 b-, 5 ac, 6 ad, 7 bc, 8 bd, 9 missing. Both: 99 erroneous.

struct genotype {
  const char *text;   // written form; the first row of a code is its canonical form
  std::uint8_t code;
  char letter;        // the character the readers match (one-letter table only)
};

inline constexpr std::uint8_t genotype1_missing = 5;  // "-"
inline constexpr std::uint8_t genotype2_missing = 9;  // "--"
inline constexpr std::uint8_t genotype_error = 99;    // "?" or "??"

inline constexpr genotype genotypes1[] = {
    {"a", 0, 'a'}, {"h", 1, 'h'}, {"b", 2, 'b'}, {"c", 3, 'c'}, {"d", 4, 'd'}, {"-", 5, '-'},
};

// both orders of the two letters give one code; "bc" stands before "ad" but has code 7
inline constexpr genotype genotypes2[] = {
    {"aa", 0, 0}, {"ab", 1, 0}, {"ba", 1, 0}, {"bb", 2, 0}, {"a-", 3, 0}, {"-a", 3, 0},
    {"b-", 4, 0}, {"-b", 4, 0}, {"ac", 5, 0}, {"ca", 5, 0}, {"bc", 7, 0}, {"cb", 7, 0},
    {"ad", 6, 0}, {"da", 6, 0}, {"bd", 8, 0}, {"db", 8, 0}, {"--", 9, 0},
};

}  // namespace codes
