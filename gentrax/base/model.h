// The data model of gentrax: a cross as plain data (population, loci with their group, position
// and annotations, individuals with IDs, genotypes one byte each in locus-major order).
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/codes.h"

namespace gx {

// --- population types ---

enum class pop : std::uint8_t { RI, IM, BC1, F2, DH, DH1, DH2, HAP, HAP1, CP };

// The table of population types is common/codes.h's; a pop is its row.
using pop_rec = codes::population;
inline constexpr auto &pop_table = codes::populations;
static_assert(int(pop::CP) == codes::pop_cp && int(pop::RI) == codes::pop_ri);

const pop_rec &pop_info(pop p);
// "F2", "RI8": the popt text; false when the text names no population type.
bool parse_pop(std::string_view text, pop &type, int &generation);
std::string pop_text(pop type, int generation);

// --- genotype codes ---
// One byte per observation (common/codes.h). One-letter types: 0 a, 1 h, 2 b, 3 c, 4 d,
// 5 missing. CP: 0 aa, 1 ab, 2 bb, 3 a-, 4 b-, 5 ac, 6 ad, 7 bc, 8 bd, 9 missing. Both: 99
// erroneous ("?"/"??").

inline constexpr std::uint8_t g_a = 0, g_h = 1, g_b = 2, g_c = 3, g_d = 4, g_missing1 = codes::genotype1_missing;
inline constexpr std::uint8_t cp_missing = codes::genotype2_missing;
inline constexpr std::uint8_t g_error = codes::genotype_error;

using genotype_rec = codes::genotype;
inline constexpr auto &genotype1_table = codes::genotypes1;
inline constexpr auto &genotype2_table = codes::genotypes2;

// The code of every one-letter form (256 entries, by byte) and two-letter form (65536, by first
// byte * 256 + second), made once.
const std::uint8_t *genotype1_codes();
const std::uint8_t *genotype2_codes();
// Code of one genotype as written ("u", "U", "." read as "-"); g_error when it is none.
inline std::uint8_t genotype_code(bool two_letter, std::string_view text) {
  if (!two_letter) return text.size() == 1 ? genotype1_codes()[static_cast<unsigned char>(text[0])] : g_error;
  if (text.size() != 2) return g_error;
  return genotype2_codes()[static_cast<unsigned char>(text[0]) * 256 + static_cast<unsigned char>(text[1])];
}
// Written form of a code: "a", "ab", "?" / "??" for g_error.
std::string_view genotype_text(bool two_letter, std::uint8_t code);
inline std::uint8_t missing_code(bool two_letter) { return two_letter ? cp_missing : g_missing1; }

// --- the cross ---

struct locus {
  std::string name;        // as written
  std::string seg, phase, clas;  // the texts inside <>, {} and () as written, empty when not given
  std::vector<std::string> pre;  // comment and empty lines that stand before the record, as written
  int group = 0;           // index into cross::groups
  double position = NAN;   // map position (cM, or Mb for physical maps); NaN when not known
  long line = 0;           // line of the name in the file read, for messages
};

struct group {
  std::string name;     // the group's name from its heading ("1", "chr2a"), may be empty
  int number = 0;       // number in the heading; 0 for the unmapped loci or a file without headings
  bool unmapped = false;  // the "; unmapped loci:" section
  bool heading = false;   // the file gave a heading for it
  std::size_t first = 0, count = 0;  // its loci: loci[first .. first + count)
};

struct cross {
  std::string popname;  // the name instruction
  pop type = pop::F2;
  int generation = 0;
  std::size_t nind = 0;
  std::vector<std::string> top;   // comment and empty lines before the first instruction, as written
  std::vector<locus> loci;
  std::vector<group> groups;      // in file order; loci of a group stand together
  std::vector<std::string> tail;  // comment and empty lines after the last record
  std::vector<std::uint8_t> geno; // loci.size() x nind, locus-major

  // Individual IDs (empty, or nind names) and where their comment lines stand in `top`.
  std::vector<std::string> ids;
  std::vector<std::string> ids_read;  // as the file gave them, to know whether they changed
  std::size_t id_begin = 0, id_end = 0;  // the lines of the ID block in `top`
  std::size_t id_anchor = 0;             // where a new ID block goes (above the removals applied)
  // Sex and cross direction of the individuals, for the X chromosome (empty, or nind entries of
  // the bits sex_male and sex_pgm1) and the lines of their block in `top` (the line on how X is
  // coded, then a line per individual), which follows the IDs.
  std::vector<std::uint8_t> sexes, sexes_read;
  std::size_t sex_begin = 0, sex_end = 0;

  bool two_letter() const { return pop_info(type).two_letter; }
  std::uint8_t missing() const { return missing_code(two_letter()); }
  std::size_t nloc() const { return loci.size(); }
  std::uint8_t *row(std::size_t l) { return geno.data() + l * nind; }
  const std::uint8_t *row(std::size_t l) const { return geno.data() + l * nind; }
  // "RIL_0012" or "12" (numbered from 1) where no ID is known
  std::string id(std::size_t j) const { return ids.empty() ? std::to_string(j + 1) : ids[j]; }
};

inline constexpr std::uint8_t sex_male = 1, sex_pgm1 = 2;  // pgm 1: an F2 of the cross (B x A) x (B x A)

// The individual-ID comment line that import writes and every writer keeps: "; individual 12: RIL_0012".
std::string id_line(std::size_t number, const std::string &id);
// Number and ID of such a line; false for any other line.
bool parse_id_line(std::string_view line, std::size_t &number, std::string &id);

// Recomputes groups[].first/count from loci[].group (loci of a group must stand together).
void count_groups(cross &c);

// Keeps the loci and individuals whose flags are set (empty vector: keep all); the comment lines
// before a dropped locus move to the next kept one, so no heading is lost.
void keep(cross &c, const std::vector<bool> &keep_locus, const std::vector<bool> &keep_individual);

}  // namespace gx
