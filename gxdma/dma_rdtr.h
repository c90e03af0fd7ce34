// The translation file: the user's own genotype codes and the standard codes they stand for.
#pragma once

#include <string>

namespace gx {

// The translation phase of a command-line run, when the header asks for translation:
// `override_name` (the name given with "x=", or empty) replaces the name from the header;
// then the look-up, the reading and, unless `silent`, the display of the table. Ends the
// run with "translation file not specified" or "can't find translation file  %s".
void translation_phase(const std::string &override_name);

// Looks for `trans_file` as named, else as the value of GXDIR followed directly by the
// name (no separator put in); each without regard to case in its folder when not found
// as named (find_input). Expects a non-empty `trans_file`.
// On success `trans_file` names the file found; on failure it is unchanged. With GXDIR
// unset it warns (also in silent mode) and fails. Prints nothing else.
bool find_translation_file();

// Reads `trans_file` into `ntrans`, `genotrans`, `in_fmt_len` and `trans_strcmp`.
// Expects `in` free, the header read (`poptype` picks the genotype table of the to
// fields) and `trans_file` naming a file. Every fault prints its message and ends the run.
// Prints nothing when it succeeds.
void read_translation();

// "\ttranslation:" and one line per entry, then the note on variable-length codes;
// flushes standard output. Expects read_translation() to have succeeded.
void show_translation();

// The code of the first from field equal to g (compared as trans_strcmp does, up to a NUL),
// or -1; a look-up in an index that read_translation makes, not a search of the table.
int translated_code(const std::string &g);
// The same for the text of the two bytes a and b (a NUL among them ends it), for codes at most
// two characters wide; -1 for wider ones.
int translated_pair(char a, char b);

// Parts of read_translation, kept apart for their tests.
bool is_case_sensitive_line(const std::string &line);  // "case-sensitive" or "case sensitive"

}  // namespace gx
