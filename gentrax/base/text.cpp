// Small text routines that the readers and commands of gentrax share.
#include "gentrax/base/text.h"

#include <cctype>

namespace gx {

std::string lower(std::string_view s) {
  std::string r(s);
  for (char &ch : r) ch = char(std::tolower(static_cast<unsigned char>(ch)));
  return r;
}

std::vector<std::string> split(const std::string &s, char sep) {
  std::vector<std::string> fields;
  std::size_t i = 0;
  for (;;) {
    std::size_t k = s.find(sep, i);
    fields.push_back(s.substr(i, k == std::string::npos ? std::string::npos : k - i));
    if (k == std::string::npos) return fields;
    i = k + 1;
  }
}

}  // namespace gx
