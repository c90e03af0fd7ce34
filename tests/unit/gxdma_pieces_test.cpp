// The body of a large data file is read in pieces on several threads. Whatever the file holds, the
// run must end as the reader of one record at a time ends it: the same messages, the same exit
// status, the same output file. The files here are large enough for several pieces, and their
// faults lie far into the body.
#include <gtest/gtest.h>

#include "program_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using program_run::folder;
using program_run::read_file;
using program_run::write_file;

struct outcome {
  int status;
  std::string out, file;  // standard output, and the written file without its
                          // line of the time
  bool operator==(const outcome &o) const { return status == o.status && out == o.out && file == o.file; }
};

outcome run(const std::string &where, const std::string &data, const char *threads) {
  const std::string loc = where + "/out.loc";
  unlink(loc.c_str());
  program_run::finished r = program_run::run(where, "gxdma", {"i=" + data, "o=out", "o", "s"},
                                             [threads] { setenv("GENTRAX_THREADS", threads, 1); });
  outcome o{r.status, r.out, ""};
  if (access(loc.c_str(), F_OK) == 0) {
    std::string text = read_file(loc);
    o.file = text.substr(text.find('\n'));
  }
  return o;
}

// How the records are laid out.
enum class layout {
  one_line,       // name and genotypes on one line, blanks between groups of five
  lines,          // the name on a line of its own, then lines of 50 genotypes from the
                  // first column
  indented,       // as gxdma writes: the name, then indented lines of genotypes
  crlf_and_tabs,  // one line each, with tabs and carriage returns
  code_names      // as `lines`, with names that read as genotypes ("ahbbaha...")
};

std::string name_of(int l, bool of_codes) {
  if (!of_codes) return "m" + std::to_string(l);
  std::string name;
  for (int k = 0; k < 9; ++k, l /= 3) name += "ahb"[l % 3];
  return name;
}

// The records of an F2 file, one text a locus; `edit` may change locus `at` of them.
std::string f2_file(int nloc_in_header, int nloc, int nind, layout how, unsigned seed,
                    const std::function<void(std::vector<std::string> &)> &edit = nullptr) {
  std::vector<std::string> records;
  const char codes[] = "ahb-";
  const bool code_names = how == layout::code_names;
  if (code_names) how = layout::lines;
  for (int l = 0; l < nloc; ++l) {
    std::string r = name_of(l, code_names);
    const char *eol = how == layout::crlf_and_tabs ? "\r\n" : "\n";
    r += how == layout::one_line ? " " : how == layout::crlf_and_tabs ? "\t" : eol;
    if (how == layout::indented) r += "  ";
    for (int i = 0; i < nind; ++i) {
      seed = seed * 1103515245u + 12345u;
      r += codes[(seed >> 16) & 3];
      if (i + 1 == nind) break;
      if (how == layout::lines && i % 50 == 49) {
        r += l % 7 == 0 ? " ; a comment in a record\n" : "\n";
      } else if (how == layout::indented && i % 50 == 49) {
        r += "\n  ";
      } else if (i % 5 == 4) {
        r += how == layout::crlf_and_tabs ? "\t" : " ";
      }
    }
    r += eol;
    if (l % 100 == 99) r += std::string("; after locus ") + std::to_string(l + 1) + eol + eol;
    records.push_back(r);
  }
  if (edit) edit(records);
  std::string s =
      "name = t\npopt = F2\nnloc = " + std::to_string(nloc_in_header) + "\nnind = " + std::to_string(nind) + "\n\n";
  for (const std::string &r : records) s += r;
  return s;
}

constexpr int nloc = 9000, nind = 500, deep = 7000;

// The first genotype of a record (past its name and the white space after it).
std::size_t first_genotype(const std::string &r) { return r.find_first_not_of(" \t\r\n", r.find_first_of(" \t\r\n")); }

struct fault_case {
  const char *what;
  layout how;
  int header_nloc;
  std::function<void(std::vector<std::string> &)> edit;
};

