// Runs of genotypes of one fixed width, one or two characters, turned into codes by a table over
// their bytes: the fast way of both body readers, which leave every other character to their
// general way.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gx {

// The codes of the genotypes of one width: `table` has an entry for every byte (width 1) or every
// pair of bytes, the first in the high byte (width 2); -1 where the reader's general way decides.
struct run_codes {
  int width = 0;
  const int8_t *table = nullptr;
  explicit operator bool() const { return table != nullptr; }
};

// The codes of this file's genotypes where they have one width: the standard one-letter codes, the
// two-letter codes of CP, or a translation table of codes one or two characters wide; none (a null
// table) for wider ones. A comment (";") starts no genotype, nor, in the locus-row reader
// (`annotations_open`), "<", "{" and "(". In the transposed reader (`words`) a genotype is a word,
// so a pair whose second byte is white space is left to the general way.
run_codes fixed_width_codes(bool annotations_open, bool words);

// Takes genotypes, and the white space between them, from p to at most `end` into codes[done] ..
// codes[max - 1]; returns where it stopped: at the first character that starts no genotype of the
// table, or at a last byte that may be the first of a pair.
const unsigned char *take_genotype_run(const run_codes &codes, const unsigned char *p, const unsigned char *end,
                                       int8_t *to, std::size_t &done, std::size_t max);
// The same over `in`: at most `max` genotypes into `to`; returns how many. The first character it
// does not take stays unread.
int read_genotype_run(const run_codes &codes, int8_t *to, int max);

}  // namespace gx
