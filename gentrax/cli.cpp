// CLI11 set up once for all subcommands: help on standard output, usage errors as exceptions.
#include "gentrax/cli.h"

#include <cstdarg>
#include <cstdio>
#include <iostream>

#include "gentrax/base/error.h"
#include "gentrax/base/io.h"

namespace gx {

void describe_command(CLI::App &app, const std::string &example) {
  app.footer("Example:\n  " + example + "\n");
  app.get_formatter()->column_width(30);
}

bool parse_command_line(CLI::App &app, int argc, char **argv) {
  try {
    app.parse(argc, argv);  // CLI11 skips argv[0], the command name
  } catch (const CLI::CallForHelp &) {
    // CallForHelp derives from ParseError, so this handler must stand before the general one, or
    // --help would end as a usage error.
    std::cout << app.help();
    return false;
  } catch (const CLI::ParseError &e) {
    throw usage_error(e.what());
  }
  return true;
}

int run_form(const char *command, const char *about, const char *noun, const std::vector<command_form> &forms,
             int argc, char **argv) {
  // The separator depends on the place: none before the first name, " or " before the last, ", "
  // between the others.
  std::string names;  // "geno, qc or scores"
  for (std::size_t k = 0; k < forms.size(); ++k)
    names += (k == 0 ? "" : k + 1 == forms.size() ? " or " : ", ") + std::string(forms[k].name);
  std::string what = argc > 1 ? argv[1] : "";
  if (what == "--help" || what == "-h") {
    std::printf("%s\n", about);
    // The six spaces are as wide as "Usage:", which lines up the forms below the first.
    for (std::size_t k = 0; k < forms.size(); ++k)
      std::printf("%s gentrax %s %s %s\n", k == 0 ? "Usage:" : "      ", command, forms[k].name, forms[k].synopsis);
    std::printf("\n");
    for (const command_form &f : forms) std::printf("  %-8s %s\n", f.name, f.help);
    std::printf("\n'gentrax %s <%s> --help' gives the options of each.\n", command, noun);
    return 0;
  }
  // The arguments move on by one, so that the form finds its own name in argv[0], as
  // parse_command_line expects.
  for (const command_form &f : forms)
    if (what == f.name) return f.run(argc - 1, argv + 1);
  if (what.empty()) throw usage_error("which " + std::string(noun) + "? " + names);
  std::string list = names;
  // Only the last " or " is replaced, so "geno, qc or scores" becomes "geno, qc and scores"; a
  // single name has none and stays as it is.
  std::size_t last_or = list.rfind(" or ");
  if (last_or != std::string::npos) list.replace(last_or, 4, " and ");
  throw usage_error("no " + std::string(noun) + " \"" + what + "\"; there are " + list);
}

CLI::Option *add_threads_option(CLI::App &app, unsigned &threads) {
  // Set before parsing, so the default stands when -j is not given. The option keeps a reference
  // to threads, which must therefore outlive the parse.
  threads = default_threads();
  // A value outside 1 to 1024 fails the check inside the parse and reaches the user as a
  // usage_error.
  return app.add_option("-j,--threads", threads, "threads to use (default: GENTRAX_THREADS or the CPUs it may use)")
      ->check(CLI::Range(1u, 1024u));
}

CLI::Option *add_map_option(CLI::App &app, std::string &map) {
  return app.add_option("--map", map,
                        "map file giving the loci their positions (default: the map named in the file's "
                        "\"; map file for sorting:\" line)");
}

CLI::Option *add_output_option(CLI::App &app, std::string &out, const std::string &help) {
  return app.add_option("-o,--output,--out", out, help);
}

CLI::Option *add_quiet_option(CLI::App &app, bool &quiet) {
  return app.add_flag("-q,--quiet", quiet, "no summary (errors and warnings are still written)");
}

std::string input_name(const std::string &path) { return path == "-" ? "(standard input)" : path; }

std::string output_name(const std::string &path) { return path == "-" ? "(standard output)" : path; }

// "-" is dealt with first, so that base_name sees real paths only.
std::string input_base_name(const std::string &path) { return path == "-" ? input_name(path) : base_name(path); }

void write_summary(const std::string &text, bool quiet, bool data_on_stdout) {
  // Ends the progress display even with quiet, whereas say returns before it does so.
  progress_done();
  // With data on standard output the summary goes to standard error, or it would be mixed into the
  // data.
  if (!quiet) std::fputs(text.c_str(), data_on_stdout ? stderr : stdout);
}

void say(bool quiet, std::FILE *to, const char *format, ...) {
  if (quiet) return;
  progress_done();
  std::va_list ap;
  va_start(ap, format);
  std::vfprintf(to, format, ap);
  va_end(ap);
}

}  // namespace gx
