// Options and dialogue of gxdma, with the processing phases they run and the removal of
// individuals.
#pragma once

#include <cstdio>
#include <string>

namespace gx {

void commandline(int argc, char **argv);
void interactive();

// phases, in the order of a run
void reading_phase();
void ordering_phase();
void removal_phase(const std::string &removal_text);

// removal of individuals
// -1, or the first number out of range (at most the largest int), whose digits as typed go to
// *bad_text, leading zeros left out, so that a number past 32 bits is shown as the user typed it
int parse_removal_list(const std::string &text, std::string *bad_text = nullptr);
void write_removed_list(std::FILE *f);
bool allocate_removal_flags();
void count_removed();
void show_removal();  // the "\tremoving ..." line

// the name rules of the options
std::string with_default_extension(const std::string &name, const char *ext);
std::string derived_base(const std::string &data_name);  // the name before its last "."
void derive_names(const std::string &name);  // data, map and output names from one name

}  // namespace gx