TEST(gxdma_pieces, every_thread_count_ends_the_run_as_one_thread_does) {
  const std::vector<fault_case> cases = {
      {"plain, one line each", layout::one_line, nloc, nullptr},
      {"plain, records over several lines", layout::lines, nloc, nullptr},
      {"plain, as gxdma writes", layout::indented, nloc, nullptr},
      {"plain, tabs and carriage returns", layout::crlf_and_tabs, nloc, nullptr},
      {"plain, names that read as genotypes", layout::code_names, nloc, nullptr},
      {"a genotype that is no code", layout::lines, nloc, [](auto &r) { r[deep][first_genotype(r[deep]) + 7] = 'x'; }},
      {"a genotype that is no code, one line each", layout::one_line, nloc,
       [](auto &r) { r[deep][first_genotype(r[deep]) + 3] = 'z'; }},
      {"an annotation the type does not allow", layout::lines, nloc,
       [](auto &r) { r[deep].insert(first_genotype(r[deep]), "<abxab> "); }},
      {"a name seen before", layout::one_line, nloc, [](auto &r) { r[deep].replace(0, 5, "M1234"); }},
      {"a name seen before, records over several lines", layout::indented, nloc,
       [](auto &r) { r[deep].replace(0, 5, "m6999"); }},
      {"a name of 25 characters", layout::lines, nloc, [](auto &r) { r[deep].insert(0, "a_name_far_too_long_for_"); }},
      {"a name of 21 characters", layout::one_line, nloc,
       [](auto &r) { r[deep].replace(0, 5, "a_name_of_21_letters_"); }},
      {"a NUL in a name", layout::one_line, nloc, [](auto &r) { r[deep][2] = '\0'; }},
      {"the file ends in a record", layout::lines, nloc,
       [](auto &r) {
         r[deep].resize(r[deep].size() / 2);
         r.resize(std::size_t(deep + 1));
       }},
      {"more records than the header says", layout::indented, deep, nullptr},
      {"fewer records than the header says", layout::one_line, nloc + 5, nullptr},
      {"a record with too few genotypes", layout::lines, nloc,
       [](auto &r) {
         r[deep].resize(first_genotype(r[deep]) + 40);
         r[deep] += "\n";
       }},
  };
  folder f;
  for (const fault_case &c : cases) {
    write_file(f / "x.dat", f2_file(c.header_nloc, nloc, nind, c.how, 5, c.edit));
    const outcome one = run(f.path, "x.dat", "1");
    for (const char *threads : {"3", "16"}) {
      const outcome more = run(f.path, "x.dat", threads);
      EXPECT_TRUE(more == one) << c.what << ", " << threads << " threads: status " << more.status << " against "
                               << one.status << "\n--- one thread:\n"
                               << one.out.substr(one.out.size() > 600 ? one.out.size() - 600 : 0) << "\n--- several:\n"
                               << more.out.substr(more.out.size() > 600 ? more.out.size() - 600 : 0);
    }
  }
}

// Records far longer than a piece, over many lines: a piece that begins inside one (its lines begin
// with genotypes) is read again from the right place, and a piece that begins at one (its lines
// begin with blanks) reads no further than twice its length, the rest being read on from there.
TEST(gxdma_pieces, records_longer_than_a_piece_end_the_run_as_one_thread_does) {
  constexpr int loci = 5, people = 2000000;
  struct long_case {
    const char *what;
    bool code_names, indented;
    int fault_at;  // a genotype that is no code in this record, or -1
  };
  const long_case cases[] = {{"plain", false, false, -1},
                             {"names that read as genotypes", true, false, -1},
                             {"indented", false, true, -1},
                             {"indented, a fault", false, true, 3},
                             {"a fault", false, false, 3}};
  folder f;
  for (const long_case &c : cases) {
    std::string d = "name = t\npopt = F2\nnloc = " + std::to_string(loci) + "\nnind = " + std::to_string(people) + "\n\n";
    unsigned seed = 6;
    for (int l = 0; l < loci; ++l) {
      d += name_of(l, c.code_names) + "\n";
      for (int i = 0; i < people; ++i) {
        if (c.indented && i % 50 == 0) d += "  ";
        seed = seed * 1103515245u + 12345u;
        d += l == c.fault_at && i == people / 2 ? 'x' : "ahb-"[(seed >> 16) & 3];
        d += i % 50 == 49 ? '\n' : i % 5 == 4 ? ' ' : '\0';
        if (d.back() == '\0') d.pop_back();
      }
      d += "\n";
    }
    write_file(f / "w.dat", d);
    const outcome one = run(f.path, "w.dat", "1");
    EXPECT_EQ(one.status, 0) << c.what;
    for (const char *threads : {"3", "16"})
      EXPECT_TRUE(run(f.path, "w.dat", threads) == one) << c.what << ", " << threads << " threads";
  }
}

