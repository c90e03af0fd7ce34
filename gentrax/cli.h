// Command-line handling shared by the subcommands: CLI11 set up the same way for every command.
#pragma once

#include <CLI/CLI.hpp>

#include <string>

namespace gx {

// Sets up the App of a command, made as CLI::App app{"what it does", "gentrax <command>"}, with
// an example in its help text.
void describe_command(CLI::App &app, const std::string &example);

// Parses argv (argv[0] is the command's name). False after --help, which is printed on standard
// output; a wrong command line throws usage_error.
bool parse_command_line(CLI::App &app, int argc, char **argv);

// The -j option: threads, default GENTRAX_THREADS or the cores available.
CLI::Option *add_threads_option(CLI::App &app, unsigned &threads);
// The --map option that every command needing positions shares.
CLI::Option *add_map_option(CLI::App &app, std::string &map);

}  // namespace gx
