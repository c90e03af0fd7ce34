// Output files replaced whole, the one rule of all four programs: a file is written as a new file
// beside its target and takes the target's name only once its last byte was written and it was
// closed without error, so the target holds the old file or the whole new one, never a part.
// - The new file is unnamed (O_TMPFILE) where the file system allows it, so that a run ended in
//   any way while it writes, even killed, leaves nothing behind; elsewhere it has a name
//   beginning with a dot, which the signals that end a run (interrupt, termination, hang-up,
//   quit, broken pipe) remove. The names a kill -9 can leave (a named new file, or the moment a
//   set takes its names, when the old files are held under hidden names) are removed by the next
//   run that writes into the folder, once their process has ended.
// - A target that exists and is not a regular file (a device, a named pipe) is written in place.
// - A symbolic link stays: the file it leads to is replaced.
// - A replaced file's permissions are kept, and its owner and group where the user may set them.
// - A folder that takes no new files is refused (the open fails, see refused()); the existing
//   file is never rewritten in place, since a failure half-way would lose it.
// - Several outputs of one run are committed together: all take their new contents or none.
// - A file size limit fails the write, which is reported, instead of ending the program.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace outfile {

// One output file on its way to its target.
struct output {
  std::FILE *f = nullptr;  // the stream to write, null when not open
  std::string target;      // the file that is replaced: the end of a chain of symbolic links
  std::string temp;        // the new file's name, once it has one
  int slot = -1;           // where the signal handler finds that name
  int keep_fd = -1;        // a second descriptor of an unnamed new file, to name it at the end
  bool in_place = false;   // a device or a pipe: written directly
  bool closed = false;     // closed without error, waiting for commit
  bool existed = false;    // the target was a regular file when the output was opened
  uid_t owner = 0;
  gid_t group = 0;
  mode_t mode = 0;
};

// Opens `name` for writing. A target that exists and is not a regular file is opened in place
// as fopen(name, "wb") would; otherwise a new file in the target's folder is opened, with the
// permissions fopen would give or those (and the owner) of the file it replaces.
// On failure: null, with errno as the C library left it for the open.
std::FILE *open(output &o, const std::string &name);

// Whether an open failed because the target's folder takes no new files (no permission, a
// read-only or immutable folder): the existing file, if any, is then kept as it was.
bool refused(int err);

// Closes the stream. False, with errno, when a write or the close failed; the new file is then
// removed.
bool close(output &o);

// Gives the closed new file the target's name. False, with errno, when that fails; the new file
// is then removed and the target left as it was.
bool commit(output &o);

// Commits several closed outputs together: every target takes its new file, or (false, with
// errno) every target is left as it was and every new file removed. Outputs written in place
// and outputs not closed are passed over.
bool commit_all(const std::vector<output *> &outs);

// Gives up the output after a failure: the stream is closed without a report and the new file
// removed, so the target stays as it was. An output written in place keeps what reached it.
void abandon(output &o);

// The file a chain of symbolic links starting at `name` ends at (`name` itself if it is none).
std::string final_target(const std::string &name);

// The signal clean-up for names made elsewhere (the folder of new files of gentrax split): the
// name is removed, with everything in it when it is a folder of files, when a signal ends the
// run. -1 when every slot is taken (the name is then not cleaned up).
int watch(const std::string &path, bool folder);
void unwatch(int slot);

// Removes every named new file and watched folder at once, for a program that must end at once
// (a fault that ends it through std::terminate); only calls a signal handler may make.
void remove_watched();

}  // namespace outfile
