// gentrax: the front end of the Gentrax tools, one program with subcommands.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <new>
#include <string>

#include "gentrax/commands.h"
#include "gentrax/base/error.h"
#include "gentrax/version.h"

namespace {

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
    } catch (const std::exception &e) {
      std::fprintf(stderr, "gentrax %s: %s\n", c.name, e.what());
      return 1;
    }
  }
  std::fprintf(stderr, "gentrax: unknown command \"%s\"; 'gentrax --help' lists the commands\n", argv[1]);
  return 2;
}
