// Unit tests of the translation file reader: the table, the width of the codes, case, line limits.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gxdma/dma_adrd.h"
#include "gxdma/dma_glob.h"
#include "gxdma/dma_rdtr.h"
#include "mg/mg.h"
#include "mg/mgcoding.h"

namespace {

// One file for the whole run; the exit of a death test's child removes it too.
const std::string &table_file() {
  // The process id keeps test programs that run at the same time from sharing a file. This must be
  // constructed before the handler below is registered: exit undoes both in reverse order, so the
  // name is still alive when the handler uses it.
  static const std::string name = testing::TempDir() + "gxdma_transfile_" + std::to_string(getpid()) + ".tr";
  // Being static, the handler is registered once, however often the name is asked for.
  static const int removed_at_exit = std::atexit([] { std::remove(name.c_str()); });
  (void)removed_at_exit;
  return name;
}

// Writes `text` as the translation file and reads it for population type `pop`.
void read_table(int pop, const std::string &text) {
  gx::reset();
  gx::poptype = pop;
  gx::trans_file = table_file();
  std::FILE *f = std::fopen(gx::trans_file.c_str(), "w");
  // A fatal assertion returns from the function it stands in, so this helper has to return void;
  // its caller carries on.
  ASSERT_NE(f, nullptr);
  std::fputs(text.c_str(), f);
  // Closing flushes the text to disk before the reader opens the file by name.
  std::fclose(f);
  gx::read_translation();
}

// Fatal paths: standard output goes to standard error, where death tests look.
void read_table_dying(int pop, const std::string &text) {
  dup2(2, 1);
  read_table(pop, text);
}

const std::string four_lines = "AA -> a\nAB -> h\nBB -> b\n?? -> -\n";

// The vectors from, to and codes run in parallel, one element per expected entry. in_fmt_len is
// the shared width of the from fields, or 10 when they differ, as with "1" and "22".
struct table_case {
  const char *what;
  int pop;
  std::string text;
  int in_fmt_len;
  std::vector<std::string> from, to;
  std::vector<int> codes;
};

// The to field is cut to one character, or to two for CP, before it is coded: "abc" becomes "ab"
// with code 1. In the last case "AA -> a" and 992 blanks fill the 999 characters of one read, so
// "BB -> b" arrives as a line of its own.
TEST(gxdma_transfile, tables_read_from_the_file) {
  const table_case cases[] = {
      {"four lines", gx::pop_f2, four_lines, 2, {"AA", "AB", "BB", "??"}, {"a", "h", "b", "-"}, {0, 1, 2, 5}},
      {"comments, blank lines and a case line are not entries", gx::pop_f2,
       "; my codes\n\n  case-sensitive  \n" + four_lines + "\t\n", 2, {"AA", "AB", "BB", "??"},
       {"a", "h", "b", "-"}, {0, 1, 2, 5}},
      {"codes of different widths", gx::pop_f2, "1 -> a\n22 -> b\n", 10, {"1", "22"}, {"a", "b"}, {0, 2}},
      {"u and . become - in the to field only", gx::pop_dh, "u -> u\n. -> .\nU -> U\n", 1, {"u", ".", "U"},
       {"-", "-", "-"}, {5, 5, 5}},
      {"one character to field, remark ignored", gx::pop_f2, "x -> ab ; remark\n", 1, {"x"}, {"a"}, {0}},
      {"CP: two characters, both replaced", gx::pop_cp, "x -> u.\ny -> abc\nz->BA\n", 1, {"x", "y", "z"},
       {"--", "ab", "BA"}, {9, 1, 1}},
      {"inner blanks kept, blanks before the arrow dropped", gx::pop_f2, "a b   -> h\n", 3, {"a b"}, {"h"}, {1}},
      {"nine characters are accepted", gx::pop_f2, "abcdefghi -> a\n", 9, {"abcdefghi"}, {"a"}, {0}},
      {"the first arrow splits the line", gx::pop_f2, "a->b -> h\n", 1, {"a"}, {"b"}, {2}},
      {"a line of 1006 characters is read as two", gx::pop_f2, "AA -> a" + std::string(992, ' ') + "BB -> b\n",
       2, {"AA", "BB"}, {"a", "b"}, {0, 2}},
  };
  for (const table_case &c : cases) {
    SCOPED_TRACE(c.what);
    read_table(c.pop, c.text);
    // The sizes are fatal checks because the loop below indexes the table by the expected length.
    ASSERT_EQ(gx::ntrans, int(c.from.size()));
    ASSERT_EQ(gx::genotrans.size(), c.from.size());
    EXPECT_EQ(gx::in_fmt_len, c.in_fmt_len);
    for (std::size_t k = 0; k < c.from.size(); ++k) {
      EXPECT_EQ(gx::genotrans[k].from, c.from[k]);
      EXPECT_EQ(gx::genotrans[k].to, c.to[k]);
      EXPECT_EQ(gx::genotrans[k].code, c.codes[k]);
    }
  }
}

// The case line stands after the four entries and still governs them, so its place in the file
// does not matter. "ab" then finds no entry and gives -1.
TEST(gxdma_transfile, case_line_anywhere_makes_the_comparison_case_sensitive) {
  for (const char *line : {"case-sensitive", "CASE SENSITIVE", "Case-Sensitive"}) {
    SCOPED_TRACE(line);
    read_table(gx::pop_f2, four_lines + line + "\n");
    EXPECT_EQ(gx::translated_code("AB"), 1);
    EXPECT_EQ(gx::translated_code("ab"), -1);
  }
}

// With an underscore the line is not recognised as the case line, so it is held to the rule for
// entries and fails for want of an arrow.
TEST(gxdma_transfile, other_spellings_are_instructions) {
  EXPECT_EXIT(read_table_dying(gx::pop_f2, four_lines + "case_sensitive\n"), testing::ExitedWithCode(1),
              "^\"->\" missing in translation-instruction \"case_sensitive\"\n$");
}

// The whole code has to match: "A" is only the beginning of "AA" and "AB" and gives -1.
TEST(gxdma_transfile, without_a_case_line_the_codes_match_in_any_case) {
  read_table(gx::pop_f2, four_lines);
  EXPECT_EQ(gx::translated_code("ab"), 1);
  EXPECT_EQ(gx::translated_code("bB"), 2);
  EXPECT_EQ(gx::translated_code("A"), -1);
}

// Both entries are kept, though without a case line x and X are the same code. The lookup stops at
// the first, so "X" gives 0 for a and not 2 for b.
TEST(gxdma_transfile, equal_from_fields_first_one_wins) {
  read_table(gx::pop_f2, "x -> a\nX -> b\n");
  EXPECT_EQ(gx::ntrans, 2);
  EXPECT_EQ(gx::translated_code("X"), 0);
}

TEST(gxdma_transfile, line_of_999_characters_ends_where_the_limit_falls) {
  // 993 blanks and "AA -> a": the first 999 characters end just after the arrow
  EXPECT_EXIT(read_table_dying(gx::pop_f2, std::string(993, ' ') + "AA -> a\n"), testing::ExitedWithCode(1),
              "^no 'to'-field in translation-instruction \"AA ->\"\n$");
  // One blank fewer makes 992 + 7 = 999 characters, the longest line that is read whole.
  read_table(gx::pop_f2, std::string(992, ' ') + "AA -> a\n");
  EXPECT_EQ(gx::ntrans, 1);
}

// The z in the first line is no F2 genotype, yet the fault reported is the one in the later line.
// The structure of the whole file is therefore checked before the first to field is judged.
TEST(gxdma_transfile, structure_of_every_line_before_any_to_field) {
  EXPECT_EXIT(read_table_dying(gx::pop_f2, "AA -> z\nAB -> h\nx a\n"), testing::ExitedWithCode(1),
              "^\"->\" missing in translation-instruction \"x a\"\n$");
  EXPECT_EXIT(read_table_dying(gx::pop_f2, "AA -> z\n->a\n"), testing::ExitedWithCode(1),
              "^no 'from'-field in translation-instruction \"\"\n$");
}

TEST(gxdma_transfile, no_name_and_busy_stream_are_refused) {
  EXPECT_EXIT(
      {
        dup2(2, 1);
        gx::reset();
        gx::read_translation();
      },
      testing::ExitedWithCode(1), "^no name for translation file\n$");
  // The reader wants the shared stream gx::in to be null on entry. The name is set so that the
  // check above passes, and the file need not exist. The changed stream stays in the child
  // process.
  EXPECT_EXIT(
      {
        dup2(2, 1);
        gx::reset();
        gx::trans_file = "x.tr";
        gx::in = stdin;
        gx::read_translation();
      },
      testing::ExitedWithCode(1), "^FILE \"\\*in\" already opened in read_translation\\(\\)\n$");
}

}  // namespace
