// The opening screen: the framed banner every run starts with.
#include "gxdma/gxos.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "mg/mg.h"

namespace gx {

namespace {

constexpr int frame_width = 50;  // tab, "|", 47 characters, "|"
constexpr int content_width = 47;
constexpr char package_version[] = GENTRAX_PACKAGE_VERSION;  // the top CMakeLists.txt sets it
constexpr char frame_line[] = "\t|===============================================|\n";

// The fixed lines under the version line; each fits between "\t| " and the closing "|".
constexpr const char *fixed_lines[] = {
    "Copyright (c) 2026 the Gentrax project",
    "Written by the Gentrax contributors",
    "The Gentrax linkage mapping project",
    "Address: see the README of the project",
    "",
};

void framed(const char *text) {
  std::string line = "\t| ";
  line += text;
  if (line.size() >= frame_width - 1) {
    msg("%s\nline too long in gx_openingscreen\n", line.c_str());
    stop();
  }
  line.append(frame_width - 1 - line.size(), ' ');
  msg("%s|\n", line.c_str());
}

}  // namespace

void gx_openingscreen(const char *program_name, const char *version_letter, const char *title_line,
                      const char *extra_line) {
  msg("\n%s", frame_line);
  std::string version = std::string(" ") + program_name + "  Version " + package_version + "/" + version_letter + " ";
  int d = content_width - int(version.size());
  int left = d / 2, right = d / 2 + (d % 2 != 0 ? 1 : 0);
  msg("\t|%s%s%s|\n", std::string(left > 0 ? left : 0, '.').c_str(), version.c_str(),
      std::string(right > 0 ? right : 0, '.').c_str());
  for (const char *line : fixed_lines) {
    if (*line)
      framed(line);
    else
      msg("\t|%*s|\n", content_width, "");
  }
  if (*title_line) framed(title_line);
  if (*extra_line) framed(extra_line);
  msg("%s\n", frame_line);
}

}  // namespace gx
