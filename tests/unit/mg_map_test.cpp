// Unit tests of the map file reader and the alphabetical orders of the loci.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gxdma/dma_glob.h"
#include "gxdma/dma_misc.h"
#include "mg/mgrdmap.h"

namespace {

// Data loci by name and a map file holding `text`, in a temporary file.
struct map_setup {
  std::string path;
  map_setup(const std::vector<std::string> &names, const std::string &text) {
    gx::reset();
    gx::locname = names;
    gx::nloc = int(names.size());
    char name[] = "/tmp/mg_map_XXXXXX";
    int fd = mkstemp(name);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, text.data(), text.size()), ssize_t(text.size()));
    close(fd);
    path = gx::map_file = name;
  }
  ~map_setup() { unlink(path.c_str()); }
};

// One list as "name@position ...", checking that prevloc leads back along it.
std::string walk(int h, bool positions) {
  std::string r;
  for (int before = gx::chain_start; h >= 0; before = h, h = gx::nextloc[std::size_t(h)]) {
    EXPECT_EQ(gx::prevloc[std::size_t(h)], before) << gx::locname[std::size_t(h)];
    char pos[32] = "";
    if (positions) std::snprintf(pos, sizeof pos, "@%.9g", double(gx::mappos[std::size_t(h)]));
    r += " " + gx::locname[std::size_t(h)] + pos;
  }
  EXPECT_EQ(h, gx::chain_end);
  return r;
}

// The map tables after read_map as one line: "unmapped: ... | 1 (name): ... | 2: -".
std::string lists() {
  EXPECT_EQ(gx::in, nullptr);
  for (int next : gx::nextloc) EXPECT_NE(next, gx::not_in_map);
  EXPECT_EQ(int(gx::chromndx.size()), gx::nchrom);
  EXPECT_EQ(int(gx::chromname.size()), gx::nchrom);
  std::string r = "unmapped:";
  r += gx::unmappedndx == gx::no_locus ? " -" : walk(gx::unmappedndx, false);
  for (int g = 0; g < gx::nchrom; ++g) {
    r += " | " + std::to_string(g + 1);
    if (!gx::chromname[std::size_t(g)].empty()) r += " (" + gx::chromname[std::size_t(g)] + ")";
    r += ":";
    r += gx::chromndx[std::size_t(g)] == gx::no_locus ? " -" : walk(gx::chromndx[std::size_t(g)], true);
  }
  return r;
}

TEST(mg_map, read_map_links_the_data_loci_per_group) {
  struct {
    std::vector<std::string> names;
    const char *text, *lists;
  } cases[] = {
      {{"b", "A", "c"}, "group 1\n  C 0\n", "unmapped: b A | 1 (1): c@0"},
      // the written forms of a position; the rest of the line is ignored
      {{"p1", "p2", "p3", "p4", "p5", "p6", "p7"},
       "chrom x\np1 -3\np2 0 ; zero\np3 .5\np4 +1.5\np5 1.2e1\np6 12.5abc\np7 1e2x\n",
       "unmapped: - | 1 (x): p1@-3 p2@0 p3@0.5 p4@1.5 p5@12 p6@12.5 p7@100"},
      {{"h", "e"}, "group 1\nh 0x10\ngroup 2\ne 5e\n", "unmapped: - | 1 (1): h@0 | 2 (2): e@5"},
      // positions are 32-bit values
      {{"a"}, "group 1\na 0.1\n", "unmapped: - | 1 (1): a@0.100000001"},
      // as Tailcut writes: CR LF, the base name, 0 then 1
      {{"LocA", "LOCB", "locc"}, "chrom RunOfTheDay\r\nloca      0\r\nlocb      1\r\nLOCC      1\r\n",
       "unmapped: - | 1 (runoftheday): LocA@0 LOCB@1 locc@1"},
      // map loci the data lacks: ignored, unchecked, repeatable
      {{"a", "b"}, "group 1\nzz 5\na 1\nzz 0\nb 2\n", "unmapped: - | 1 (1): a@1 b@2"},
      // a group without data loci still counts; each group starts its order afresh
      {{"a", "b"}, "group one\na 5\ngroup Two ;x\nzz 1\ngroup three\nb 1\n",
       "unmapped: - | 1 (one): a@5 | 2 (two): - | 3 (three): b@1"},
      {{"a", "b"}, "group\nx 1\n", "unmapped: a b | 1: -"},
      // the order is that of the lines, never a sort by position
      {{"a", "b", "c"}, "group 1\nc 1\nb 1\na 2\n", "unmapped: - | 1 (1): c@1 b@1 a@2"},
      // the first data locus of a name counts
      {{"a", "A"}, "group 1\nA 3\n", "unmapped: A | 1 (1): a@3"},
  };
  for (const auto &c : cases) {
    map_setup setup(c.names, c.text);
    gx::read_map(2);
    EXPECT_EQ(lists(), c.lists) << c.text;
  }
}

