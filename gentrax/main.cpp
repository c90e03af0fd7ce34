// gentrax: the front end of the Gentrax tools, one program with subcommands.
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <system_error>

#include "common/outfile.h"

#include "gentrax/commands.h"
#include "gentrax/base/error.h"
#include "gentrax/version.h"

namespace {

// A thread or a mapping refused for want of room: what a memory limit gives.
bool short_of_room(const std::system_error &e) {
  return e.code() == std::errc::resource_unavailable_try_again || e.code() == std::errc::not_enough_memory;
}

const char *running = nullptr;  // the command that runs, for a message at the end

// Short of memory the run ends with a message, never an abort. A std::bad_alloc that leaves a
// worker thread, or a worker left running when a failure (most often no room for one more
// thread) goes up, ends the program through std::terminate: it then ends as a failed run, and
// the new files of its outputs go with it, so every old output stays as it was.
[[noreturn]] void end_at_fault() {
  static std::atomic<bool> ending{false};
  if (ending.exchange(true))
    for (;;) ::pause();  // another thread is reporting
  std::string why = "out of memory";
  if (std::exception_ptr e = std::current_exception()) {
    try {
      std::rethrow_exception(e);
    } catch (const std::bad_alloc &) {
    } catch (const std::system_error &x) {
      if (!short_of_room(x)) why = x.what();
    } catch (const std::exception &x) {
      why = x.what();
    } catch (...) {
      why = "internal error";
    }
  }
  std::fprintf(stderr, "gentrax %s: %s\n", running ? running : "", why.c_str());
  outfile::remove_watched();
  std::_Exit(1);
}

// Runs one subcommand per call: main answers --help and --version itself, otherwise looks argv[1]
// up in gx::commands and hands over to that entry's run function. The same table feeds the help
// text, where an entry without a run function is a heading for those after it. Exceptions end here
// as exit codes: 2 for a usage error or an unknown command, 1 for any other standard exception.
void usage(std::FILE *to) {
  std::fprintf(to,
               "gentrax %s: prepare, clean and check the marker data of genetic linkage mapping\n\n"
               "Usage: gentrax <command> [options] FILE\n"
               "       gentrax <command> --help\n"
               "       gentrax --version\n",
               GENTRAX_VERSION);
  for (const auto &c : gx::commands) {
    if (!c.run)
      std::fprintf(to, "\n%s:\n", c.name);
    else
      std::fprintf(to, "  %-9s %s\n", c.name, c.help);
  }
  std::fprintf(to, "\n\"-\" stands for standard input or output. GENTRAX_THREADS sets the default of -j.\n");
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
    usage(argc < 2 ? stderr : stdout);
    return argc < 2 ? 2 : 0;
  }
  if (!std::strcmp(argv[1], "--version")) {
    std::printf("gentrax %s\n", GENTRAX_VERSION);
    return 0;
  }
  for (const auto &c : gx::commands) {
    if (!c.run || std::strcmp(c.name, argv[1])) continue;
    running = c.name;
    std::set_terminate(end_at_fault);
    try {
      int status = c.run(argc - 1, argv + 1);
      // a report that could not be written (a full disk, a closed pipe) is a failed run
      errno = 0;
      if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "gentrax %s: cannot write the report to standard output%s%s\n", c.name,
                     errno ? ": " : "", errno ? std::strerror(errno) : "");
        return 1;
      }
      return status;
    } catch (const gx::usage_error &e) {
      std::fprintf(stderr, "gentrax %s: %s\nRun 'gentrax %s --help' for the options.\n", c.name, e.what(), c.name);
      return 2;
    } catch (const std::bad_alloc &) {
      std::fprintf(stderr, "gentrax %s: out of memory\n", c.name);
      return 1;
    } catch (const std::system_error &e) {
      std::fprintf(stderr, "gentrax %s: %s\n", c.name, short_of_room(e) ? "out of memory" : e.what());
      return 1;
    } catch (const std::exception &e) {
      std::fprintf(stderr, "gentrax %s: %s\n", c.name, e.what());
      return 1;
    }
  }
  std::fprintf(stderr, "gentrax: unknown command \"%s\"; 'gentrax --help' lists the commands\n", argv[1]);
  return 2;
}
