// The locus-row reader: the body of a locus genotype file in the ordinary layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace gx {

void adjusted_read_loci();
void at_locus(int l, int stop_flag);

// Pieces the transposed reader shares.
// Reads genotypes of one character each, and the white space between them, while they come,
// at most `max` of them, and stores their codes from `table` (-1: no genotype); returns how
// many. The first other character stays unread.
int read_genotype_run(const int8_t *table, int8_t *codes, int max);
// The same over bytes in memory, from p to at most `end`, into codes[done] .. codes[max - 1];
// returns where it stopped.
const unsigned char *take_genotype_run(const int8_t *table, const unsigned char *p, const unsigned char *end,
                                       int8_t *codes, std::size_t &done, std::size_t max);
// The codes of the genotypes of one character: the standard ones, or with translation by a
// table of codes one character wide (null for wider ones). ";" is none, nor, when
// annotations may open there, "<", "{" and "(".
const int8_t *one_byte_codes(bool annotations_open);
// Completes a genotype in the user's codes that begins with c, by the width of the
// translation table; the text goes to `g`. Ends the run at an early end of the file.
void read_translated_genotype(int c, std::string &g, const std::string &context);
void check_name_length(const std::string &name);  // longlocname when over 20 characters
void store_name(int l, const std::string &name);  // slot l, with the double-name check

}  // namespace gx
