// Fuzzing driver of gxdma: runs the program's own entry point in a scratch folder on fuzzed
// command-line arguments, a fuzzed removal list or fuzzed dialogue answers.
//
//   gxdma-fuzz-driver args|removal|dialogue  < fuzzed bytes
//
// GENTRAX_FUZZ_SCRATCH names the scratch folder, which must be the current folder, and
// GENTRAX_FUZZ_FILES the folder of fixed files. Each run first empties the scratch folder and
// lays the fixed files again, so that what an earlier run wrote (an output file that replaced
// a data file, a file of a fuzzed name) cannot change the next one.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gxdma/dma_main.h"

namespace {

constexpr std::size_t most_arguments = 16;

[[noreturn]] void setup_failure(const char *what, const char *name) {
  std::fprintf(stderr, "gxdma-fuzz-driver: %s %s\n", what, name ? name : "");
  std::exit(125);
}

std::string read_all(std::FILE *f) {
  std::string s;
  char chunk[1 << 16];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) s.append(chunk, n);
  return s;
}

// A name from the fuzzed bytes never leaves the scratch folder: a slash becomes "_".
void keep_in_folder(std::string &s) {
  for (char &c : s)
    if (c == '/') c = '_';
}

std::string real_path(const char *name) {
  char resolved[PATH_MAX];
  if (!name || !realpath(name, resolved)) setup_failure("cannot resolve", name);
  return resolved;
}

void copy_file(const std::string &from, const std::string &to) {
  std::FILE *in = std::fopen(from.c_str(), "rb");
  if (!in) setup_failure("cannot read", from.c_str());
  std::string data = read_all(in);
  std::fclose(in);
  std::FILE *out = std::fopen(to.c_str(), "wb");
  if (!out || std::fwrite(data.data(), 1, data.size(), out) != data.size() || std::fclose(out) != 0)
    setup_failure("cannot write", to.c_str());
}

void lay_scratch(const std::string &files) {
  DIR *d = opendir(".");
  if (!d) setup_failure("cannot list", ".");
  while (dirent *e = readdir(d)) {
    struct stat st;
    if (lstat(e->d_name, &st) == 0 && !S_ISDIR(st.st_mode)) unlink(e->d_name);
  }
  closedir(d);
  d = opendir(files.c_str());
  if (!d) setup_failure("cannot list", files.c_str());
  while (dirent *e = readdir(d)) {
    std::string from = files + "/" + e->d_name;
    struct stat st;
    if (stat(from.c_str(), &st) == 0 && S_ISREG(st.st_mode)) copy_file(from, e->d_name);
  }
  closedir(d);
}

// Standard input becomes the fuzzed answers, read through the real stream of the program.
void answers_on_stdin(const std::string &answers) {
  int fd = memfd_create("answers", 0);
  if (fd < 0 || write(fd, answers.data(), answers.size()) != ssize_t(answers.size()) ||
      lseek(fd, 0, SEEK_SET) != 0 || dup2(fd, 0) != 0)
    setup_failure("cannot feed", "standard input");
  close(fd);
  std::clearerr(stdin);
}

// One argument per line of the fuzzed bytes (a NUL ends an argument early, as a C string does).
std::vector<std::string> lines_of(const std::string &s) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < s.size() && lines.size() < most_arguments) {
    std::size_t end = s.find('\n', start);
    if (end == std::string::npos) end = s.size();
    lines.push_back(s.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

int run_gxdma(std::vector<std::string> args) {
  args.insert(args.begin(), "gxdma");
  std::vector<char *> argv;
  for (std::string &a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  return gx::gxdma_main(int(args.size()), argv.data());
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) setup_failure("usage:", "gxdma-fuzz-driver args|removal|dialogue < input");
  std::string mode = argv[1];
  const char *scratch = std::getenv("GENTRAX_FUZZ_SCRATCH");
  if (real_path(".") != real_path(scratch)) setup_failure("not in the scratch folder", scratch);
  std::string input = read_all(stdin);
  lay_scratch(real_path(std::getenv("GENTRAX_FUZZ_FILES")));
  if (mode == "removal") {
    // the removal text is no name: it is passed as it came
    answers_on_stdin("");
    return run_gxdma({"o", "cross.dat", "r=" + input.substr(0, input.find('\0'))});
  }
  keep_in_folder(input);
  if (mode == "args") {
    answers_on_stdin("");
    return run_gxdma(lines_of(input));
  }
  if (mode == "dialogue") {
    answers_on_stdin(input);
    return run_gxdma({});
  }
  setup_failure("unknown mode", mode.c_str());
}
