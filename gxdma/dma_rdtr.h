// The translation file: the user's own genotype codes and the standard codes they stand for.
#pragma once

#include <string>

namespace gx {

// The translation phase of a run: finds the translation file (also in GXDIR), reads it and
// shows the table. `override_name` is the name given with "x=", or empty.
void translation_phase(const std::string &override_name);
bool find_translation_file();
void read_translation();

}  // namespace gx
