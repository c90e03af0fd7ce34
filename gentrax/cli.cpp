// CLI11 set up once for all subcommands: help on standard output, usage errors as exceptions.
#include "gentrax/cli.h"

#include <iostream>

#include "gentrax/error.h"
#include "gentrax/io.h"

namespace gx {

void describe_command(CLI::App &app, const std::string &example) {
  app.footer("Example:\n  " + example + "\n");
  app.get_formatter()->column_width(30);
}

bool parse_command_line(CLI::App &app, int argc, char **argv) {
  try {
    app.parse(argc, argv);  // CLI11 skips argv[0], the command name
  } catch (const CLI::CallForHelp &) {
    std::cout << app.help();
    return false;
  } catch (const CLI::ParseError &e) {
    throw usage_error(e.what());
  }
  return true;
}

CLI::Option *add_threads_option(CLI::App &app, unsigned &threads) {
  threads = default_threads();
  return app.add_option("-j,--threads", threads, "threads to use (default: GENTRAX_THREADS or all cores)")
      ->check(CLI::Range(1u, 1024u));
}

CLI::Option *add_map_option(CLI::App &app, std::string &map) {
  return app.add_option("--map", map,
                        "map file giving the loci their positions (default: the map named in the file's "
                        "\"; map file for sorting:\" line)");
}

}  // namespace gx
