// gentrax split: one file per linkage group in the form that smooth reads, with its log beside it.
// The parts are one set: every name is checked before the first write, each part is written to
// an unnamed new file in the folder, and the set replaces the old parts at once at the end (under
// a lock of the folder, see common/outfile.h), so a refused, failed, killed or concurrent split
// leaves the old set or the new one, never a mixture. The empty logs are made after that.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "gentrax/cmd_split.h"
#include "gentrax/cli.h"
#include "gentrax/commands.h"
#include "gentrax/base/error.h"
#include "gentrax/base/io.h"
#include "gentrax/formats/locfile.h"
#include "gentrax/methods/smoothing.h"
#include "gentrax/methods/smoothloc.h"
#include "gentrax/methods/stats_tables.h"

namespace gx {

namespace {

// The input's name without folder and extension: the start of every file's name.
std::string stem_of(const std::string &in) {
  // Standard input has no name to borrow, so its files start with "stdin_".
  if (in == "-") return "stdin";
  std::string base = in.substr(folder_of(in).size());
  // Only the last extension goes, so "a.b.loc" gives "a.b". A dot in first place is kept, because
  // cutting there would leave nothing.
  std::size_t dot = base.rfind('.');
  if (dot != std::string::npos && dot > 0) base.erase(dot);
  return base.empty() ? "split" : base;
}

// A group's label as part of a file name: letters, digits, '.', '-' and '_' kept, others '_'.
std::string file_part(const std::string &label) {
  std::string s = label;
  // The cast is needed because isalnum is undefined for negative char values. Different labels can
  // become equal, as "1 a" and "1/a" both give "1_a"; cmd_split checks for that.
  for (char &ch : s)
    if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '.' && ch != '-' && ch != '_') ch = '_';
  return s;
}

// Creates an empty log where none exists; an existing one is never touched. True when made.
bool make_log(const std::string &path) {
  // O_EXCL makes the test and the creation a single step, so a log that another process creates in
  // the meantime is kept too.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
  if (fd < 0) {
    if (errno == EEXIST) return false;
    fail(path, 0, std::string("cannot create: ") + std::strerror(errno));
  }
  ::close(fd);
  return true;
}

// mkdir makes only the last part of the path: for "out/groups" the folder "out" must exist
// already. A link to a folder is accepted, since stat follows links.
void make_folder(const std::string &dir) {
  struct stat st;
  if (::stat(dir.c_str(), &st) == 0) {
    if (!S_ISDIR(st.st_mode)) fail(dir, 0, "is not a folder");
    return;
  }
  if (::mkdir(dir.c_str(), 0777) != 0) fail(dir, 0, std::string("cannot make the folder: ") + std::strerror(errno));
}

// A part replaces a regular file or takes a new name: a folder, a device or a pipe of that name
// would keep the set from being replaced as one.
void check_part(const std::string &path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return;
  if (S_ISDIR(st.st_mode)) fail(path, 0, "is a folder, not a file");
  if (!S_ISREG(st.st_mode)) fail(path, 0, "is not a regular file; the parts of a split are replaced together");
}

// Every part stays open until the set is replaced: the limit of open files is raised to what
// the system allows, where the soft limit is too low for them.
void allow_open_files(std::size_t parts) {
  rlimit lim{};
  if (::getrlimit(RLIMIT_NOFILE, &lim) != 0) return;
  const rlim_t want = rlim_t(parts) * 2 + 64;
  if (lim.rlim_cur >= want) return;
  lim.rlim_cur = lim.rlim_max == RLIM_INFINITY || lim.rlim_max > want ? want : lim.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &lim);
}

}  // namespace

int run_split(const split_options &o) {
  const std::string &in = o.input, &dir = o.dir;
  auto say = [&](const std::string &line) { write_summary(line, o.quiet, false); };  // as each file is done
  progress_scope shown;
  progress("reading " + input_name(in));
  cross c = read_loc(in, o.threads);
  const std::string name = input_name(in);
  value_coding v = coding_of(c, name);
  if (!v.why_not.empty()) fail(v.why_not + "; smooth cannot judge this file either");
  std::size_t groups = 0, unmapped = 0;
  for (const group &g : c.groups) {
    groups += smoothed(g);
    if (g.unmapped) unmapped += g.count;
  }
  if (groups == 0) fail(name, 0, "holds no linkage group to split");
  make_folder(dir);
  const std::string folder = dir == "." || dir.empty() ? "" : dir.back() == '/' ? dir : dir + "/";
  const std::string prefix = folder + stem_of(in) + "_";
  // every part's name is checked before the first write
  std::vector<std::string> bases;
  std::set<std::string> used;
  for (const group &g : c.groups) {
    if (!smoothed(g)) continue;
    const std::string base = prefix + file_part(group_label(g));
    if (!used.insert(base).second) fail(name, 0, "two linkage groups would both be written to " + base + ".LOC");
    check_part(base + ".LOC");
    bases.push_back(base);
  }
  allow_open_files(bases.size());
  {
    // the parts are written one after the other and replace the old set together at the end:
    // a failure on any leaves every old part as it was
    output_group set;
    std::size_t at = 0;
    for (const group &g : c.groups) {
      if (!smoothed(g)) continue;
      progress("writing " + bases[at] + ".LOC");
      output_file part(bases[at++] + ".LOC");
      write_smooth_input(part, c, g, v, name);
      part.commit();
    }
    set.commit();
  }
  std::size_t at = 0;
  for (const group &g : c.groups) {
    if (!smoothed(g)) continue;
    const std::string &base = bases[at++];
    bool made = make_log(base + ".SML");
    say(fmt("%s.LOC: linkage group %s, %zu loci, %zu individuals; %s.SML %s\n", base.c_str(), group_label(g).c_str(),
            g.count, c.nind, base.c_str(), made ? "made empty" : "kept as it was"));
  }
  if (unmapped > 0)
    say(fmt("%zu unmapped %s not written: smooth judges the loci of a linkage group\n", unmapped,
            unmapped == 1 ? "locus is" : "loci are"));
  say(fmt("run smooth on each in %s: smooth %s_<group> THRESHOLD\n", dir.c_str(), stem_of(in).c_str()));
  return 0;
}

int cmd_split(int argc, char **argv) {
  CLI::App app{"Writes every linkage group to a file of its own in the form that smooth reads", "gentrax split"};
  describe_command(app, "gentrax split cross.loc -o groups");
  split_options o;
  app.add_option("IN.loc", o.input, "locus genotype file as gxdma writes it (- for standard input)")->required();
  app.add_option("-o,--output,--out,-d,--dir", o.dir, "folder of the files (default: the current one; made when missing)");
  add_threads_option(app, o.threads);
  add_quiet_option(app, o.quiet);
  if (!parse_command_line(app, argc, argv)) return 0;
  return run_split(o);
}

}  // namespace gx
