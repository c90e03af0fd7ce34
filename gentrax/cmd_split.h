// gentrax split as functions: the options and the whole command.
#pragma once

#include <string>

namespace gx {

struct split_options {
  std::string input;     // "-": standard input
  std::string dir = ".";  // the folder of the files, made when missing
  unsigned threads = 1;   // accepted like every command's -j; the files are written one by one
  bool quiet = false;     // no line per file written
};

// Writes every linkage group of the input to DIR/STEM_GROUP.LOC with an empty log beside it;
// the exit status.
int run_split(const split_options &o);

}  // namespace gx
