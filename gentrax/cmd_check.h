// gentrax check as functions: the options and the whole command.
#pragma once

#include <string>

namespace gx {

struct check_options {
  std::string input;  // "-": standard input
  unsigned threads = 1;  // accepted like every command's -j; the check runs on one
  bool quiet = false;    // no report: the exit status alone tells
};

// Reads the file and reports what smooth would make of it; 0 when it is sound, 1 when not.
int run_check(const check_options &o);

}  // namespace gx
