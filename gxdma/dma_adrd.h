// The locus-row reader: the body of a locus genotype file in the ordinary layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace gx {

void adjusted_read_loci();
void at_locus(int l, int stop_flag);

// Pieces the transposed reader shares.
// Completes a genotype in the user's codes that begins with c, by the width of the
// translation table; the text goes to `g`. Ends the run at an early end of the file.
void read_translated_genotype(int c, std::string &g, const std::string &context);
void check_name_length(const std::string &name);  // longlocname when over 20 characters
void store_name(int l, const std::string &name);  // slot l, with the double-name check

}  // namespace gx