// Comments longer than the room read at first, inside records, of text that reads as genotypes:
// a comment runs to its line end however far the piece has to read for it.
TEST(gxdma_pieces, long_comments_inside_records_are_comments_to_their_line_end) {
  constexpr int loci = 800, people = 500;
  folder f;
  std::string d = "name = t\npopt = F2\nnloc = " + std::to_string(loci) + "\nnind = " + std::to_string(people) + "\n\n";
  unsigned seed = 12;
  std::string comment = ";";
  for (int k = 0; k < 1500; ++k) comment += " ahb";
  for (int l = 0; l < loci; ++l) {
    d += "m" + std::to_string(l) + " " + comment.substr(0, comment.size() - std::size_t(l % 97) * 4) + "\n";
    for (int i = 0; i < people; ++i) {
      seed = seed * 1103515245u + 12345u;
      d += "ahb-"[(seed >> 16) & 3];
      if (i == people / 2) d += comment + "\n";
    }
    d += "\n";
  }
  write_file(f / "c.dat", d);
  const outcome one = run(f.path, "c.dat", "1");
  ASSERT_EQ(one.status, 0) << one.out;
  for (const char *threads : {"2", "3", "16"}) EXPECT_TRUE(run(f.path, "c.dat", threads) == one) << threads << " threads";
}

// A transposed file: a row of names, then a row for each individual, `skip` title columns first;
// rows of 50 genotypes a line when `wrapped`. `edit` may change the rows.
std::string transposed_file(int nind_in_header, int rows, int loci, int skip, bool wrapped, unsigned seed,
                            const std::function<void(std::vector<std::string> &)> &edit = nullptr) {
  std::string s = "name = t\npopt = F2\nnloc = " + std::to_string(loci) + "\nnind = " + std::to_string(nind_in_header) +
                  "\ntranspose\n" + (skip ? "skip = " + std::to_string(skip) + "\n" : "") + "\n";
  for (int k = 0; k < skip; ++k) s += "title" + std::to_string(k) + " ";
  for (int q = 0; q < loci; ++q) s += "m" + std::to_string(q) + (q % 20 == 19 ? "\n" : " ");
  s += "\n";
  std::vector<std::string> r;
  const char codes[] = "ahb-";
  for (int n = 0; n < rows; ++n) {
    std::string row;
    for (int k = 0; k < skip; ++k) row += "id" + std::to_string(n) + "." + std::to_string(k) + (k == 0 && n % 9 == 0 ? " ; a note\n" : " ");
    for (int q = 0; q < loci; ++q) {
      seed = seed * 1103515245u + 12345u;
      row += codes[(seed >> 16) & 3];
      if (wrapped && q % 50 == 49) row += "\n";
    }
    row += n % 50 == 49 ? "\n; after a row\n" : "\n";
    r.push_back(row);
  }
  if (edit) edit(r);
  for (const std::string &row : r) s += row;
  return s;
}

