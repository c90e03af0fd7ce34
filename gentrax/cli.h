// Command-line handling shared by the subcommands: CLI11 set up the same way for every command.
#pragma once

#include <CLI/CLI.hpp>

#include <cstdio>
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

// The output option of every command: -o, --output, with --out kept as another name.
CLI::Option *add_output_option(CLI::App &app, std::string &out, const std::string &help);
// -q: no summary on standard output or standard error (errors and warnings are still written).
CLI::Option *add_quiet_option(CLI::App &app, bool &quiet);

// How an input is named in messages: "(standard input)" for "-", else the path as given.
std::string input_name(const std::string &path);
// How an output is named in messages: "(standard output)" for "-".
std::string output_name(const std::string &path);
// The same without the folder ("x/cross.loc" -> "cross.loc"), for titles and summaries.
std::string input_base_name(const std::string &path);

// Writes a command's summary: on standard error when its data go to standard output, nowhere
// with -q, else on standard output.
void write_summary(const std::string &text, bool quiet, bool data_on_stdout);
// A summary line in printf's form on `to`, nothing with -q.
void say(bool quiet, std::FILE *to, const char *format, ...) __attribute__((format(printf, 3, 4)));

}  // namespace gx
