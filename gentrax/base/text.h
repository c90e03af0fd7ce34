// Small text routines that the readers and commands of gentrax share.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace gx {

// ASCII letters in lower case, every other byte as it stands.
std::string lower(std::string_view s);

// The fields of s between the separators; an empty s is one empty field.
std::vector<std::string> split(const std::string &s, char sep);

}  // namespace gx
