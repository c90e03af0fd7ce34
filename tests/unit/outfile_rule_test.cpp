// The one rule for replacing an output, as the four built programs keep it where runs go wrong:
// a folder that takes no new files, a full device, a file size limit, a run killed or short of
// memory, runs at once into one target; and owner and mode of a replaced file. The set of several
// outputs of one run (gentrax clean, import, split) is replaced all or none.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "common/outfile.h"
#include "program_run.h"

namespace {

using namespace program_run;
using names = std::set<std::string>;

// A DH locus file of linkage groups c1, c2, ... of the given numbers of loci, genotypes drawn
// from seed.
std::string dh_loc_of(const std::vector<int> &loci, int nind, unsigned seed) {
  int nloc = 0;
  for (int n : loci) nloc += n;
  std::string t = "name = t\npopt = DH\nnloc = " + std::to_string(nloc) + "\nnind = " + std::to_string(nind) + "\n\n";
  for (std::size_t g = 1; g <= loci.size(); ++g) {
    t += "; linkage group  " + std::to_string(g) + " (c" + std::to_string(g) + "):\n";
    for (int l = 0; l < loci[g - 1]; ++l) {
      std::string name = "g" + std::to_string(g) + "m" + std::to_string(l);
      t += name + std::string(20 - name.size(), ' ');
      for (int j = 0; j < nind; ++j) {
        if (j % 50 == 0)
          t += "\n  ";
        else if (j % 5 == 0)
          t += ' ';
        seed = seed * 1103515245u + 12345u;
        t += (seed >> 16) % 23 == 0 ? 'b' : (j + l / 40) % 2 ? 'a' : 'b';
      }
      t += '\n';
    }
  }
  return t;
}

// `groups` linkage groups of `loci` loci and 50 more for each group before.
std::string dh_loc(int groups, int loci, int nind, unsigned seed) {
  std::vector<int> sizes;
  for (int g = 0; g < groups; ++g) sizes.push_back(loci + 50 * g);
  return dh_loc_of(sizes, nind, seed);
}

// A file as smooth reads it: the multi-line layout with CR LF line ends.
std::string smooth_loc(int nloc, int nind) {
  std::string s;
  for (int i = 1; i <= 7; ++i) s += "; line " + std::to_string(i) + "\r\n";
  s += "name = t\r\npopt = DH\r\nnloc = " + std::to_string(nloc) + "\r\nnind = " + std::to_string(nind) +
       "\r\n\r\n; linkage group  1:\r\n";
  unsigned seed = 11;
  for (int l = 1; l <= nloc; ++l) {
    std::string name = "m" + std::to_string(l);
    s += name + std::string(20 - name.size(), ' ') + "\r\n  ";
    for (int j = 1; j <= nind; ++j) {
      seed = seed * 1103515245u + 12345u;
      s += (seed >> 16) % 17 == 0 ? 'b' : (j + l / 10) % 2 ? 'a' : 'b';
      if (j == nind) break;
      if (j % 50 == 0)
        s += "\r\n  ";
      else if (j % 5 == 0)
        s += ' ';
    }
    s += "\r\n";
  }
  return s;
}

// An F2 data file for gxdma.
std::string f2_dat(int nloc, int nind) {
  std::string s = "name = t\npopt = F2\nnloc = " + std::to_string(nloc) + "\nnind = " + std::to_string(nind) + "\n\n";
  unsigned seed = 9;
  for (int l = 0; l < nloc; ++l) {
    s += "m" + std::to_string(l) + "\n";
    for (int i = 0; i < nind; ++i) {
      seed = seed * 1103515245u + 12345u;
      s += "ahb-"[(seed >> 16) & 3];
    }
    s += "\n";
  }
  return s;
}

// A VCF of an F2 cross: the two parents and nind offspring at n sites of one chromosome.
std::string f2_vcf(int n, int nind) {
  std::string s = "##fileformat=VCFv4.2\n##contig=<ID=chr1,length=100000000>\n"
                  "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n"
                  "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tP1\tP2";
  for (int i = 1; i <= nind; ++i) s += "\tO" + std::to_string(i);
  s += "\n";
  unsigned seed = 13;
  const char *calls[] = {"0/0", "0/1", "1/1", "0/1"};
  for (int l = 1; l <= n; ++l) {
    s += "chr1\t" + std::to_string(l * 1000) + "\tsite" + std::to_string(l) + "\tA\tC\t.\t.\t.\tGT\t0/0\t1/1";
    for (int i = 0; i < nind; ++i) {
      seed = seed * 1103515245u + 12345u;
      s += std::string("\t") + calls[(seed >> 16) & 3];
    }
    s += "\n";
  }
  return s;
}

// A log for Tailcut whose section holds n data lines.
std::string tailcut_log(int n) {
  std::string s = "mapping log\r\nCategory +  \r\nhead\r\n";
  for (int i = 1; i <= n; ++i) s += " " + std::to_string(i) + "  locus" + std::to_string(i) + " 0.0\r\n";
  return s + "\r\nrest\r\n";
}

const std::string old_text = "; the old file, which must survive\n";

// One of the four programs: its inputs, its arguments, the output looked at and the other
// files it replaces, and what it says when its folder takes no new files.
struct program_case {
  std::string program;
  std::map<std::string, std::string> inputs;
  std::vector<std::string> args;
  std::string output;                // the file of the checks
  std::vector<std::string> others;   // further outputs, laid old and checked too
  int refused_status;
  std::string refused_text;          // a part of what the run writes
  int full_status;
  std::string full_text;
};

// The loci (or log lines) of the inputs are 40 times `scale`.
std::vector<program_case> four_programs(int scale = 1) {
  const int n = 40 * scale;
  return {
      {"gxdma", {{"x.dat", f2_dat(n, 60)}}, {"x.dat", "o", "s"}, "x.loc", {}, 1, "error opening x.loc\n", 1,
       "error writing to file  x.loc\n"},
      {"smooth", {{"t.LOC", smooth_loc(n, 60)}, {"t.SML", ""}}, {"t", "0.5"}, "t.PRO", {"Results.txt"}, 5,
       "Runtime error 005", 101, "Runtime error 101"},
      {"Tailcut", {{"t.LOG", tailcut_log(n)}}, {"t"}, "t.MAP", {}, 5, "Runtime error 005", 101,
       "Runtime error 101"},
      {"gentrax", {{"in.loc", dh_loc(2, n, 60, 4)}}, {"clean", "in.loc", "-t", "0.7", "-o", "out.loc", "--removed", "r.tsv"},
       "out.loc", {"r.tsv"}, 1, "gentrax clean: out.loc: cannot be replaced: the current folder takes no new files", 1,
       "gentrax clean: out.loc: write error: No space left on device"},
  };
}

// Lays out the inputs and the old outputs of a case.
void lay_out(const folder &f, const program_case &c) {
  for (const auto &in : c.inputs) write_file(f / in.first, in.second);
  write_file(f / c.output, old_text);
  for (const std::string &o : c.others) write_file(f / o, old_text);
}

names all_files(const program_case &c) {
  names n{c.output};
  for (const auto &in : c.inputs) n.insert(in.first);
  for (const std::string &o : c.others) n.insert(o);
  return n;
}

TEST(output_rule, a_folder_that_takes_no_new_files_is_refused_and_every_old_file_kept) {
  for (const program_case &c : four_programs()) {
    folder f;
    lay_out(f, c);
    closed_folder closed(f.path);
    if (!closed.ok) GTEST_SKIP() << "no folder can be closed to new files here";
    finished r = run(f.path, c.program, c.args);
    EXPECT_EQ(r.status, c.refused_status) << c.program << "\n" << r.out;
    EXPECT_NE(r.out.find(c.refused_text), std::string::npos) << c.program << "\n" << r.out;
    // never rewritten in place: the old files are whole
    EXPECT_EQ(read_file(f / c.output), old_text) << c.program;
    for (const std::string &o : c.others) EXPECT_EQ(read_file(f / o), old_text) << c.program << " " << o;
    EXPECT_EQ(f.entries(), all_files(c)) << c.program;
  }
}

TEST(output_rule, owner_group_and_mode_of_a_replaced_file_are_kept) {
  const bool root = geteuid() == 0;
  for (const program_case &c : four_programs()) {
    folder f;
    lay_out(f, c);
    // root may give the file to anyone; another user keeps only the mode
    const uid_t owner = root ? 4321 : geteuid();
    const gid_t group = root ? 8765 : getegid();
    ASSERT_EQ(chown((f / c.output).c_str(), owner, group), 0);
    ASSERT_EQ(chmod((f / c.output).c_str(), 0640), 0);
    finished r = run(f.path, c.program, c.args);
    ASSERT_EQ(r.status, 0) << c.program << "\n" << r.out;
    struct stat st;
    ASSERT_EQ(stat((f / c.output).c_str(), &st), 0);
    EXPECT_NE(read_file(f / c.output), old_text) << c.program;
    EXPECT_EQ(st.st_uid, owner) << c.program;
    EXPECT_EQ(st.st_gid, group) << c.program;
    EXPECT_EQ(st.st_mode & 07777, 0640u) << c.program;
  }
}

TEST(output_rule, a_device_is_written_in_place_and_a_full_one_fails_the_run) {
  for (const program_case &c : four_programs()) {
    folder f;
    lay_out(f, c);
    unlink((f / c.output).c_str());
    ASSERT_EQ(symlink("/dev/full", (f / c.output).c_str()), 0);
    finished r = run(f.path, c.program, c.args);
    EXPECT_EQ(r.status, c.full_status) << c.program << "\n" << r.out;
    EXPECT_NE(r.out.find(c.full_text), std::string::npos) << c.program << "\n" << r.out;
    char to[64] = {};
    EXPECT_GT(readlink((f / c.output).c_str(), to, sizeof to - 1), 0) << c.program << ": the link is gone";
    EXPECT_STREQ(to, "/dev/full") << c.program;
    EXPECT_EQ(f.entries(), all_files(c)) << c.program;
  }
}

TEST(output_rule, gxdma_finds_a_folder_closed_to_new_files_before_it_reads_the_data) {
  folder f;
  write_file(f / "x.dat", f2_dat(40, 60));
  ASSERT_EQ(mkdir((f / "closed").c_str(), 0755), 0);
  closed_folder closed(f / "closed");
  if (!closed.ok) GTEST_SKIP() << "no folder can be closed to new files here";
  finished r = run(f.path, "gxdma", {"x.dat", "o=closed/x", "o"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out.substr(r.out.rfind("|\n") + 2), "\nerror opening closed/x.loc\n") << "the data were read first";
  // the dialogue asks again, and the answers given before stand
  write_file(f.path + ".answers", "x.dat\n\n2\nclosed/x\n\n");
  r = run(f.path, "gxdma", {}, [&f] {
    int in = open((f.path + ".answers").c_str(), O_RDONLY);
    dup2(in, 0);
  });
  unlink((f.path + ".answers").c_str());
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("Output file ? [x.loc] \tfile  closed/x.loc  not created\nOutput file ? [x.loc] \tdata output to: x.loc\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(read_file(f / "x.loc").find("; 1 removed individual:  2\n"), std::string::npos);
  EXPECT_EQ(entries(f / "closed"), names{});
}

TEST(output_rule, a_full_disk_fails_the_run_and_keeps_every_old_file) {
  for (const program_case &c : four_programs(100)) {
    // the size of the outputs, from a run with room
    folder roomy;
    lay_out(roomy, c);
    ASSERT_EQ(run(roomy.path, c.program, c.args).status, 0) << c.program;
    std::size_t in = 0, out = 0;
    for (const auto &i : c.inputs) in += i.second.size();
    out += read_file(roomy / c.output).size();
    for (const std::string &o : c.others) out += read_file(roomy / o).size();
    // a file system that holds the inputs and the old files, and half the new ones
    folder f;
    const std::size_t page = 4096, size = (in + out / 2 + 4 * page) / page * page;
    if (mount("tmpfs", f.path.c_str(), "tmpfs", 0, ("size=" + std::to_string(size)).c_str()) != 0)
      GTEST_SKIP() << "no file system of limited size can be mounted here";
    lay_out(f, c);
    finished r = run(f.path, c.program, c.args);
    EXPECT_EQ(r.status, c.full_status) << c.program << "\n" << r.out;
    // gentrax names the output that found the disk full, which may be either of its two
    const std::string said = c.program == "gentrax" ? "write error: No space left on device" : c.full_text;
    EXPECT_NE(r.out.find(said), std::string::npos) << c.program << "\n" << r.out;
    EXPECT_EQ(read_file(f / c.output), old_text) << c.program;
    for (const std::string &o : c.others) EXPECT_EQ(read_file(f / o), old_text) << c.program << " " << o;
    EXPECT_EQ(f.entries(), all_files(c)) << c.program;
    umount2(f.path.c_str(), MNT_DETACH);
  }
}

// A file size limit in the child, which also ignores the signal the limit sends.
std::function<void()> file_limit(rlim_t bytes) {
  return [bytes] {
    signal(SIGXFSZ, SIG_DFL);  // the programs themselves turn it into a failed write
    rlimit lim{bytes, bytes};
    setrlimit(RLIMIT_FSIZE, &lim);
  };
}

TEST(output_rule, a_file_size_limit_on_one_output_keeps_every_old_output_of_the_run) {
  struct several {
    std::vector<std::string> args, outputs;
  };
  const std::vector<several> runs = {
      {{"clean", "in.loc", "-t", "0.7", "-o", "out.loc", "--removed", "r.tsv", "--scores", "s.tsv"},
       {"out.loc", "r.tsv", "s.tsv"}},
      {{"stats", "in.loc", "-o", "st", "--pairs"},
       {"st.loci.tsv", "st.individuals.tsv", "st.duplicates.tsv", "st.pairs.tsv"}},
      {{"split", "in.loc"}, {"in_c1.LOC", "in_c2.LOC", "in_c3.LOC"}},
      {{"import", "vcf", "in.vcf", "--pop", "F2", "--parents", "P1,P2", "-o", "imp"},
       {"imp.dat", "imp.map", "imp.names.tsv"}},
  };
  const std::string input = dh_loc(3, 400, 100, 5), vcf = f2_vcf(2000, 100);
  for (const several &s : runs) {
    folder f;
    write_file(f / "in.loc", input);
    write_file(f / "in.vcf", vcf);
    ASSERT_EQ(run(f.path, "gentrax", s.args).status, 0) << s.args[0];
    // limits just below the size of each output but the smallest: the outputs of that size and
    // larger fail, the smaller ones are written whole, and none may replace its old file
    std::set<off_t> sizes;
    for (const std::string &o : s.outputs) {
      struct stat st;
      ASSERT_EQ(stat((f / o).c_str(), &st), 0) << o;
      sizes.insert(st.st_size);
      write_file(f / o, old_text);
    }
    ASSERT_GT(sizes.size(), 1u) << s.args[0];
    const names before = f.entries();
    for (auto size = std::next(sizes.begin()); size != sizes.end(); ++size) {
      finished r = run(f.path, "gentrax", s.args, file_limit(rlim_t(*size - 1)));
      EXPECT_EQ(r.status, 1) << s.args[0] << "\n" << r.out;
      EXPECT_NE(r.out.find("write error: File too large"), std::string::npos) << r.out;
      for (const std::string &o : s.outputs)
        EXPECT_EQ(read_file(f / o), old_text) << s.args[0] << ": " << o << ", limit " << *size - 1;
      EXPECT_EQ(f.entries(), before) << s.args[0];
    }
  }
}

// The contents of the named files in a folder.
std::vector<std::string> contents(const folder &f, const std::vector<std::string> &files) {
  std::vector<std::string> v;
  for (const std::string &n : files) v.push_back(read_file(f / n));
  return v;
}

TEST(output_rule, runs_at_once_into_one_set_of_targets_leave_the_whole_set_of_one_run) {
  struct several {
    std::vector<std::string> args, outputs;
  };
  // two inputs of one name in two folders, so that their parts have the same names
  const std::vector<several> runs = {
      {{"clean", "IN", "-t", "0.7", "-o", "out.loc", "--removed", "r.tsv", "--scores", "s.tsv"},
       {"out.loc", "r.tsv", "s.tsv"}},
      {{"split", "IN", "-d", "."}, {"x_c1.LOC", "x_c2.LOC", "x_c3.LOC", "x_c4.LOC"}},
  };
  for (const several &s : runs) {
    folder f;
    ASSERT_EQ(mkdir((f / "a").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((f / "b").c_str(), 0755), 0);
    // one large group first in the one, last in the other: as the two runs write, the second
    // overtakes the first, so parts replaced one at a time would mix the two
    write_file(f / "a/x.loc", dh_loc_of({6000, 100, 100, 100}, 120, 6));
    write_file(f / "b/x.loc", dh_loc_of({100, 100, 100, 6000}, 120, 7));
    auto args_for = [&](const std::string &in) {
      std::vector<std::string> a = s.args;
      for (std::string &x : a)
        if (x == "IN") x = in;
      return a;
    };
    ASSERT_EQ(run(f.path, "gentrax", args_for("a/x.loc")).status, 0);
    const std::vector<std::string> of_a = contents(f, s.outputs);
    ASSERT_EQ(run(f.path, "gentrax", args_for("b/x.loc")).status, 0);
    const std::vector<std::string> of_b = contents(f, s.outputs);
    ASSERT_NE(of_a, of_b);
    const names files = f.entries();
    for (int round = 0; round < 15; ++round) {
      started one = start(f.path, "gentrax", args_for("a/x.loc"));
      started two = start(f.path, "gentrax", args_for("b/x.loc"));
      EXPECT_EQ(wait_for(one).status, 0);
      EXPECT_EQ(wait_for(two).status, 0);
      std::vector<std::string> now = contents(f, s.outputs);
      EXPECT_TRUE(now == of_a || now == of_b) << s.args[0] << ", round " << round << ": a mixture of the two runs";
      EXPECT_EQ(f.entries(), files) << s.args[0];
    }
  }
}

TEST(output_rule, a_split_killed_at_any_moment_leaves_the_old_set_or_the_new_one) {
  folder f;
  write_file(f / "x.loc", dh_loc(6, 3000, 200, 8));
  const std::vector<std::string> parts = {"x_c1.LOC", "x_c2.LOC", "x_c3.LOC", "x_c4.LOC", "x_c5.LOC", "x_c6.LOC"};
  ASSERT_EQ(run(f.path, "gentrax", {"split", "x.loc"}).status, 0);
  const std::vector<std::string> fresh = contents(f, parts);
  const std::vector<std::string> old(parts.size(), old_text);
  const names files = f.entries();
  // the kills fall over the whole time of a run
  for (const std::string &p : parts) write_file(f / p, old_text);
  auto begun = std::chrono::steady_clock::now();
  ASSERT_EQ(run(f.path, "gentrax", {"split", "x.loc"}).status, 0);
  const auto whole = std::chrono::steady_clock::now() - begun;
  int old_seen = 0, new_seen = 0;
  std::set<pid_t> killed;
  for (int k = 0; k < 40; ++k) {
    const auto delay = whole * (k % 20) / 20;
    const int delay_ms = int(std::chrono::duration_cast<std::chrono::milliseconds>(delay).count());
    for (const std::string &p : parts) write_file(f / p, old_text);
    started s = start(f.path, "gentrax", {"split", "x.loc"});
    std::this_thread::sleep_for(delay);
    kill(s.pid, SIGKILL);
    wait_for(s);
    std::vector<std::string> now = contents(f, parts);
    EXPECT_TRUE(now == old || now == fresh) << "killed after " << delay_ms << " ms: a mixture";
    (now == old ? old_seen : new_seen) += 1;
    // killed while writing, the run leaves nothing; killed in the moment its set takes the
    // parts' names, the hidden copies it held for that, which the next run that gets as far as
    // writing removes
    killed.insert(s.pid);
    for (const std::string &n : f.entries()) {
      if (files.count(n)) continue;
      bool of_killed = false;
      for (pid_t p : killed) of_killed = of_killed || n.find("." + std::to_string(p) + "-") != std::string::npos;
      EXPECT_TRUE(of_killed) << "not left by a killed run: " << n;
    }
  }
  EXPECT_GT(old_seen, 0) << "no run was killed before its end";
  ASSERT_EQ(run(f.path, "gentrax", {"split", "x.loc"}).status, 0);
  EXPECT_EQ(f.entries(), files);
  EXPECT_EQ(contents(f, parts), fresh);
}

#if defined(__SANITIZE_ADDRESS__)
#define SKIP_UNDER_ADDRESS_SANITIZER() GTEST_SKIP() << "the address sanitizer reserves more address space than any limit"
#else
#define SKIP_UNDER_ADDRESS_SANITIZER() (void)0
#endif

TEST(output_rule, short_of_memory_gentrax_reports_and_keeps_the_old_outputs) {
  SKIP_UNDER_ADDRESS_SANITIZER();
  struct command {
    std::vector<std::string> args, outputs;
  };
  const std::vector<command> commands = {
      {{"stats", "in.loc", "-o", "st"}, {"st.loci.tsv", "st.individuals.tsv", "st.duplicates.tsv"}},
      {{"clean", "in.loc", "-t", "0.7", "-o", "out.loc", "--removed", "r.tsv"}, {"out.loc", "r.tsv"}},
      {{"clean", "in.loc", "--method", "errorlod", "--spacing", "1", "-o", "out.loc"}, {"out.loc"}},
      {{"plot", "geno", "in.loc", "-o", "g.svg"}, {"g.svg"}},
      {{"plot", "qc", "in.loc", "-o", "q.png"}, {"q.png"}},
      {{"split", "in.loc"}, {"in_c1.LOC", "in_c2.LOC"}},
  };
  const std::string input = dh_loc(2, 1500, 400, 9);
  auto limited = [](rlim_t mb) {
    return [mb] {
      setenv("GENTRAX_THREADS", "8", 1);
      rlimit lim{mb << 20, mb << 20};
      setrlimit(RLIMIT_AS, &lim);
    };
  };
  folder probe;
  rlim_t least = 4;
  while (run(probe.path, "gentrax", {"--version"}, limited(least)).status != 0) least += 4;
  for (const command &c : commands) {
    int reported = 0, completed = 0;
    // from the least limit the program starts under to one it completes under, in steps of 8 MB
    for (rlim_t mb = least; completed == 0 && mb <= 1024; mb += 8) {
      folder f;
      write_file(f / "in.loc", input);
      for (const std::string &o : c.outputs) write_file(f / o, old_text);
      finished r = run(f.path, "gentrax", c.args, limited(mb));
      ASSERT_LE(r.status, 1) << c.args[0] << " at " << mb << " MB: " << r.out;
      if (r.status == 0) {
        ++completed;
        continue;
      }
      ++reported;
      EXPECT_EQ(r.out, "gentrax " + c.args[0] + ": out of memory\n") << " at " << mb << " MB";
      for (const std::string &o : c.outputs) EXPECT_EQ(read_file(f / o), old_text) << c.args[0] << ": " << o;
    }
    EXPECT_GT(reported, 0) << c.args[0];
    EXPECT_GT(completed, 0) << c.args[0];
  }
}

// --- the rule in common/outfile itself ---

TEST(outfile, a_set_is_replaced_whole_or_not_at_all) {
  folder f;
  write_file(f / "a", old_text);
  write_file(f / "b", old_text);
  outfile::output a, b;
  ASSERT_NE(outfile::open(a, f / "a"), nullptr);
  ASSERT_NE(outfile::open(b, f / "b"), nullptr);
  std::fputs("new a\n", a.f);
  std::fputs("new b\n", b.f);
  ASSERT_TRUE(outfile::close(a));
  ASSERT_TRUE(outfile::close(b));
  // b is made a folder while the two were written: its replacement fails after a's was made
  ASSERT_EQ(unlink((f / "b").c_str()), 0);
  ASSERT_EQ(mkdir((f / "b").c_str(), 0755), 0);
  EXPECT_FALSE(outfile::commit_all({&a, &b}));
  EXPECT_EQ(read_file(f / "a"), old_text);
  EXPECT_EQ(f.entries(), (names{"a", "b"}));
  // and a set that can be replaced is
  rmdir((f / "b").c_str());
  write_file(f / "b", old_text);
  ASSERT_NE(outfile::open(a, f / "a"), nullptr);
  ASSERT_NE(outfile::open(b, f / "b"), nullptr);
  std::fputs("new a\n", a.f);
  std::fputs("new b\n", b.f);
  ASSERT_TRUE(outfile::close(a) && outfile::close(b));
  EXPECT_TRUE(outfile::commit_all({&a, &b}));
  EXPECT_EQ(read_file(f / "a"), "new a\n");
  EXPECT_EQ(read_file(f / "b"), "new b\n");
  EXPECT_EQ(f.entries(), (names{"a", "b"}));
}

TEST(outfile, an_ending_signal_removes_the_watched_names) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
    folder f;
    pid_t pid = fork();
    if (pid == 0) {
      write_file(f / ".new.tmp", "half");
      mkdir((f / ".parts").c_str(), 0755);
      write_file(f / ".parts/one", "1");
      write_file(f / ".parts/two", "2");
      outfile::watch(f / ".new.tmp", false);
      outfile::watch(f / ".parts", true);
      raise(sig);
      _exit(0);
    }
    int st = 0;
    waitpid(pid, &st, 0);
    EXPECT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == sig) << "signal " << sig;
    EXPECT_EQ(f.entries(), names{}) << "signal " << sig;
  }
}

TEST(outfile, the_hidden_names_of_ended_runs_are_removed_by_the_next_run) {
  folder f;
  pid_t ended = fork();
  if (ended == 0) _exit(0);
  waitpid(ended, nullptr, 0);
  const std::string of_ended = ".x.loc." + std::to_string(ended) + "-0.tmp";
  const std::string old_copy = ".y.loc." + std::to_string(ended) + "-3.tmp.old";
  const std::string of_running = ".x.loc." + std::to_string(getppid()) + "-0.tmp";
  const std::string not_ours = ".x.loc.notes.tmp";
  for (const std::string &n : {of_ended, old_copy, of_running, not_ours}) write_file(f / n, "left");
  ASSERT_EQ(mkdir((f / ("." + std::to_string(ended) + "-1.tmp")).c_str(), 0755), 0);  // a folder is no file of ours
  outfile::output o;
  ASSERT_NE(outfile::open(o, f / "x.loc"), nullptr);
  std::fputs("new\n", o.f);
  ASSERT_TRUE(outfile::close(o) && outfile::commit(o));
  EXPECT_EQ(f.entries(), (names{"x.loc", of_running, not_ours, "." + std::to_string(ended) + "-1.tmp"}));
}

}  // namespace
