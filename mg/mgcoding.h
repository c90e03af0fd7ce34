// Marker codes: population types, genotype codes and the three per-locus annotation types.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <iterator>

#include "common/codes.h"

namespace gx {

struct code_text {
  const char *text;  // written form
  int code;
};

// The population types and genotype codes are common/codes.h's tables, under gxdma's names.
using genotype_text = codes::genotype;
using poptype_record = codes::population;  // its genotype table and which annotations it has

using codes::pop_bc1;
using codes::pop_cp;
using codes::pop_dh;
using codes::pop_dh1;
using codes::pop_dh2;
using codes::pop_f2;
using codes::pop_hap;
using codes::pop_hap1;
using codes::pop_im;
using codes::pop_ri;

inline constexpr auto &poptype_s = codes::populations;
inline constexpr auto &genotype1_s = codes::genotypes1;
inline constexpr auto &genotype2_s = codes::genotypes2;

inline constexpr code_text segtype_s[] = {
    {"abxab", 2}, {"aaxab", 0}, {"abxaa", 1}, {"abxac", 3}, {"abxcd", 4},
};

inline constexpr code_text clastype_s[] = {
    {"a,b", 0},      {"a,h", 1},      {"a,c", 2},      {"h,b", 3},         {"b,h", 3},
    {"b,d", 4},      {"d,b", 4},      {"a,h,b", 5},    {"aa,ab", 6},       {"aa,b-", 7},
    {"aa,b.", 7},    {"aa,bu", 7},    {"a-,bb", 8},    {"a.,bb", 8},       {"au,bb", 8},
    {"aa,ab,bb", 9}, {"aa,ab,ac,bc", 10}, {"ac,ad,bc,bd", 11},
};

inline constexpr code_text phasetype_s[] = {
    {"0", 0}, {"1", 1}, {"0-", 2}, {"-0", 3}, {"1-", 4}, {"-1", 5}, {"00", 6}, {"01", 7}, {"10", 8}, {"11", 9},
};

// Reserved values: none given, and unknown, erroneous or illegal.
inline constexpr int segtype_none = 5;
inline constexpr int segtype_error = 6;
inline constexpr int phasetype_none = 10;
inline constexpr int phasetype_error = 11;
inline constexpr int clastype_none = 12;
inline constexpr int clastype_error = 13;
inline constexpr int genotype_error = codes::genotype_error;
inline constexpr int genotype1_missing = codes::genotype1_missing;  // "-"
inline constexpr int genotype2_missing = codes::genotype2_missing;  // "--"

// The legality rules of the validation report. A set of codes is a bit mask, bit c for code c.
constexpr uint32_t code_set(std::initializer_list<int> list) {
  uint32_t s = 0;
  for (int c : list) s |= uint32_t(1) << c;
  return s;
}
constexpr bool in_code_set(uint32_t set, int code) { return code >= 0 && code < 32 && (set >> code & 1); }

struct legality_rule {
  uint32_t phases;       // phase types allowed
  int clas_default;      // the classification type cleared as the default; -1: none
  uint32_t clas_kept;    // classification types kept as given; any other is illegal
  uint32_t genotypes;    // genotypes allowed (BC1: crossed back to the A-parent)
  uint32_t genotypes_b;  // BC1 crossed back to the B-parent; the others as `genotypes`
};

// By population type; CP takes its rules from its segregation type instead.
inline constexpr legality_rule legality_s[] = {
    /* RI   */ {0, 0, code_set({2, 4, 5}), code_set({0, 1, 2, 3, 4, 5}), code_set({0, 1, 2, 3, 4, 5})},
    /* IM   */ {0, 5, code_set({2, 4}), code_set({0, 1, 2, 3, 4, 5}), code_set({0, 1, 2, 3, 4, 5})},
    /* BC1  */ {0, -1, 0, code_set({0, 1, 5}), code_set({1, 2, 5})},
    /* F2   */ {0, 5, code_set({2, 4}), code_set({0, 1, 2, 3, 4, 5}), code_set({0, 1, 2, 3, 4, 5})},
    /* DH   */ {code_set({0, 1}), -1, 0, code_set({0, 2, 5}), code_set({0, 2, 5})},
    /* DH1  */ {0, -1, 0, code_set({0, 2, 5}), code_set({0, 2, 5})},
    /* DH2  */ {0, -1, 0, code_set({0, 2, 5}), code_set({0, 2, 5})},
    /* HAP  */ {code_set({0, 1}), -1, 0, code_set({0, 2, 5}), code_set({0, 2, 5})},
    /* HAP1 */ {0, -1, 0, code_set({0, 2, 5}), code_set({0, 2, 5})},
    /* CP   */ {0, -1, 0, 0, 0},
};
static_assert(std::size(legality_s) == std::size(poptype_s));

// CP by segregation type code; the last row for an unknown or erroneous one, whose
// genotypes are not checked.
inline constexpr legality_rule cp_legality_s[] = {
    /* aaxab */ {code_set({3, 5}), 6, 0, code_set({0, 1, 9}), 0},
    /* abxaa */ {code_set({2, 4}), 6, 0, code_set({0, 1, 9}), 0},
    /* abxab */ {code_set({6, 7, 8, 9}), 9, code_set({7, 8}), code_set({0, 1, 2, 3, 4, 9}), 0},
    /* abxac */ {code_set({6, 7, 8, 9}), 10, 0, code_set({0, 1, 5, 7, 9}), 0},
    /* abxcd */ {code_set({6, 7, 8, 9}), 11, 0, code_set({5, 6, 7, 8, 9}), 0},
    /* ??x?? */ {code_set({2, 3, 4, 5, 6, 7, 8, 9}), -1, code_set({6, 7, 8, 9, 10, 11}), 0, 0},
};

// The rules of a locus: by its population type, for CP by its segregation type.
constexpr const legality_rule &legality(int poptype, int segtype) {
  if (poptype != pop_cp) return legality_s[poptype];
  return segtype >= 0 && segtype < 5 ? cp_legality_s[segtype] : cp_legality_s[5];
}

// Code-to-text conversions: the first row that carries the code; an unknown code is a
// fault of the program and ends it.
const char *sgenotype1(int code);
const char *sgenotype2(int code);
const char *spoptype(int poptype, int generation);
const char *ssegtype(int code);
const char *sclastype(int code);
const char *sphasetype(int code);

// Text-to-code lookups; -1 when no row matches.
int lookup_genotype1(char c);               // ".", "u", "U" read as "-"

// ".", "u" and "U" in an observation stand for the missing genotype "-".
constexpr char dotted_to_dash(char c) { return (c == '.' || c == 'u' || c == 'U') ? '-' : c; }

// The same lookup as a table over every byte, made when the program is built from genotype1_s.
struct genotype1_index {
  int8_t code[256];
};
constexpr genotype1_index make_genotype1_index() {
  genotype1_index index{};
  for (int b = 0; b < 256; ++b) {
    char c = dotted_to_dash(char(b));
    if (c >= 'A' && c <= 'Z') c = char(c + 32);  // case folding of A-Z only
    index.code[b] = -1;
    for (const genotype_text &r : genotype1_s)
      if (r.letter == c) {
        index.code[b] = r.code;
        break;
      }
  }
  return index;
}
inline constexpr genotype1_index genotype1_codes = make_genotype1_index();
int lookup_genotype2(char c1, char c2);     // the same for each of the two characters
int lookup_code(const code_text *table, int rows, const char *text);  // whole text, case ignored
template <int N>
int lookup_code(const code_text (&table)[N], const char *text) {
  return lookup_code(table, N, text);
}

const poptype_record &poptype_info(int poptype);

}  // namespace gx