TEST(mg_map, group_names_are_cut_to_twenty_characters_at_any_line_length) {
  std::string long_name(30, 'N');
  map_setup setup({"a"}, "group\t" + long_name + " rest\na 0\n");
  gx::read_map(2);
  EXPECT_EQ(gx::chromname[0], std::string(20, 'n'));
}

TEST(mg_map, a_large_map_is_read_without_a_pass_over_the_loci_per_line) {
  constexpr int n = 100000, groups = 10;
  std::vector<std::string> names;
  for (int l = 0; l < n; ++l) names.push_back("Mk" + std::to_string(l));
  std::string text;
  for (int g = 0; g < groups; ++g) {  // group g holds the loci l with l % 10 == g, last first
    text += "group " + std::to_string(g) + "\n";
    for (int l = n - groups + g; l >= 0; l -= groups)
      text += "mk" + std::to_string(l) + " " + std::to_string(n - l) + "\n";
  }
  map_setup setup(names, text);
  gx::name_compares = 0;
  gx::read_map(2);
  // the index of the names is built and each map line looked up in it: a few compares a
  // name, where a scan of the loci per line would take n * n / 2
  EXPECT_LT(gx::name_compares, std::size_t(4 * 2 * n));
  EXPECT_EQ(gx::unmappedndx, gx::no_locus);
  for (int g = 0; g < groups; ++g) {
    int expected = n - groups + g, count = 0;
    for (int h = gx::chromndx[std::size_t(g)]; h >= 0; h = gx::nextloc[std::size_t(h)], ++count) {
      ASSERT_EQ(h, expected);
      expected -= groups;
    }
    EXPECT_EQ(count, n / groups);
  }
}

// Runs `body` in a death test with standard output on standard error.
#define EXPECT_MESSAGE_EXIT(body, status, text) \
  EXPECT_EXIT(                                  \
      {                                         \
        dup2(2, 1);                             \
        body;                                   \
      },                                        \
      testing::ExitedWithCode(status), text)

TEST(mg_map, a_map_file_that_cannot_be_opened_ends_the_run) {
  gx::reset();
  gx::nloc = 1;
  gx::locname = {"a"};
  gx::map_file = "/nonexistent/x.map";
  EXPECT_MESSAGE_EXIT(gx::read_map(2), 1, "^error opening  /nonexistent/x.map\n$");
}

TEST(mg_map, a_long_locus_name_is_shown_with_the_line_as_it_stands) {
  map_setup setup({"a"}, "group 1\r\n  ABCDEFGHIJKLMNOPQRSTU\t1\r\n");
  EXPECT_MESSAGE_EXIT(gx::read_map(2), 1, "^locus name too long \\(>20\\)  abcdefghijklmnopqrstu\t1\r\n\n$");
}

