// gentrax clean beside the built smooth: on one-group a/b files (the bench generator's among them)
// the removed points and every score are smooth's; split files run through smooth give back the
// removals of gentrax clean on the whole multi-group file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "gentrax/methods/clean.h"
#include "gentrax/methods/cleantables.h"
#include "gentrax/formats/locfile.h"

namespace fs = std::filesystem;

namespace {

// Built from the path this source was compiled under: two levels up is the tests folder. The
// source tree must therefore still be there when the test runs.
const fs::path fixtures = fs::path(__FILE__).parent_path().parent_path() / "e2e" / "fixtures" / "gentrax_clean";

// The programs stand beside this test in the build's bin folder.
fs::path bin() { return fs::read_symlink("/proc/self/exe").parent_path(); }

// Binary mode keeps carriage returns as they are. A file that cannot be opened gives an empty
// string, so it shows up in the checks on the content.
std::string slurp(const fs::path &p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// Takes both line endings by dropping one trailing carriage return. A newline at the end of the
// text adds no empty last line.
std::vector<std::string> lines_of(const std::string &text) {
  std::vector<std::string> out;
  std::istringstream s(text);
  std::string line;
  while (std::getline(s, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
  }
  return out;
}

std::string trim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  std::size_t i = s.find_first_not_of(' ');
  return i == std::string::npos ? "" : s.substr(i);
}

// The process number keeps test programs running at the same time apart. Leftovers under the same
// name are cleared first, and the folder goes when the test ends, passed or not.
struct scratch {
  fs::path dir;
  scratch() {
    dir = fs::temp_directory_path() / ("gentrax_clean_smooth_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~scratch() { fs::remove_all(dir); }
};

// The command runs inside the folder, so file names can be relative. Both output streams go to
// out.txt, which the next command overwrites; a failed check has to print it before then. Zero
// means success.
int run_in(const fs::path &dir, const std::string &command) {
  std::string cmd = "cd '" + dir.string() + "' && " + command + " > out.txt 2>&1";
  return std::system(cmd.c_str());
}

// smooth's removals as "locus individual" and its scores as "locus" -> the "%.2f" texts.
struct smooth_run {
  std::set<std::string> removed;
  std::map<std::string, std::vector<std::string>> scores;
};

smooth_run run_smooth(const fs::path &dir, const std::string &base, const std::string &threshold) {
  // Creates the log empty, or empties it, so that no removals from an earlier threshold are in it
  // when smooth starts.
  std::ofstream(dir / (base + ".SML")).close();
  EXPECT_EQ(run_in(dir, (bin() / "smooth").string() + " " + base + " " + threshold), 0) << base;
  smooth_run r;
  std::vector<std::string> log = lines_of(slurp(dir / (base + ".SML")));
  EXPECT_EQ(log.at(0), "SMOOTH input: " + base + "; threshold: " + threshold);
  // the name as read is its line: 20 columns of name and padding in these files, which carry no
  // annotations; the individual's number follows it directly
  for (std::size_t i = 1; i < log.size(); ++i) r.removed.insert(trim(log[i].substr(0, 20)) + " " + log[i].substr(20));
  for (const std::string &line : lines_of(slurp(dir / "Results.txt"))) {
    // Cells are appended to the row of the locus, so scores given on several lines under one name
    // join into one row.
    std::vector<std::string> &row = r.scores[trim(line.substr(0, 20))];
    // Scores stand in cells of 6 columns after the name: a line of 38 characters has them at 20,
    // 26 and 32. An incomplete cell at the end is not read.
    for (std::size_t at = 20; at + 6 <= line.size(); at += 6) row.push_back(trim(line.substr(at, 6)));
  }
  return r;
}

// The two texts keep the order and serve to compare runs of clean with each other. The set and the
// map are keyed by name in the same form as those of smooth_run, so the two can be compared
// directly.
struct clean_run {
  std::string table, removal_list;  // the score rows and the removals, in the order given
  std::set<std::string> removed;
  std::map<std::string, std::vector<std::string>> scores;
};

clean_run run_clean(const gx::cross &c, double threshold, unsigned threads = 1, std::size_t block = 256) {
  gx::value_coding v = gx::coding_of(c, "x");
  EXPECT_EQ(v.why_not, "");
  gx::clean_options o;
  o.threshold = threshold;
  o.threads = threads;
  o.block = block;
  // The score rows are asked for here and arrive through the callback, perhaps in several pieces,
  // which are joined in the order they come.
  o.scores = true;
  std::string table;
  gx::clean_result r = gx::judge_cross(c, v, o, [&](const std::string &rows) { table += rows; });
  clean_run out;
  out.table = table;
  for (const gx::removal &x : r.removed) {
    out.removal_list += std::to_string(x.locus) + " " + std::to_string(x.individual) + " " + std::to_string(x.score) + "\n";
    // Individuals count from 0 in a removal but from 1 in smooth's log, hence the 1 added here;
    // the list above keeps the raw indexes.
    out.removed.insert(c.loci[x.locus].name + " " + std::to_string(x.individual + 1));
  }
  for (const std::string &line : lines_of(table)) {
    std::vector<std::string> cells;
    std::istringstream s(line);
    std::string cell;
    while (std::getline(s, cell, '\t')) cells.push_back(cell);
    // A row is group, locus, then one score per individual. The group is dropped from the key,
    // which is enough for the one-group files compared with smooth.
    out.scores[cells.at(1)] = std::vector<std::string>(cells.begin() + 2, cells.end());
  }
  return out;
}

}  // namespace

TEST(GentraxCleanSmooth, OneGroupRemovalsAndScoresAreSmooths) {
  scratch s;
  int compared = 0;
  for (const char *file : {"dh300.LOC", "dh120x151.LOC"}) {
    gx::cross c = gx::read_loc((fixtures / file).string());
    fs::copy_file(fixtures / file, s.dir / "t.LOC", fs::copy_options::overwrite_existing);
    // Thresholds are kept as text because smooth takes them on its command line and repeats them
    // in its log; clean gets the same text converted.
    for (const char *t : {"0", "0.3", "0.5", "0.7", "0.9", "0.95"}) {
      smooth_run want = run_smooth(s.dir, "t", t);
      clean_run got = run_clean(c, std::stod(t));
      EXPECT_EQ(got.removed, want.removed) << file << " at " << t;
      EXPECT_EQ(got.scores, want.scores) << file << " at " << t;
      // Without this, two empty results would agree and prove nothing.
      EXPECT_FALSE(want.removed.empty()) << file << " at " << t;
      ++compared;
    }
  }
  EXPECT_EQ(compared, 12);
}

// Both ways use the threshold 0.7 and end in sets of "group locus individual". Were a score in the
// whole file to draw on loci of a neighbouring group, the sets would differ, since smooth sees
// each group alone.
TEST(GentraxCleanSmooth, SplitFilesThroughSmoothGiveTheRemovalsOfClean) {
  scratch s;
  const fs::path gentrax = bin() / "gentrax";
  for (const char *file : {"dh3groups.loc", "bc1groups.loc"}) {
    fs::copy_file(fixtures / file, s.dir / "x.loc", fs::copy_options::overwrite_existing);
    ASSERT_EQ(run_in(s.dir, gentrax.string() + " clean x.loc -t 0.7 -o clean.loc --removed removed.tsv"), 0)
        << slurp(s.dir / "out.txt");
    std::set<std::string> want;
    std::vector<std::string> table = lines_of(slurp(s.dir / "removed.tsv"));
    ASSERT_EQ(table.at(0), "group\tlocus\trecord\tindividual\tid\tgenotype\tscore");
    for (std::size_t i = 1; i < table.size(); ++i) {
      std::vector<std::string> cells;
      std::istringstream row(table[i]);
      std::string cell;
      while (std::getline(row, cell, '\t')) cells.push_back(cell);
      // Columns 0, 1 and 3 are the group, the locus and the individual's number; the record in
      // column 2 has no counterpart in smooth's log.
      want.insert(cells.at(0) + " " + cells.at(1) + " " + cells.at(3));
    }
    EXPECT_GT(want.size(), 10u) << file;
    // Files split from the previous input would otherwise be counted and compared with this one.
    fs::remove_all(s.dir / "split");
    ASSERT_EQ(run_in(s.dir, gentrax.string() + " split x.loc -d split"), 0) << slurp(s.dir / "out.txt");
    std::set<std::string> got;
    int files = 0;
    for (const auto &e : fs::directory_iterator(s.dir / "split")) {
      // smooth writes its own files into this folder while the loop walks through it; the
      // extension keeps them out.
      if (e.path().extension() != ".LOC") continue;
      std::string base = e.path().stem().string();  // x_<group>
      smooth_run r = run_smooth(s.dir / "split", base, "0.7");
      // Dropping the two characters "x_" leaves the group, so base x_1 gives "1".
      for (const std::string &p : r.removed) got.insert(base.substr(2) + " " + p);
      ++files;
    }
    // The comparison counts as 1 when true: two files are expected for bc1groups.loc and three for
    // the other.
    EXPECT_EQ(files, 3 - (std::string(file) == "bc1groups.loc")) << file;
    EXPECT_EQ(got, want) << file;
  }
}

// One thread with the default block gives the reference. Blocks of 1, 7 and 40 put the cuts in
// different places, and comparing texts rather than sets also catches pieces delivered out of
// order.
TEST(GentraxCleanSmooth, ThreadsAndPiecesChangeNothing) {
  gx::cross c = gx::read_loc((fixtures / "dh3groups.loc").string());
  clean_run one = run_clean(c, 0.5, 1, 256);
  EXPECT_FALSE(one.removal_list.empty());
  for (unsigned threads : {2u, 16u})
    for (std::size_t block : {1u, 7u, 40u}) {
      clean_run many = run_clean(c, 0.5, threads, block);
      EXPECT_EQ(many.removal_list, one.removal_list) << threads << " " << block;
      EXPECT_EQ(many.table, one.table) << threads << " " << block;
    }
}