TEST(gxdma_pieces, transposed_rows_read_in_pieces_end_the_run_as_one_thread_does) {
  constexpr int rows = 1500, loci = 3000, row = 1200;
  struct transposed_case {
    const char *what;
    int header_nind, skip;
    bool wrapped;
    std::function<void(std::vector<std::string> &)> edit;
  };
  const std::vector<transposed_case> cases = {
      {"plain, a row a line", rows, 0, false, nullptr},
      {"plain, rows over several lines", rows, 0, true, nullptr},
      {"plain, two title columns", rows, 2, false, nullptr},
      {"a genotype that is no code", rows, 0, false, [](auto &r) { r[row][17] = 'x'; }},
      {"a title of 100 characters that end as genotypes", rows, 2, false,
       [](auto &r) {
         std::size_t second = r[row].find(' ') + 1;
         r[row].replace(second, r[row].find(' ', second) - second, std::string(97, 't') + "ahb");
       }},
      {"a comment among the titles of 100 characters", rows, 2, false,
       [](auto &r) { r[row].insert(0, ";" + std::string(99, 'c') + "\n"); }},
      {"the file ends in a row", rows, 1, true, [](auto &r) {
         r[row].resize(r[row].size() / 2);
         r.resize(std::size_t(row + 1));
       }},
      {"more rows than the header says", row, 0, false, nullptr},
  };
  folder f;
  for (const transposed_case &c : cases) {
    write_file(f / "t.dat", transposed_file(c.header_nind, rows, loci, c.skip, c.wrapped, 3, c.edit));
    const outcome one = run(f.path, "t.dat", "1");
    for (const char *threads : {"3", "16"}) {
      const outcome more = run(f.path, "t.dat", threads);
      EXPECT_TRUE(more == one) << c.what << ", " << threads << " threads: status " << more.status << " against "
                               << one.status << "\n--- one thread:\n"
                               << one.out.substr(one.out.size() > 600 ? one.out.size() - 600 : 0)
                               << "\n--- several:\n"
                               << more.out.substr(more.out.size() > 600 ? more.out.size() - 600 : 0);
    }
  }
}

// The records as written: the name padded to 20 characters, then the genotypes in groups of five,
// fifty to a line. With 333 individuals most loci lie across two blocks of the store.
TEST(gxdma_pieces, records_across_blocks_of_the_store_are_written_whole) {
  constexpr int loci = 2000, people = 333;
  folder f;
  std::string d = "name = t\npopt = F2\nnloc = " + std::to_string(loci) + "\nnind = " + std::to_string(people) + "\n\n";
  std::string expected;
  unsigned seed = 4;
  for (int l = 0; l < loci; ++l) {
    std::string name = "m" + std::to_string(l), g;
    for (int i = 0; i < people; ++i) {
      seed = seed * 1103515245u + 12345u;
      g += "ahb-"[(seed >> 16) & 3];
    }
    d += name + " " + g + "\n";
    expected += name + std::string(20 - name.size(), ' ');
    for (int k = 0; k < people; k += 5) expected += (k % 50 == 0 ? "\n  " : " ") + g.substr(std::size_t(k), 5);
    expected += "\n";
  }
  write_file(f / "b.dat", d);
  for (const char *threads : {"1", "4"}) {
    const outcome o = run(f.path, "b.dat", threads);
    ASSERT_EQ(o.status, 0) << o.out;
    ASSERT_GE(o.file.size(), expected.size());
    EXPECT_TRUE(o.file.compare(o.file.size() - expected.size(), expected.size(), expected) == 0) << threads;
  }
}

// A translation table of one character a code goes the same way.
TEST(gxdma_pieces, translated_codes_read_in_pieces_are_those_of_one_thread) {
  folder f;
  write_file(f / "codes.tr", "0 -> a\n1 -> h\n2 -> b\n. -> -\n");
  std::string d = f2_file(nloc, nloc, nind, layout::one_line, 8, [](auto &r) {
    for (std::string &rec : r)
      for (std::size_t k = first_genotype(rec); k < rec.size(); ++k)
        rec[k] = rec[k] == 'a' ? '0' : rec[k] == 'h' ? '1' : rec[k] == 'b' ? '2' : rec[k] == '-' ? '.' : rec[k];
    r[deep][first_genotype(r[deep]) + 2] = '7';
  });
  d.insert(d.find("nloc"), "translate = codes.tr\n");
  write_file(f / "x.dat", d);
  const outcome one = run(f.path, "x.dat", "1");
  ASSERT_EQ(one.status, 0) << one.out;
  EXPECT_NE(one.out.find("\"7\""), std::string::npos) << one.out;
  EXPECT_TRUE(run(f.path, "x.dat", "8") == one);
}

