// The opening screen: the framed banner every run starts with.
#pragma once

namespace gx {

void gx_openingscreen(const char *program_name, const char *version_letter, const char *title_line,
                      const char *extra_line);

}  // namespace gx
