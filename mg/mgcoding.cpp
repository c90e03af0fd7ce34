// Marker codes: conversions between the codes and their written forms.
#include "mg/mgcoding.h"

#include <cstdio>
#include <vector>

#include "mg/mg.h"

namespace gx {

namespace {

// Scans from the top and stops at the first match, so where rows share a code the earlier spelling
// is given: code 1 in genotype2_s yields "ab", not "ba".
template <typename Row, int N>
const char *text_of(const Row (&table)[N], int code, const char *fault) {
  for (const Row &r : table)
    if (int(r.code) == code) return r.text;
  fatal_line(fault);
}


}  // namespace

const char *sgenotype1(int code) {
  // The cast keeps the low byte as a signed value, so 261 is looked up as 5 and gives "-".
  return text_of(genotype1_s, int(int8_t(code)), "unknown error in sgenotype1()");
}
const char *sgenotype2(int code) {
  return text_of(genotype2_s, int(int8_t(code)), "unknown error in sgenotype2()");
}
const char *ssegtype(int code) { return text_of(segtype_s, code, "unknown error in ssegtype()"); }
const char *sclastype(int code) { return text_of(clastype_s, code, "unknown error in sclastype()"); }
const char *sphasetype(int code) { return text_of(phasetype_s, code, "unknown error in sphasetype()"); }

const char *spoptype(int poptype, int generation) {
  // Static because the caller gets a pointer into it; the next call for RI or IM overwrites the
  // text.
  static char poptype_text[32];  // "IM" and a 32-bit number with its sign
  const char *name = text_of(poptype_s, poptype, "unknown error in spoptype()");
  // Indexing by code relies on the rows of poptype_s standing in code order; text_of has already
  // ended the run for a code without a row.
  if (!poptype_s[poptype].has_generation) return name;
  if (generation > 999) fatal_line("generation>999 in spoptype()");
  std::snprintf(poptype_text, sizeof poptype_text, "%s%d", name, generation);
  return poptype_text;
}

// Unlike spoptype, nothing checks the range here: poptype must be 0 to 9.
const poptype_record &poptype_info(int poptype) { return poptype_s[poptype]; }

int lookup_genotype1(char c) { return genotype1_codes.code[(unsigned char)c]; }

namespace {

int search_genotype2(char c1, char c2) {
  const char text[3] = {dotted_to_dash(c1), dotted_to_dash(c2), 0};
  // 'U' and 'A' become "-A", which matches "-a" and gives 3.
  for (const genotype_text &r : genotype2_s)
    if (stricmp(r.text, text) == 0) return r.code;
  return -1;
}

}  // namespace

int lookup_genotype2(char c1, char c2) {
  // the search of the table, done once for every pair of bytes
  static const std::vector<int8_t> pairs = [] {
    std::vector<int8_t> p(1 << 16);
    // The first character is the high byte, the same layout the return below uses to index.
    for (int i = 0; i < (1 << 16); ++i) p[std::size_t(i)] = int8_t(search_genotype2(char(i >> 8), char(i & 255)));
    return p;
  }();
  return pairs[std::size_t(uint8_t(c1)) << 8 | uint8_t(c2)];
}

// Rows must not exceed the table's length; the template overload in the header passes it
// automatically.
int lookup_code(const code_text *table, int rows, const char *text) {
  for (int i = 0; i < rows; ++i)
    if (stricmp(table[i].text, text) == 0) return table[i].code;
  return -1;
}

}  // namespace gx
