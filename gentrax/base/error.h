// The errors of gentrax: bad input (named by file and line) and usage errors, caught in main.
#pragma once

#include <stdexcept>
#include <string>

namespace gx {

// A fault of the input or the environment: "cross.loc:412: locus "m12" has 299 genotypes, 300 expected".
struct input_error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A wrong command line: exit status 2.
struct usage_error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// "file:line: what" (line 0: "file: what").
[[noreturn]] void fail(const std::string &file, long line, const std::string &what);
[[noreturn]] void fail(const std::string &what);

}  // namespace gx
