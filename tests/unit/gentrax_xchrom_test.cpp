// The X chromosome as R/qtl holds it: read.cross's coding of a backcross's and an F2's X from the
// sex and pgm columns (or, without them, from the genotypes), the way back as write.cross writes
// it, and the sex lines of the locus file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "gentrax/base/error.h"
#include "gentrax/formats/locfile.h"
#include "gentrax/formats/rqtlfile.h"
#include "gentrax/formats/xchrom.h"

namespace {

using gx::pop;

// A table of one autosomal marker (all "a") and one X marker per individual; `x` holds the X
// genotypes as our letters a h b c d -, `sex` and `pgm` the column texts ("" for no column).
gx::rqtl_table table(const std::string &x, const std::vector<std::string> &sex, const std::vector<std::string> &pgm) {
  // Builds the two-marker table in the layout that code_x receives. Sex comes before pgm in the
  // names and in each row, and an empty vector leaves its column out, so the cells of a row stay
  // in step with pheno_names.
  gx::rqtl_table t;
  if (!sex.empty()) t.pheno_names.push_back("Sex");
  if (!pgm.empty()) t.pheno_names.push_back("pgm");
  t.markers = {{"a1", "1", "0", 2}, {"x1", "X", "0", 2}};
  for (std::size_t j = 0; j < x.size(); ++j) {
    t.ids.push_back("i" + std::to_string(j + 1));
    std::vector<std::string> row;
    if (!sex.empty()) row.push_back(sex[j]);
    if (!pgm.empty()) row.push_back(pgm[j]);
    t.pheno.push_back(row);
  }
  // Genotypes are stored marker by marker, so the whole autosomal row goes in before the X row.
  // The X genotype of individual j is therefore at t.ids.size() + j, where x_letters reads it.
  for (std::size_t j = 0; j < x.size(); ++j) t.geno.push_back(gx::g_a);
  for (char ch : x) t.geno.push_back(gx::genotype_code(false, std::string(1, ch)));
  return t;
}

std::string x_letters(const gx::rqtl_table &t) {
  std::string s;
  for (std::size_t j = 0; j < t.ids.size(); ++j) s += gx::genotype_text(false, t.geno[t.ids.size() + j]);
  return s;
}

// m / f, and for pgm 1 "F"
std::string sexes(const gx::x_import &x) {
  // The male bit is tested first, so a male prints as m whether or not his pgm 1 bit is set, and
  // the cases below cannot tell these two apart.
  std::string s;
  for (std::uint8_t v : x.sexes) s += v & gx::sex_male ? 'm' : v & gx::sex_pgm1 ? 'F' : 'f';
  return s;
}

// All notes are joined into one text, so a case can look for its part without knowing which note
// holds it.
std::string notes(const gx::x_import &x) {
  std::string s;
  for (const auto &n : x.notes) s += n + "|";
  return s;
}

struct x_case {
  const char *what;
  pop type;
  std::string x;
  std::vector<std::string> sex, pgm;
  std::string coded, sexes;  // sexes "" when X is left out
  const char *note;          // a part of the notes, or ""
};

TEST(gentrax_xchrom, codes_x_as_read_cross_does) {
  const std::vector<std::string> none;
  // After coding, a and h stand for the two classes an individual can have on X. In the first case
  // the males' a b h becomes a h -, since BY is held as h, and the females' a h b becomes a h -.
  // In the switched F2, the females marked pgm 0 show b and those marked pgm 1 show a, so the
  // directions are exchanged first and "bhah" then becomes "ahah".
  const x_case cases[] = {
      {"backcross: a male's BB is his BY, his AB and a female's BB are no genotype", pop::BC1, "abhahb",
       {"m", "m", "m", "f", "f", "f"}, none, "ah-ah-", "mmmfff", "1 male heterozygote genotype"},
      {"backcross without sexes, only AA and BB: all males", pop::BC1, "ab-a", none, none, "ah-a", "mmmm",
       "all individuals are male"},
      {"backcross without sexes, only AA and AB: all females", pop::BC1, "ahha", none, none, "ahha", "ffff",
       "all individuals are female"},
      {"backcross without sexes, all three: left out", pop::BC1, "ahb", none, none, "ahb", "", ""},
      {"F2 with sex and pgm: pgm 1 females' BB is a, their AA no genotype", pop::F2, "abhahbbha",
       {"m", "m", "m", "f", "f", "f", "f", "f", "f"}, {"0", "0", "0", "0", "0", "0", "1", "1", "1"}, "ah-ah-ah-",
       "mmmfffFFF", "1 AA genotype from females of pgm 1"},
      {"F2 with pgm switched: switched back", pop::F2, "bhah", {"f", "f", "f", "f"}, {"0", "0", "1", "1"}, "ahah",
       "FFff", "appear to be switched"},
      {"F2 of females without pgm, only BB and AB: all pgm 1", pop::F2, "bhb", {"f", "f", "f"}, none, "aha", "FFF", ""},
      {"F2 of females without pgm, both directions: pgm from the BB", pop::F2, "ahbh", {"f", "f", "f", "f"}, none,
       "ahah", "ffFf", "inferred"},
      {"F2 without sexes, only AA and BB: all males", pop::F2, "ab", none, none, "ah", "mm", "male"},
      {"F2 without sexes, only AB and BB: females of pgm 1", pop::F2, "hb", none, none, "ha", "FF", "female"},
      {"F2 without sexes, all three: left out", pop::F2, "ahb", none, none, "ahb", "", ""},
      {"F2 with pgm alone, only AA and BB: all males", pop::F2, "ab", none, {"0", "1"}, "ah", "mm", ""},
      {"F2 with pgm alone, switched: females, switched back", pop::F2, "hbah", none, {"0", "0", "1", "1"}, "haah",
       "FFff", ""},
      {"F2 with pgm alone: pgm 1 females' AA no genotype", pop::F2, "hbah", none, {"1", "1", "1", "0"}, "ha-h", "FFFf",
       ""},
      {"sex as 0/1 numbers; partly known codes on X are no genotype", pop::F2, "acbd", {"1", "1", "0", "0"},
       {"0", "0", "1", "1"}, "a-a-", "mmFF", "2 additional genotypes"},
      {"sex of one level: all of it, the missing too", pop::BC1, "abb", {"Male", "NA", "Male"}, none, "ahh", "mmm", ""},
      {"sex as Female/Male, one missing among both: female", pop::BC1, "abb", {"Male", "NA", "Female"}, none, "a--",
       "mff", "1 individuals with missing sex; assuming they are female"},
      {"sex of levels not f and m ignored, then inferred", pop::BC1, "ab", {"m", "x"}, none, "ah", "mm",
       "not understood"},
      {"sex of three levels ignored, then inferred", pop::BC1, "aha", {"f", "m", "u"}, none, "aha", "fff",
       "two-level factor"},
  };
  for (const x_case &k : cases) {
    SCOPED_TRACE(k.what);
    // code_x recodes the genotypes in place, so each case needs a table of its own.
    gx::rqtl_table t = table(k.x, k.sex, k.pgm);
    gx::x_import x = gx::code_x(t, k.type);
    EXPECT_TRUE(x.any);
    // An empty sexes text marks the cases where X is left out. Their coded text equals the input,
    // so the check below also shows that the genotypes were not changed.
    EXPECT_EQ(x.left_out, k.sexes.empty());
    EXPECT_EQ(x_letters(t), k.coded);
    EXPECT_EQ(sexes(x), k.sexes);
    // An empty note is found in any text, so such cases make no demand on the notes.
    EXPECT_NE(notes(x).find(k.note), std::string::npos) << notes(x);
    EXPECT_EQ(t.geno[0], gx::g_a);  // the autosome untouched
  }
}

TEST(gentrax_xchrom, no_x_no_coding) {
  gx::rqtl_table t = table("ab", {"m", "f"}, {});
  t.markers[1].chrom = "2";
  EXPECT_FALSE(gx::code_x(t, pop::F2).any);
  // The chromosome name counts as X in lower case too. The same table can be used again because
  // the call before found no X to code.
  t.markers[1].chrom = "x";
  EXPECT_TRUE(gx::code_x(t, pop::BC1).any);
  // A new table, since the call above has already recoded the genotypes of t.
  gx::rqtl_table ri = table("ab", {"m", "f"}, {});
  EXPECT_FALSE(gx::code_x(ri, pop::RI).any);  // R/qtl codes X by sex in backcrosses and F2s only
}

// What export writes, read.cross reads back to the same code, for every sex and direction.
TEST(gentrax_xchrom, written_codes_read_back) {
  for (pop type : {pop::BC1, pop::F2})
    for (std::uint8_t sex : {std::uint8_t(0), gx::sex_male, gx::sex_pgm1, std::uint8_t(gx::sex_male | gx::sex_pgm1)})
      for (std::uint8_t code : {gx::g_a, gx::g_h}) {
        // The cross direction exists only for an F2, so a backcross is tried with the two plain
        // sexes alone.
        if (type == pop::BC1 && (sex & gx::sex_pgm1)) continue;
        SCOPED_TRACE(std::to_string(int(type)) + " sex " + std::to_string(sex) + " code " + std::to_string(code));
        std::string written = gx::x_rqtl_code(type, sex, code);
        // Turns the exported text into the letters that table() takes. For an F2 female of pgm 1,
        // g_a is her BB, so it goes out as BB, comes in as b, and code_x must make it a again.
        std::string letter = written == "A" ? "a" : written == "H" ? "h" : "b";
        // Sex is given as the numbers 1 and 0, and the pgm column is present for an F2 only, as an
        // empty vector leaves it out.
        gx::rqtl_table t = table(letter, {sex & gx::sex_male ? "1" : "0"},
                                 type == pop::F2 ? std::vector<std::string>{sex & gx::sex_pgm1 ? "1" : "0"}
                                                 : std::vector<std::string>{});
        gx::code_x(t, type);
        // With a single individual, geno[0] is the autosomal marker and geno[1] the X marker.
        EXPECT_EQ(t.geno[1], code);
        EXPECT_GE(gx::x_class(type, sex, code), 0);
      }
  // A code that the sex cannot have on X is written as missing, and a missing code belongs to no
  // class.
  EXPECT_STREQ(gx::x_rqtl_code(pop::F2, gx::sex_male, gx::g_b), "-");
  EXPECT_EQ(gx::x_class(pop::F2, 0, gx::g_missing1), -1);
}

TEST(gentrax_xchrom, sex_lines) {
  // The last argument tells whether the cross is an F2, and the direction is written only then.
  EXPECT_EQ(gx::sex_line(12, gx::sex_male, false), "; sex of individual 12: male");
  EXPECT_EQ(gx::sex_line(3, gx::sex_pgm1, true), "; sex of individual 3: female, pgm 1");
  for (std::uint8_t sex : {std::uint8_t(0), gx::sex_male, gx::sex_pgm1})
    for (bool f2 : {false, true}) {
      std::size_t n = 0;
      // 99 is none of the sexes tried here, so a parser that returned true without setting the
      // value would be noticed.
      std::uint8_t got = 99;
      // The two blanks added at the end must not hinder the parsing.
      ASSERT_TRUE(gx::parse_sex_line(gx::sex_line(7, sex, f2) + "  ", n, got));
      EXPECT_EQ(n, 7u);
      // Without the F2 flag the line for a pgm 1 female says only "female", so the direction is
      // lost and 0 comes back. In the other combinations the value returns unchanged.
      EXPECT_EQ(got, f2 || !(sex & gx::sex_pgm1) ? sex : 0);
    }
  std::size_t n;
  std::uint8_t s;
  // In turn: no number, an unknown sex, a direction other than those known, a line of the list of
  // names, and a missing colon.
  for (const char *bad : {"; sex of individual : male", "; sex of individual 2: other", "; sex of individual 2: male, pgm 2",
                          "; individual 2: male", "; sex of individual 2 male"})
    EXPECT_FALSE(gx::parse_sex_line(bad, n, s)) << bad;
}

// A locus file of a backcross with X: four individuals, the second removed by gxdma after the
// blocks were written; `change` replaces one text of it.
std::string x_file(const std::string &from = "", const std::string &to = "") {
  // The ID and sex blocks still number all four individuals, while nind = 3 and the genotypes
  // "aha" belong to individuals 1, 3 and 4. The reader has to apply the removal to both blocks to
  // bring them in line with the genotypes.
  std::string t =
      "; 1 removed individual:  2\n"
      "; individual 1: m1\n; individual 2: f2\n; individual 3: m3\n; individual 4: f4\n"
      "; chromosome X as R/qtl holds it: a = AA or AY, h = AB or BY\n"
      "; sex of individual 1: male\n; sex of individual 2: female\n; sex of individual 3: male\n"
      "; sex of individual 4: female\n\n"
      "name = x\npopt = BC1\nnloc = 1\nnind = 3\n\n; linkage group  1 (x):\nx1                  \n  aha\n";
  // Only the first occurrence is replaced. A `from` that does not occur makes find return npos,
  // and replace then throws std::out_of_range, so a misspelt text cannot go unnoticed.
  if (!from.empty()) t.replace(t.find(from), from.size(), to);
  return t;
}

gx::cross read_text(const std::string &text) {
  const std::string path = "/tmp/gentrax_xchrom_" + std::to_string(::getpid()) + ".loc";
  std::ofstream(path, std::ios::binary) << text;
  // The destructor removes the file on both ways out of read_text. The fault cases depend on this,
  // since read_loc throws there.
  struct gone {
    std::string p;
    ~gone() { std::remove(p.c_str()); }
  } g{path};
  return gx::read_loc(path);
}

TEST(gentrax_xchrom, sex_block_read_with_the_removals) {
  gx::cross c = read_text(x_file());
  ASSERT_EQ(c.sexes.size(), 3u);
  // The file gives male, female, male, female. Taking out the second leaves male, male, female,
  // and a female without pgm 1 is 0.
  EXPECT_EQ(c.sexes, (std::vector<std::uint8_t>{gx::sex_male, gx::sex_male, 0}));
  EXPECT_EQ(c.ids, (std::vector<std::string>{"m1", "m3", "f4"}));
  EXPECT_TRUE(gx::has_x(c));
  EXPECT_EQ(gx::loc_text(c), x_file());  // written back as read
  // individuals dropped: both blocks renewed together, the coding line first
  gx::keep(c, {}, {true, false, true});
  // keep drops the middle one of the three left, m3, so m1 and f4 are numbered 1 and 2 anew. The
  // removal line, which stood before the blocks while they listed all four, now follows them, as
  // they list only the individuals that remain.
  const std::string renewed =
      "; individual 1: m1\n; individual 2: f4\n"
      "; chromosome X as R/qtl holds it: a = AA or AY, h = AB or BY\n"
      "; sex of individual 1: male\n; sex of individual 2: female\n; 1 removed individual:  2\n\nname = x\n";
  // Only the text up to the name line is compared. The counts and genotypes after it are not
  // looked at here.
  EXPECT_EQ(gx::loc_text(c).substr(0, renewed.size()), renewed);
  // without sex lines the group named x is no X
  gx::cross plain = read_text(x_file("; sex of individual 1: male\n; sex of individual 2: female\n"
                                     "; sex of individual 3: male\n; sex of individual 4: female\n", ""));
  // The line about the coding of X is still in this text, so it is the sex lines, not that line or
  // the group name, that make has_x true.
  EXPECT_TRUE(plain.sexes.empty());
  EXPECT_FALSE(gx::has_x(plain));
}

TEST(gentrax_xchrom, sex_block_faults_name_the_line) {
  // Without its last line the block gives three sexes, and the removal of individual 2 leaves two
  // for nind = 3. That count is only known at the end, yet the message points to the first sex
  // line. In the second case the number breaks the sequence 1, 2, 3, and the message points to the
  // very line where it does.
  const std::pair<std::string, std::string> faults[][1] = {
      {{"; sex of individual 4: female\n", ""}},
      {{"; sex of individual 3: male\n", "; sex of individual 5: male\n"}},
  };
  const char *want[] = {
      ":7: the comment lines give the sexes of 2 individuals for 3 individuals",
      ":9: individual 5 where 3 was expected in the list of sexes",
  };
  for (std::size_t k = 0; k < 2; ++k) {
    try {
      read_text(x_file(faults[k][0].first, faults[k][0].second));
      // Reached only if the faulty text was accepted, which would otherwise let the case pass
      // without any check.
      ADD_FAILURE() << "read: " << want[k];
    } catch (const gx::input_error &e) {
      EXPECT_NE(std::string(e.what()).find(want[k]), std::string::npos) << e.what();
    }
  }
}

}  // namespace
