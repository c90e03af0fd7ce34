// Command-line handling shared by the subcommands: CLI11 set up the same way for every command.
#pragma once

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

namespace gx {

// Sets up the App of a command, made as CLI::App app{"what it does", "gentrax <command>"}, with
// an example in its help text.
void describe_command(CLI::App &app, const std::string &example);

// Parses argv (argv[0] is the command's name). False after --help, which is printed on standard
// output; a wrong command line throws usage_error.
bool parse_command_line(CLI::App &app, int argc, char **argv);

// One form of a command that has several ("gentrax import vcf", "gentrax import rqtl").
struct command_form {
  const char *name;
  int (*run)(int argc, char **argv);  // argv[0] is the form's name
  const char *synopsis;               // what follows "gentrax <command> <form> " in the usage
  const char *help;                   // one line
};

// Runs the form that argv[1] names; --help lists the forms. `noun` names what a form is in the
// messages ("picture": "which picture? geno, qc or scores").
int run_form(const char *command, const char *about, const char *noun, const std::vector<command_form> &forms,
             int argc, char **argv);

// The -j option: threads, default GENTRAX_THREADS or the cores available.
CLI::Option *add_threads_option(CLI::App &app, unsigned &threads);
// The --map option that every command needing positions shares.
CLI::Option *add_map_option(CLI::App &app, std::string &map);

}  // namespace gx