// Codes two characters wide: a translation table of two-letter codes, and the standard codes of CP,
// go into the store a pair at a time on every thread count. A file in two-letter codes gives the
// records of the same genotypes in one-letter codes; a fault far into it ends the run as on one
// thread.
TEST(gxdma_pieces, two_letter_codes_are_read_as_one_thread_reads_them) {
  struct pair_case {
    const char *what;
    const char *pop;
    bool blanks;                    // one blank between genotypes, else side by side
    bool lower;                     // the data in lower case, the table in upper case
    const char *fault;              // written over genotype people / 2 of record deep / 2
    const char *insert;             // put before the first genotype of record deep / 2
    bool ends_badly;                // a message names record deep / 2
  };
  const pair_case cases[] = {
      {"side by side", "F2", false, false, nullptr, nullptr, false},
      {"a blank apart", "F2", true, false, nullptr, nullptr, false},
      {"a blank apart, lower case", "F2", true, true, nullptr, nullptr, false},
      {"a comment among the pairs", "F2", true, false, nullptr, "; AA AB\n", false},
      {"a pair that is no code", "F2", true, false, "AX", nullptr, true},
      {"a pair that is no code, side by side", "F2", false, false, "X?", nullptr, true},
      {"an annotation the type does not allow", "F2", true, false, nullptr, "<abxab> ", true},
      {"CP, its own codes", "CP", true, false, nullptr, nullptr, false},
      {"CP, side by side", "CP", false, false, nullptr, nullptr, false},
      {"CP, a pair that is no code", "CP", true, false, "zz", nullptr, true},
      {"CP, annotations", "CP", true, false, nullptr, "<abxab> {01} ", false},
  };
  constexpr int loci = 5000, people = 400;
  const char *const f2_pairs[] = {"AA", "AB", "BB", "??"}, f2_letters[] = "ahb-";
  const char *const cp_pairs[] = {"aa", "ab", "bb", "ac", "--"};
  folder f;
  write_file(f / "two.tr", "AA -> a\nAB -> h\nBB -> b\n?? -> -\n");
  for (const pair_case &c : cases) {
    const bool cp = std::string(c.pop) == "CP";
    std::string head = std::string("name = t\npopt = ") + c.pop + "\nnloc = " + std::to_string(loci) +
                       "\nnind = " + std::to_string(people) + "\n";
    std::string two = head + (cp ? "" : "translate = two.tr\n") + "\n", one = head + "\n";
    unsigned seed = 21;
    for (int l = 0; l < loci; ++l) {
      std::string name = "m" + std::to_string(l) + (l % 3 ? " " : "\n");
      std::string r2 = name, r1 = name;
      if (l == deep / 2 && c.insert) r2 += c.insert;
      for (int i = 0; i < people; ++i) {
        seed = seed * 1103515245u + 12345u;
        const unsigned g = (seed >> 16) % (cp ? 5 : 4);
        std::string p = cp ? cp_pairs[g] : f2_pairs[g];
        if (c.lower)
          for (char &ch : p) ch = char(std::tolower(static_cast<unsigned char>(ch)));
        if (l == deep / 2 && i == people / 2 && c.fault) p = c.fault;
        r2 += p + (i % 50 == 49 ? "\n" : c.blanks ? " " : "");
        r1 += std::string(1, cp ? '-' : f2_letters[g]);
      }
      two += r2 + "\n";
      one += r1 + "\n";
    }
    write_file(f / "two.dat", two);
    const outcome first = run(f.path, "two.dat", "1");
    for (const char *threads : {"3", "16"})
      EXPECT_TRUE(run(f.path, "two.dat", threads) == first) << c.what << ", " << threads << " threads:\n"
                                                            << first.out.substr(0, 400);
    EXPECT_EQ(first.out.find("at locus  " + std::to_string(deep / 2 + 1)) != std::string::npos, c.ends_badly)
        << c.what << first.out.substr(0, 400);
    if (c.ends_badly) continue;
    ASSERT_EQ(first.status, 0) << c.what << first.out;
    if (cp) continue;
    write_file(f / "one.dat", one);
    const outcome plain = run(f.path, "one.dat", "1");
    ASSERT_EQ(plain.status, 0) << plain.out;
    const std::string records = plain.file.substr(plain.file.find("\nm0 "));
    EXPECT_EQ(first.file.substr(first.file.find("\nm0 ")), records) << c.what;
  }
}

}  // namespace
