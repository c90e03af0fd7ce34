// Output files replaced whole: a file is written under a temporary name beside its target and
// takes the target's name only once its last byte was written and it was closed without error.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>

namespace outfile {

// One output file on its way to its target.
struct output {
  std::FILE *f = nullptr;  // the stream to write, null when not open
  std::string target;      // the file that is replaced: the end of a chain of symbolic links
  std::string temp;        // the temporary file's name, once it has one
  int keep_fd = -1;        // a second descriptor of an unnamed temporary file, to name it at the end
  bool in_place = false;   // a device or pipe, or a folder that takes no new files: written directly
  bool closed = false;     // closed without error, waiting for commit
  bool keep_mode = false;  // the target existed: its permissions go to the new file
  mode_t mode = 0;
};

// Opens `name` for writing. A target that exists and is not a regular file is opened in place
// as fopen(name, "wb") would; otherwise a new temporary file in the target's folder is opened
// (created with the permissions fopen would give, or those of the file it replaces).
// On failure: null, with errno as the C library left it for the open.
std::FILE *open(output &o, const std::string &name);

// Closes the stream. False, with errno, when a write or the close failed; the temporary file is
// then removed.
bool close(output &o);

// Gives the closed temporary file the target's name. False, with errno, when that fails; the
// temporary file is then removed and the target left as it was.
bool commit(output &o);

// Gives up the output after a failure: the stream is closed without a report and the temporary
// file removed, so the target stays as it was. An output written in place keeps what reached it.
void abandon(output &o);

// The file a chain of symbolic links starting at `name` ends at (`name` itself if it is none).
std::string final_target(const std::string &name);

}  // namespace outfile
