// Unit tests of the transposed reader: it fills the same tables as the locus-row reader.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gxdma/dma_adrd.h"
#include "gxdma/dma_glob.h"
#include "gxdma/dma_misc.h"
#include "gxdma/dma_rdtr.h"
#include "gxdma/dma_tprd.h"

namespace {

std::string temp_name(const char *what) {
  return testing::TempDir() + "gxdma_transposed_" + std::to_string(getpid()) + what;
}

// Returns void because of the fatal assertion; the file is closed here so that a reader can open
// it by name.
void write_text(const std::string &name, const std::string &text) {
  std::FILE *f = std::fopen(name.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs(text.c_str(), f);
  std::fclose(f);
}

// Everything a body reader leaves for the rest of the run.
struct tables {
  std::vector<std::string> locname;
  std::vector<int> segtype, clastype, phasetype;
  // The outer index is the locus and the inner one the individual, whichever way the data file was
  // laid out, so both layouts can be compared directly.
  std::vector<std::vector<int>> geno;  // per locus
  bool operator==(const tables &o) const {
    return locname == o.locname && segtype == o.segtype && clastype == o.clastype && phasetype == o.phasetype &&
           geno == o.geno;
  }
};

// Runs the phases of a run up to the reading of the body. A header with "translate"
// reads the table `translation` first, under a name that the header does not give.
tables read_body(const std::string &data, const std::string &translation = "") {
  // All readers work on the same globals. Each call starts them afresh, so the results have to be
  // copied out before the next call.
  gx::reset();
  gx::data_file = temp_name(".dat");
  write_text(gx::data_file, data);
  // The header has to be read first: it decides whether a translation table is needed and which of
  // the two body readers runs.
  gx::check_datatype();
  if (gx::translate) {
    gx::trans_file = temp_name(".tr");
    write_text(gx::trans_file, translation);
    // The table has to be in place before the body, whose codes are looked up in it.
    gx::read_translation();
  }
  gx::allocate_memory();
  std::string before = gx::trans_file;
  if (gx::transpose)
    gx::transposed_read_loci();
  else
    gx::adjusted_read_loci();
  EXPECT_EQ(gx::trans_file, before);  // the header's own name is kept out
  // The body reader must leave the shared stream null, since read_translation refuses to start
  // while it is set.
  EXPECT_EQ(gx::in, nullptr);
  std::remove(gx::data_file.c_str());
  if (gx::translate) std::remove(gx::trans_file.c_str());
  tables t{gx::locname, gx::segtype, gx::clastype, gx::phasetype, {}};
  for (int l = 0; l < gx::nloc; ++l) {
    t.geno.emplace_back();
    for (int i = 0; i < gx::nind; ++i) t.geno.back().push_back(gx::geno_get(l, i));
  }
  return t;
}

const std::string f2_head = "name = t\npopt = F2\nnind = 2\nnloc = 3\n";
const std::string f2_rows = f2_head + "m1 (a,h,b) a b\nm2 () h -\nm3 (a,b) b u\n";

// rows and cols hold the same data, one line per locus and one row per individual; translation
// serves both and stays empty when the header asks for none.
struct layout_case {
  const char *what;
  std::string rows, cols, translation;
};

// The transposed body is read by words, not lines, and its annotation rows are told apart by their
// brackets, so they may come in any order. Codes of one width may be run together, as in "AABB";
// codes of varying width are set apart by blanks. "ab" matches "AB" because the table has no case
// line.
TEST(gxdma_transposed, both_layouts_fill_the_same_tables) {
  const std::string cp_head = "name = c\npopt = CP\nnind = 2\nnloc = 3\n";
  const std::string tr_head = "name = t\npopt = F2\nnind = 2\nnloc = 2\ntranslate = elsewhere.tr\n";
  const std::string codes = "AA -> a\nAB -> h\nBB -> b\n?? -> -\n";
  const layout_case cases[] = {
      {"F2 without skip columns", f2_rows, f2_head + "transpose\nm1 m2 m3\n(a,h,b) () (a,b)\na h b\nb - u\n", ""},
      {"F2 with two skip columns", f2_rows,
       f2_head + "transpose\nskip = 2\nid name m1 m2 m3\n(a,h,b) () (a,b)\n1 x a h b\n2 y b - u\n", ""},
      {"F2 spread over lines, with comment words", f2_rows,
       f2_head + "transpose skip=1 id m1\n m2 ; more titles\n m3 (a,h,b)\n () (a,b) 1 a h ; b\n b 2 b - u", ""},
      {"unknown genotypes and annotations", f2_head + "m1 (x) z b\nm2 () h -\nm3 (a,b) b ?\n",
       f2_head + "transpose\nm1 m2 m3\n(x) () (a,b)\nz h b\nb - ?\n", ""},
      {"CP with all three annotations, rows in another order", cp_head +
       "m1 <abxab> {01} (aa,b-) ab bb\nm2 <aaxab> {-0} ab aa\nm3 <abxcd> {11} -- bd\n",
       cp_head + "transpose\nm1 m2 m3\n(aa,b-) () ()\n{01} {-0} {11}\n<abxab> <aaxab> <abxcd>\nabab--\nbb aa bd\n",
       ""},
      {"translated codes of one width", tr_head + "m1 AAab\nm2 BB??\n", tr_head + "transpose\nm1 m2\nAABB\nAB ??\n",
       codes},
      {"translated codes of varying width", tr_head + "m1 1 22\nm2 333 4444\n",
       tr_head + "transpose\nm1 m2\n1 333\n22 4444\n", "1 -> a\n22 -> b\n333 -> h\n4444 -> -\n"},
  };
  for (const layout_case &c : cases) {
    SCOPED_TRACE(c.what);
    tables rows = read_body(c.rows, c.translation);
    tables cols = read_body(c.cols, c.translation);
    // This shows only that the two readers agree; the tests below pin down the values themselves.
    EXPECT_TRUE(rows == cols);
  }
}

// Each locus is a column: m1 reads a then b, giving {0, 2}, and m3 reads b then u, giving {2, 5},
// as u counts as unknown like -. The empty () gives class type 12.
TEST(gxdma_transposed, the_four_rows_of_an_f2_file) {
  tables t = read_body(f2_head + "transpose\nm1 m2 m3\n(a,h,b) () (a,b)\na h b\nb - u\n");
  EXPECT_EQ(t.locname, (std::vector<std::string>{"m1", "m2", "m3"}));
  EXPECT_EQ(t.clastype, (std::vector<int>{5, 12, 0}));
  EXPECT_EQ(t.geno, (std::vector<std::vector<int>>{{0, 2}, {1, 5}, {2, 5}}));
}

// The second row replaces the first entirely, empty fields included: m3 had (a,b), which is 0, and
// ends with the 12 of ().
TEST(gxdma_transposed, second_row_of_a_kind_replaces_the_first) {
  tables t = read_body(f2_head + "transpose\nm1 m2 m3\n(a,h,b) () (a,b)\n(a,c) (b,d) ()\na h b\nb - u\n");
  EXPECT_EQ(t.clastype, (std::vector<int>{2, 4, 12}));
}

// One individual with four loci: "abab--" yields ab, ab and --, coded 1, 1 and 9, and the next
// word supplies the fourth.
TEST(gxdma_transposed, cp_words_are_cut_into_two_letter_genotypes) {
  tables t = read_body("name = c\npopt = CP\nnind = 1\nnloc = 4\ntranspose\nm1 m2 m3 m4\nabab-- a\n");
  EXPECT_EQ(t.geno, (std::vector<std::vector<int>>{{1}, {1}, {9}, {99}}));  // "a" alone is unknown
}

}  // namespace