TEST(mg_map, alphabetize_gives_the_stricmp_order) {
  // each name comes before the next: letters as lower case, other bytes as signed values
  const std::vector<std::string> ordered = {"\xc3\xa9t\xc3\xa9", "-m", "0", "9z", "_x",   "A",
                                            "b",                 "loc1", "LOC10", "loc2", "Zeta"};
  gx::reset();
  gx::locname = ordered;
  gx::nloc = int(ordered.size());
  for (int i = 0; i + 1 < gx::nloc; ++i) {
    int j = i + 1;
    EXPECT_LT(gx::alphabetize(&i, &j), 0) << ordered[std::size_t(i)] << " " << ordered[std::size_t(j)];
    EXPECT_GT(gx::alphabetize(&j, &i), 0);
    EXPECT_EQ(gx::alphabetize(&i, &i), 0);
  }
  gx::locname = {"Zeta", "loc2", "_x", "LOC10", "b", "\xc3\xa9t\xc3\xa9", "9z", "A", "loc1", "0", "-m"};
  gx::alphabetize_loci();
  EXPECT_EQ(gx::sort, gx::sort_alpha);
  std::vector<std::string> got;
  for (int l : gx::locndx) got.push_back(gx::locname[std::size_t(l)]);
  EXPECT_EQ(got, ordered);
}

TEST(mg_map, alphabetize_unmapped_loci_sorts_only_the_unmapped_list) {
  map_setup setup({"b", "A", "c"}, "group 1\nc 0\n");
  gx::sort = gx::sort_map_alpha;
  gx::read_map(2);
  gx::alphabetize_unmapped_loci();
  EXPECT_EQ(gx::sort, gx::sort_map_alpha);
  EXPECT_EQ(gx::unmapped_nloc, 2);
  EXPECT_EQ(gx::locndx, (std::vector<int>{1, 0}));
  EXPECT_EQ(walk(gx::unmappedndx, false), " b A");  // the list itself keeps the data order
}

// Lets the process grow by only 4 MiB more, so that a larger table cannot be allocated.
void limit_memory() {
  long pages = 0;
  std::FILE *f = std::fopen("/proc/self/statm", "r");
  if (!f || std::fscanf(f, "%ld", &pages) != 1) std::_Exit(3);
  std::fclose(f);
  rlim_t size = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(4) << 20);
  rlimit r{size, size};
  if (setrlimit(RLIMIT_AS, &r) != 0) std::_Exit(3);
}

constexpr int many = 1 << 21;  // 8 MiB of locus numbers

#if defined(__SANITIZE_ADDRESS__)
#define SKIP_WITHOUT_ALLOCATION_FAILURES() GTEST_SKIP() << "the address sanitizer aborts on a failed allocation"
#else
#define SKIP_WITHOUT_ALLOCATION_FAILURES() (void)0
#endif

TEST(mg_map, short_of_memory_for_map_data_ends_the_run) {
  SKIP_WITHOUT_ALLOCATION_FAILURES();
  map_setup setup({}, "group 1\n");
  gx::nloc = many;
  EXPECT_MESSAGE_EXIT((limit_memory(), gx::read_map(2)), 1, "^short of memory for map data\n$");
}

TEST(mg_map, short_of_memory_for_sorting_keeps_the_data_order) {
  SKIP_WITHOUT_ALLOCATION_FAILURES();
  gx::reset();
  gx::nloc = many;
  gx::sort = gx::sort_alpha;
  EXPECT_MESSAGE_EXIT((limit_memory(), gx::alphabetize_loci(), std::printf("sort %d\n", gx::sort), std::exit(0)),
                      0, "^short of memory for sorting\nsort 0\n$");
  // the unmapped list of `many` loci, linked in data order
  gx::nextloc.resize(many);
  for (int l = 0; l < many; ++l) gx::nextloc[std::size_t(l)] = l + 1 < many ? l + 1 : gx::chain_end;
  gx::unmappedndx = 0;
  gx::sort = gx::sort_map_alpha;
  EXPECT_MESSAGE_EXIT(
      (limit_memory(), gx::alphabetize_unmapped_loci(), std::printf("sort %d\n", gx::sort), std::exit(0)), 0,
      "^short of memory for sorting\nsort 1\n$");
}

}  // namespace
