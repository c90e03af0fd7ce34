// The pieces of gentrax import and export: the coding of VCF sites from the parents, the names of
// imported loci, R/qtl's csv fields, the VCF reader (threads or not) and the BGZF writer.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>

#include "gentrax/base/error.h"
#include "gentrax/formats/importer.h"
#include "gentrax/formats/importstore.h"
#include "gentrax/formats/locfile.h"
#include "gentrax/formats/nametable.h"
#include "gentrax/formats/mapfile.h"
#include "gentrax/formats/rqtlfile.h"
#include "gentrax/formats/sitecode.h"
#include "gentrax/formats/vcfio.h"
#include "gentrax/formats/vcfregion.h"

namespace fs = std::filesystem;

namespace {

// __FILE__ is the path the compiler was given, so two parents up is the tests directory and the
// fixtures are found in the source tree, not beside the built program.
const fs::path fixtures = fs::path(__FILE__).parent_path().parent_path() / "e2e" / "fixtures" / "gentrax";

// Only builds a path; the test that writes there removes the file. The process id keeps runs at
// the same time apart, but within one run the same name gives the same file ("bad.vcf" is used by
// two tests).
fs::path temp(const std::string &name) {
  return fs::temp_directory_path() / ("gentrax_import_" + std::to_string(::getpid()) + "_" + name);
}

// Binary mode, because compressed files are compared byte for byte as well. A file that cannot be
// opened comes back as an empty string, not as an error.
std::string slurp(const fs::path &p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

gx::call c(int a1, int a2) { return {a1, a2}; }

// "ab" for a CP code, "h" for a one-letter code, "-" for missing
std::string text(gx::pop type, std::uint8_t code) {
  return std::string(gx::genotype_text(type == gx::pop::CP, code));
}

}  // namespace

TEST(GentraxImport, InbredSitesTakeTheirLettersFromTheParents) {
  using gx::skip_reason;
  const int M = gx::allele_missing, N = gx::allele_none;
  const struct {
    gx::pop type;
    std::size_t nallele;
    gx::call p1, p2;
    skip_reason skip;
    // Rows with a skip reason hold -1 here only as a filler: the loop moves on before these two
    // are compared.
    int a, b;  // allele of "a" and "b"
  } cases[] = {
      {gx::pop::F2, 2, c(0, 0), c(1, 1), skip_reason::none, 0, 1},
      {gx::pop::F2, 2, c(1, 1), c(0, 0), skip_reason::none, 1, 0},   // alleles turned: "a" is still P1's
      {gx::pop::DH, 2, c(1, N), c(0, N), skip_reason::none, 1, 0},   // haploid calls are homozygous
      {gx::pop::F2, 3, c(0, 0), c(2, 2), skip_reason::multi_allelic, -1, -1},
      {gx::pop::F2, 2, c(M, M), c(1, 1), skip_reason::parent_missing, -1, -1},
      {gx::pop::F2, 2, c(0, M), c(1, 1), skip_reason::parent_missing, -1, -1},
      {gx::pop::F2, 2, c(0, 1), c(1, 1), skip_reason::parent_heterozygous, -1, -1},
      {gx::pop::BC1, 2, c(1, 1), c(1, 1), skip_reason::parents_equal, -1, -1},
  };
  for (const auto &k : cases) {
    gx::site_coding s = gx::code_site(k.type, k.nallele, k.p1, k.p2);
    EXPECT_EQ(s.skip, k.skip) << k.p1.a1 << k.p1.a2 << " x " << k.p2.a1 << k.p2.a2;
    if (k.skip != skip_reason::none) continue;
    EXPECT_EQ(s.letter_allele[0], k.a);
    EXPECT_EQ(s.letter_allele[1], k.b);
  }
}

// Every row is coded with P1 = 1/1 and P2 = 0/0, so allele 1 reads "a" and allele 0 reads "b". A
// call the population cannot hold becomes missing and is flagged: 0/0 in BC1 would be "b", 0/1 in
// DH would be "h". A call with an allele missing also gives "-" but is no misfit, and RI keeps its
// "h".
TEST(GentraxImport, OffspringCallsFitThePopulation) {
  // P1 carries allele 1, P2 allele 0
  const struct {
    gx::pop type;
    gx::call call;
    const char *code;
    bool misfit;
  } cases[] = {
      {gx::pop::F2, c(1, 1), "a", false},  {gx::pop::F2, c(0, 1), "h", false},
      {gx::pop::F2, c(1, 0), "h", false},  {gx::pop::F2, c(0, 0), "b", false},
      {gx::pop::F2, c(0, gx::allele_missing), "-", false},
      {gx::pop::F2, c(gx::allele_missing, gx::allele_missing), "-", false},
      {gx::pop::DH, c(0, 1), "-", true},   {gx::pop::HAP, c(0, gx::allele_none), "b", false},
      {gx::pop::BC1, c(0, 0), "-", true},  {gx::pop::BC1, c(0, 1), "h", false},
      {gx::pop::RI, c(0, 1), "h", false},
  };
  for (const auto &k : cases) {
    gx::site_coding s = gx::code_site(k.type, 2, c(1, 1), c(0, 0));
    // Declared without a value, so code_call has to set it for calls that fit as well as for those
    // that do not.
    bool misfit;
    EXPECT_EQ(text(k.type, gx::code_call(k.type, s, k.call, misfit)), k.code) << gx::pop_text(k.type, 8);
    EXPECT_EQ(misfit, k.misfit);
  }
  // The parents use only two of the alleles, yet a count of three at the site is enough to skip
  // it.
  gx::site_coding s = gx::code_site(gx::pop::F2, 3, c(1, 1), c(0, 0));
  EXPECT_EQ(s.skip, gx::skip_reason::multi_allelic);
}

// An allele both parents carry is "a" where only one is shared: 0/1 x 0/2 gives a = 0, b = 1, c =
// 2, so child 2/1 is "bc", while 1/1 would need b from both parents. Within a parent the order of
// the call does not count: for 3/1 x 0/2 the letters are a = 1, b = 3, c = 0, d = 2, and child 3/2
// is "bd".
TEST(GentraxImport, CpSegregationTypesFromTwoHeterozygousParents) {
  const struct {
    gx::call p1, p2;
    const char *seg;
    // 0/0 x 1/1 is skipped because every child is 0/1. 0/0 x 1/2 does segregate, but the
    // homozygous parent shares no allele with the other, and none of the five types in the table
    // describes that.
    gx::skip_reason skip;
    gx::call child;
    const char *code;
  } cases[] = {
      {c(0, 1), c(1, 1), "abxaa", gx::skip_reason::none, c(1, 0), "ab"},
      {c(0, 1), c(1, 1), "abxaa", gx::skip_reason::none, c(0, 0), "--"},  // bb: no child of ab x aa
      {c(2, 2), c(2, 0), "aaxab", gx::skip_reason::none, c(2, 2), "aa"},
      {c(1, 0), c(0, 1), "abxab", gx::skip_reason::none, c(1, 1), "bb"},
      {c(0, 1), c(0, 2), "abxac", gx::skip_reason::none, c(2, 1), "bc"},
      {c(0, 1), c(0, 2), "abxac", gx::skip_reason::none, c(1, 1), "--"},
      {c(3, 1), c(0, 2), "abxcd", gx::skip_reason::none, c(3, 2), "bd"},
      {c(3, 1), c(0, 2), "abxcd", gx::skip_reason::none, c(0, 2), "--"},  // cd: both from one parent
      {c(0, 0), c(1, 1), "", gx::skip_reason::uninformative, c(0, 1), ""},
      {c(1, 1), c(1, 1), "", gx::skip_reason::parents_equal, c(1, 1), ""},
      {c(0, 0), c(1, 2), "", gx::skip_reason::no_type, c(0, 1), ""},
      {c(0, 1), c(gx::allele_missing, gx::allele_missing), "", gx::skip_reason::parent_missing, c(0, 1), ""},
  };
  for (const auto &k : cases) {
    // Four alleles are declared for every row, enough for allele 3. Unlike in the inbred
    // populations, more than two alleles are no reason to skip a CP site.
    gx::site_coding s = gx::code_site(gx::pop::CP, 4, k.p1, k.p2);
    EXPECT_EQ(s.skip, k.skip) << k.seg;
    EXPECT_EQ(s.seg, k.seg);
    if (k.skip != gx::skip_reason::none) continue;
    bool misfit;
    EXPECT_EQ(text(gx::pop::CP, gx::code_call(gx::pop::CP, s, k.child, misfit)), k.code) << k.seg;
    // This equality holds because no coded row has a child with a missing allele; such a row would
    // need a misfit column of its own, as in the table for the inbred populations.
    EXPECT_EQ(misfit, std::string(k.code) == "--");
  }
}

TEST(GentraxImport, LocusNamesAreUsableAndUnique) {
  EXPECT_TRUE(gx::usable_name("rs123"));
  // The last of these has 21 characters, one more than the longest name made below.
  for (const char *bad : {".", "", "a b", "x=1", "m;1", "a,b", "abcdefghijklmnopqrstu"})
    EXPECT_FALSE(gx::usable_name(bad)) << bad;
  EXPECT_EQ(gx::made_name("chr1", "10432"), "chr1_10432");
  // 11 characters, an underscore and 8 digits make exactly 20, so nothing is cut.
  EXPECT_EQ(gx::made_name("NC_003070.9", "12345678"), "NC_003070.9_12345678");
  // The full name would have 25 characters. Five are cut from the front, since the end of the
  // name, with the position, is what tells neighbouring loci apart.
  EXPECT_EQ(gx::made_name("scaffold_000000012345", "987"), "old_000000012345_987");

  // A builder for one individual, so the row of genotypes passed to add is the single byte g.
  gx::import_builder b(1);
  const std::uint8_t g = 0;
  std::string dup;
  // The position goes in as Mb (50 becomes 0.00005). The chrom:pos text is the place that a later
  // duplicate message quotes as "first at".
  auto add = [&](const std::string &id, const std::string &chrom, const std::string &pos) {
    return b.add(id, {"", chrom, pos, id, "A", "C", "A,C"}, std::stod(pos) / 1e6, "", &g, chrom + ":" + pos, dup);
  };
  EXPECT_EQ(add("rs1", "2", "50"), "rs1");
  EXPECT_EQ(dup, "");
  EXPECT_EQ(add("RS1", "1", "70"), "1_70");  // names differ in case only: gxdma takes them for one
  EXPECT_EQ(dup, "\"RS1\" stands twice (first at 2:50); this one is named \"1_70\"");
  // "." is unusable, so a name is made from the place; 1_70 was already given to RS1, which is why
  // a number is appended.
  EXPECT_EQ(add(".", "1", "70"), "1_70_2");
  EXPECT_EQ(dup, "\"1_70\" stands twice (first at 1:70); this one is named \"1_70_2\"");
  // 22 characters are too many, so the made name is taken. Replacing an unusable ID is not a
  // duplicate, and add has to clear the message left by the call before.
  EXPECT_EQ(add("a_very_long_identifier", "1", "10"), "1_10");
  EXPECT_EQ(dup, "");

  gx::cross cr;
  gx::genetic_map m;
  std::vector<gx::name_row> rows;
  b.finish(cr, m, rows);
  // chromosomes in the order they came, positions rising within each
  std::vector<std::string> names;
  for (const auto &l : cr.loci) names.push_back(l.name);
  // Chromosome 2 was added first and stays first. On chromosome 1 the locus at 10 came last but is
  // sorted to the front, and the two at position 70 keep the order in which they were added.
  EXPECT_EQ(names, (std::vector<std::string>{"rs1", "1_10", "1_70", "1_70_2"}));
  // The heading hangs on the first locus of its group: 2 is the running number of the group, (1)
  // the name of the chromosome.
  EXPECT_EQ(cr.loci[1].pre, (std::vector<std::string>{"; linkage group  2 (1):"}));
  // The name rows follow the sorted order of the loci, and each keeps the ID as it was read, not
  // the name that replaced it.
  EXPECT_EQ(rows[1].id, "a_very_long_identifier");
  ASSERT_EQ(m.groups.size(), 2u);
  EXPECT_EQ(m.groups[1].loci[0].position, 10e-6);
}

TEST(GentraxImport, MapPositionsInMbKeepEveryBasePair) {
  gx::genetic_map m;
  m.comments = {"; positions in Mb"};
  // 123.456789 needs nine significant digits, where a stream's default of six would write 123.457.
  // 16.777217 Mb is 2^24 + 1 base pairs, one more than single precision can count without a gap.
  // Zeros at the end are not written, so 0.0 appears as "0".
  m.groups = {{"chr1", {{"a", 123.456789}, {"b", 0.0}, {"c", 9.3}, {"d", 16.777217}}}};
  fs::path p = temp("pos.map");
  gx::write_map(p.string(), m);
  EXPECT_EQ(slurp(p), "; positions in Mb\ngroup chr1\na                    123.456789\nb                    0\n"
                      "c                    9.3\nd                    16.777217\n");
  fs::remove(p);
}

TEST(GentraxImport, CsvFieldsWithQuotes) {
  // Blanks around a bare field are trimmed, a comma inside quotes does not split, a doubled quote
  // stands for one, and nothing between two commas is still a field.
  EXPECT_EQ(gx::csv_fields("a, b ,\"c, d\",,\"say \"\"x\"\"\""),
            (std::vector<std::string>{"a", "b", "c, d", "", "say \"x\""}));
  // An empty line is one empty field, not an empty list.
  EXPECT_EQ(gx::csv_fields(""), (std::vector<std::string>{""}));
}

namespace {

// Every record of a file as text, read with the given threads.
std::string all_records(const std::string &path, unsigned threads) {
  gx::vcf_reader in(path, threads);
  std::string s;
  for (const auto &n : in.samples()) s += n + " ";
  // One record is reused for the whole file, so next() must replace every field; anything left
  // from the record before would show up in the text.
  gx::vcf_record r;
  while (in.next(r, true, true)) {
    // Each record begins with a newline and the sample names have none, so the tests can count
    // records by counting newlines.
    s += "\n" + r.chrom + ":" + std::to_string(r.pos) + " " + r.id + " " + r.ref + ">";
    for (const auto &a : r.alt) s += a + ",";
    for (std::size_t k = 0; k < r.allele.size(); ++k) s += " " + std::to_string(r.allele[k]);
    // dp is read with gq's index, so the reader has to fill both to the same length.
    for (std::size_t k = 0; k < r.gq.size(); ++k) s += " q" + std::to_string(r.gq[k]) + "d" + std::to_string(r.dp[k]);
  }
  return s;
}

}  // namespace

TEST(GentraxImport, ReaderGivesTheSameRecordsFromVcfGzAndBcfWithAnyThreads) {
  std::string plain = all_records((fixtures / "f2.vcf").string(), 1);
  // The alleles lie flat, two for each sample: 16 numbers for eight samples, the seventh of them
  // missing.
  EXPECT_NE(plain.find("\nchr2:500 rs5 A>G, 0 0 1 1 0 0 0 1 1 1 0 1 -1 -1 0 1 q50d10"), std::string::npos) << plain;
  EXPECT_NE(plain.find("\nchr2:900 rs9 T> 0 0"), std::string::npos) << plain;  // ALT "." is no allele
  EXPECT_EQ(all_records((fixtures / "f2.vcf.gz").string(), 1), plain);
  EXPECT_EQ(all_records((fixtures / "f2.vcf.gz").string(), 16), plain);
  EXPECT_EQ(all_records((fixtures / "f2.bcf").string(), 4), plain);
}

TEST(GentraxImport, BgzfTextIsReadBackByHtslibInOrderOnManyThreads) {
  // more than one block, so the blocks join where they should; more than one batch of lines, so
  // the threads that parse them hand the records back in file order
  std::string vcf = slurp(fixtures / "f2.vcf");
  // The header is everything before the first record, chr2:500; the rest, 11 records, is the body
  // that gets copied.
  std::string head = vcf.substr(0, vcf.find("chr2\t500"));
  std::string body = vcf.substr(head.size());
  fs::path p = temp("big.vcf.gz"), bad = temp("bad.vcf");
  std::string plain = head;
  {
    gx::output_file out(p.string());
    gx::bgzf_text z(out);
    z.write(head);
    for (int k = 0; k < 1000; ++k) {
      std::string b;  // every line of the copy on chromosomes of its own: chr2 -> chr<k>2
      std::istringstream lines(body);
      // The first three characters, "chr", are dropped and the number of the copy put in front: in
      // copy 999 chr1 becomes chr9991. No two copies share a chromosome, so a swapped block or
      // batch would change the text.
      for (std::string l; std::getline(lines, l);) b += "chr" + std::to_string(k) + l.substr(3) + "\n";
      z.write(b);
      plain += b;
    }
    // finish() writes out what the compressor still holds and closes the stream, so it must come
    // before commit(), and both before the file is read back.
    z.finish();
    out.commit();
  }
  std::string bytes = slurp(p);
  // A BGZF file ends with an empty block of 28 bytes; finding the start of a block at that
  // distance from the end shows that finish() wrote it.
  EXPECT_EQ(bytes.substr(bytes.size() - 28, 4), std::string("\037\213\010\004", 4));
  std::string one = all_records(p.string(), 1);
  EXPECT_EQ(std::count(one.begin(), one.end(), '\n'), 1000 * 11);
  EXPECT_NE(one.find("\nchr9991:8000 "), std::string::npos);
  EXPECT_EQ(all_records(p.string(), 7), one);
  // an error deep in the file is named by its own line, whichever thread met it
  std::size_t cut = plain.find("chr7771\t3000");
  // The added letter comes after cut, so cut still points at the start of the line and can be used
  // below to count its number.
  plain.replace(plain.find("\t", cut), 1, "\tx");  // POS "x3000"
  std::ofstream(bad, std::ios::binary) << plain;
  try {
    all_records(bad.string(), 8);
    ADD_FAILURE() << "no error";
  } catch (const gx::input_error &e) {
    std::string m = e.what();
    long line = 1 + long(std::count(plain.begin(), plain.begin() + std::ptrdiff_t(cut), '\n'));
    EXPECT_EQ(m.substr(bad.string().size()), ":" + std::to_string(line) + ": POS is no position");
  }
  fs::remove(p);
  fs::remove(bad);
}

// In the last case REF and one ALT make two alleles, numbered 0 and 1, so 0/3 is refused as
// "allele 3 of 2".
TEST(GentraxImport, BadVcfNamesFileAndLine) {
  const struct {
    std::string text, message;
  } cases[] = {
      {"##fileformat=VCFv4.2\nchr1\t1\n", ":2: the header ends without its \"#CHROM\" line"},
      {"##fileformat=VCFv4.2\n#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tA\n1\t5\t.\tA\tC\t.\t.\t.\tGT\n",
       ":3: 9 columns where the header gives 10 (1 samples)"},
      {"##fileformat=VCFv4.2\n#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tA\n1\t5\t.\tA\tC\t.\t.\t.\tGT\t0/3\n",
       ":3: sample \"A\" names allele 3 of 2"},
  };
  for (const auto &k : cases) {
    fs::path p = temp("bad.vcf");
    std::ofstream(p, std::ios::binary) << k.text;
    // If nothing is thrown this text stays and fails the comparison below.
    std::string got = "no error";
    try {
      // The reader is built inside the try because a broken header can fail in the constructor,
      // before any record is asked for.
      gx::vcf_reader in(p.string(), 1);
      gx::vcf_record r;
      while (in.next(r, false, false)) {
      }
    } catch (const gx::input_error &e) {
      got = e.what();
      got = got.substr(p.string().size());
    }
    EXPECT_EQ(got, k.message);
    fs::remove(p);
  }
}

namespace {

// Every record through scan(), as all_records gives them through next().
std::string scanned_records(const std::string &path, unsigned threads) {
  gx::vcf_reader in(path, threads);
  std::string s;
  for (const auto &n : in.samples()) s += n + " ";
  // The index handed to the callbacks is a slot, not a thread: there are two slots a thread, so it
  // may reach 2 x threads - 1. Each slot has its own text and line number, so the callback for
  // records needs no lock.
  std::vector<std::string> piece(2 * threads);
  // -1 marks a slot that has met no record, so a piece without records is left out of the check on
  // order.
  std::vector<long> line(2 * threads, -1);
  long last = 0;
  in.scan(
      true, true, threads,
      [&](unsigned t, gx::vcf_record &r) {
        piece[t] += "\n" + r.chrom + ":" + std::to_string(r.pos) + " " + r.id + " " + r.ref + ">";
        for (const auto &a : r.alt) piece[t] += a + ",";
        for (std::size_t k = 0; k < r.allele.size(); ++k) piece[t] += " " + std::to_string(r.allele[k]);
        for (std::size_t k = 0; k < r.gq.size(); ++k)
          piece[t] += " q" + std::to_string(r.gq[k]) + "d" + std::to_string(r.dp[k]);
        // Counted from the start of the piece; the second callback gets the piece's first line and
        // adds it to reach the line in the file. Only the last record's line is kept, enough to
        // compare one piece with the next.
        line[t] = r.line;
      },
      [&](unsigned t, long first) {
        // This callback changes last and s without a lock, so scan must run it for one piece at a
        // time and in file order.
        if (line[t] >= 0) {
          EXPECT_GT(first + line[t], last);  // the pieces come in file order
          last = first + line[t];
        }
        s += piece[t];
        // The slot is used again for a later piece, so its text and line must be reset or records
        // would be repeated.
        piece[t].clear();
        line[t] = -1;
      });
  return s;
}

}  // namespace

TEST(GentraxImport, ScanOnThreadsGivesTheRecordsOfNextInFileOrder) {
  // several batches of pieces (a batch is a mebibyte a thread), gzip-compressed and plain
  std::string vcf = slurp(fixtures / "f2.vcf");
  std::string head = vcf.substr(0, vcf.find("chr2\t500"));
  std::string body = vcf.substr(head.size());
  std::string plain = head;
  for (int k = 0; k < 5000; ++k) {
    std::istringstream lines(body);
    for (std::string l; std::getline(lines, l);) plain += "chr" + std::to_string(k) + l.substr(3) + "\n";
  }
  fs::path p = temp("scan.vcf"), z = temp("scan.vcf.gz");
  std::ofstream(p, std::ios::binary) << plain;
  {
    gx::output_file out(z.string());
    gx::bgzf_text b(out);
    b.write(plain);
    b.finish();
    out.commit();
  }
  const std::string want = all_records(p.string(), 1);
  EXPECT_EQ(std::count(want.begin(), want.end(), '\n'), 5000 * 11);
  for (unsigned t : {1u, 2u, 3u}) {
    EXPECT_EQ(scanned_records(p.string(), t), want) << t << " threads";
    EXPECT_EQ(scanned_records(z.string(), t), want) << t << " threads, compressed";
  }
  // the first failure in file order is the one reported, with its line, whichever thread met it
  std::string bad = plain;
  // Copy 4321 and copy 3210, each on its chr1: two faults far enough apart to be met by different
  // threads.
  const std::size_t late = bad.find("chr43211\t3000"), early = bad.find("chr32101\t3000");
  // The later place is changed first, because this edit makes the text one byte longer and would
  // otherwise shift the offset of the earlier one.
  bad.replace(bad.find("\t", late), 1, "\tx");
  // Four bytes replace four. The length is given because the string holds a NUL, where it would
  // end if read as a plain C string.
  bad.replace(bad.find("\t0/0", early), 4, std::string("\t0/\0", 4));
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bad;
  const long line = 1 + long(std::count(bad.begin(), bad.begin() + std::ptrdiff_t(early), '\n'));
  for (unsigned t : {1u, 3u}) {
    try {
      scanned_records(p.string(), t);
      ADD_FAILURE() << "no error";
    } catch (const gx::input_error &e) {
      EXPECT_EQ(std::string(e.what()).substr(p.string().size()),
                ":" + std::to_string(line) + ": a NUL byte in the record (column 10)");
    }
  }
  fs::remove(p);
  fs::remove(z);
}

TEST(GentraxImport, MaskedCopyOfAVcfReadsBackWithOnlyThePickedCallsMissing) {
  const std::string in = (fixtures / "tpl.vcf").string();
  fs::path p = temp("masked.vcf.gz");
  long picked = 0, site = 0;
  // The choice depends only on the number of the site and of the sample, so the checks below can
  // work it out again. That needs one call for each site in file order, and site set back to 0
  // before every pass.
  auto pick = [&](const gx::vcf_site &s, const std::vector<std::string> &samples, std::vector<char> &mask) {
    EXPECT_EQ(s.ref, "A");
    ++site;
    // Samples 0 and 1 are left alone; for the others every third call is picked, shifted by one
    // from site to site.
    for (std::size_t j = 2; j < samples.size(); ++j) mask[j] = (site + long(j)) % 3 == 0;
  };
  {
    gx::output_file out(p.string());
    gx::vcf_copy_counts n = gx::copy_vcf_masked(in, 2, out, true, pick);
    out.commit();
    EXPECT_EQ(n.sites, 12);
    EXPECT_GT(n.masked_calls, 10);
  }
  gx::vcf_reader a(in, 1), b(p.string(), 3);
  EXPECT_EQ(a.header_lines(), b.header_lines());
  gx::vcf_record x, y;
  site = 0;
  while (a.next(x, true, true)) {
    ASSERT_TRUE(b.next(y, true, true));
    ++site;
    EXPECT_EQ(std::tie(x.chrom, x.pos, x.id, x.ref, x.alt), std::tie(y.chrom, y.pos, y.id, y.ref, y.alt));
    for (std::size_t j = 0; j < a.samples().size(); ++j) {
      const bool masked = j >= 2 && (site + long(j)) % 3 == 0;
      // Counted again on the reading side, so the test cannot pass without having compared masked
      // calls.
      picked += masked;
      if (masked) {
        EXPECT_EQ(y.allele[2 * j], gx::allele_missing);
        // A haploid call stays haploid when masked: its second allele remains "none" and does not
        // turn into "missing".
        EXPECT_EQ(y.allele[2 * j + 1], x.allele[2 * j + 1] == gx::allele_none ? gx::allele_none : gx::allele_missing);
        EXPECT_EQ(y.gq[j], gx::value_absent);
        EXPECT_EQ(y.dp[j], gx::value_absent);
      } else {
        EXPECT_EQ(std::tie(x.allele[2 * j], x.allele[2 * j + 1], x.gq[j], x.dp[j]),
                  std::tie(y.allele[2 * j], y.allele[2 * j + 1], y.gq[j], y.dp[j]));
      }
    }
  }
  EXPECT_FALSE(b.next(y, true, true));
  EXPECT_GT(picked, 20);
  // the fields this reader does not read (QUAL, FILTER, INFO, PL, FT, phase), in a plain copy:
  // every column as it was but for the masked calls, which hold "." in every field
  fs::path q = temp("masked.vcf");
  site = 0;
  {
    gx::output_file out(q.string());
    gx::copy_vcf_masked(in, 1, out, false, pick);
    out.commit();
  }
  std::istringstream before(slurp(fixtures / "tpl.vcf")), after(slurp(q));
  std::string l1, l2;
  site = 0;
  while (std::getline(before, l1)) {
    ASSERT_TRUE(std::getline(after, l2));
    if (l1[0] == '#') {
      EXPECT_EQ(l1, l2);
      continue;
    }
    ++site;
    std::vector<std::string> c1, c2;
    std::istringstream s1(l1), s2(l2);
    for (std::string f; std::getline(s1, f, '\t');) c1.push_back(f);
    for (std::string f; std::getline(s2, f, '\t');) c2.push_back(f);
    ASSERT_EQ(c1.size(), c2.size());
    for (std::size_t k = 0; k < c1.size(); ++k) {
      // Nine fixed columns come before the samples, so for those j is negative and they must be
      // unchanged.
      const long j = long(k) - 9;
      if (j >= 2 && (site + j) % 3 == 0) {
        // The first three characters are the genotype and the middle one is kept, so 0|1 becomes
        // .|. and 0/1 becomes ./. before the four other fields are blanked.
        std::string want = c1[k].substr(0, 3);
        want[0] = want[2] = '.';
        EXPECT_EQ(c2[k], want + ":.:.:.:.") << l1;
      } else {
        EXPECT_EQ(c2[k], c1[k]) << l1;
      }
    }
  }
  EXPECT_FALSE(std::getline(after, l2));
  fs::remove(q);
  fs::remove(p);
}

TEST(GentraxImport, RegionsAndTargetsAsBcftoolsSpellsThem) {
  // One item of each form: a span, a whole chromosome, a span overlapping the first, a single
  // position and a span with an open end. A chromosome named twice is listed once, where it first
  // came.
  gx::region_list r = gx::parse_regions("chr1:100-200,chr2,chr1:150-300,chr3:7,chr4:50-", true);
  EXPECT_EQ(r.chroms, (std::vector<std::string>{"chr1", "chr2", "chr3", "chr4"}));
  EXPECT_EQ(r.spans["chr1"], (std::vector<std::pair<long, long>>{{100, 300}}));  // merged
  const struct {
    const char *chrom;
    long pos;
    bool in;
  } cases[] = {{"chr1", 99, false}, {"chr1", 100, true}, {"chr1", 300, true}, {"chr1", 301, false},
               {"chr2", 1, true},   {"chr2", 1L << 40, true}, {"chr3", 7, true}, {"chr3", 8, false},
               {"chr4", 49, false}, {"chr4", 1L << 40, true}, {"chr5", 100, false}};
  // The "^" in front turns the whole list round, not just its first item, so chr5, which is not
  // named, is selected here.
  gx::region_list x = gx::parse_regions("^chr1:100-200,chr2,chr1:150-300,chr3:7,chr4:50-", true);
  for (const auto &k : cases) {
    EXPECT_EQ(r.selects(k.chrom, k.pos), k.in) << k.chrom << ":" << k.pos;
    EXPECT_EQ(x.selects(k.chrom, k.pos), !k.in) << "^" << k.chrom << ":" << k.pos;
  }
  // Positions count from 1, so 0 is refused, as are an end before its start, a start that is no
  // number, a missing chromosome and an empty item.
  for (const char *bad : {"chr1:0", "chr1:5-4", "chr1:x-9", ":5", "chr1:1,,chr2"})
    EXPECT_THROW(gx::parse_regions(bad, true), gx::usage_error) << bad;
  // With false as the second argument the "^" form is an error.
  EXPECT_THROW(gx::parse_regions("^chr1", false), gx::usage_error);
  // a BED file holds 0-based starts and ends not included
  fs::path p = temp("r.bed");
  std::ofstream(p) << "# spans\nchr1\t99\t200\nchr2\t0\t1\n";
  gx::region_list b = gx::read_regions(p.string(), false);
  // Start 99 becomes 100, while the end stays 200: the last base of a half-open span counted from
  // 0 has the same number as the end.
  EXPECT_EQ(b.spans["chr1"], (std::vector<std::pair<long, long>>{{100, 200}}));
  EXPECT_EQ(b.spans["chr2"], (std::vector<std::pair<long, long>>{{1, 1}}));
  fs::remove(p);
}

TEST(GentraxImport, LinesLongerThanABatchAreReadWhole) {
  // each record is longer than the mebibyte a thread takes at a time: 300,000 samples, or under
  // the address sanitizer (where htslib's header parse, which grows its buffer a name at a time,
  // turns slow with the square of the samples) 30,000 samples after an INFO field of 1.2 MB
#if defined(__SANITIZE_ADDRESS__)
  const std::size_t ns = 30000;
  const std::string info = "PAD=" + std::string(1200000, 'x');
#else
  // Each call takes four bytes ("\t0/1"), so a record has about 1,200,000, more than the 1,048,576
  // of a mebibyte.
  const std::size_t ns = 300000;
  const std::string info = ".";
#endif
  std::string v = "##fileformat=VCFv4.2\n##INFO=<ID=PAD,Number=1,Type=String,Description=\"padding\">\n"
                  "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT";
  for (std::size_t j = 0; j < ns; ++j) v += "\ts" + std::to_string(j);
  v += "\n";
  for (int k = 1; k <= 3; ++k) {
    v += "1\t" + std::to_string(100 * k) + "\t.\tA\tC\t.\t.\t" + info + "\tGT";
    // The 1/1 calls move along by one sample from record to record. Both sample counts divide by
    // 3, so over the three records each sample is 1/1 exactly once, which gives the sum of ns
    // checked below.
    for (std::size_t j = 0; j < ns; ++j) v += (j + std::size_t(k)) % 3 ? "\t0/1" : "\t1/1";
    v += "\n";
  }
  fs::path p = temp("long.vcf");
  std::ofstream(p, std::ios::binary) << v;
  for (unsigned t : {1u, 2u}) {
    gx::vcf_reader in(p.string(), t);
    long records = 0, ones = 0;
    in.scan(false, false, t, [&](unsigned, gx::vcf_record &r) {
      ++records;
      ASSERT_EQ(r.allele.size(), 2 * ns);
      for (std::size_t j = 0; j < ns; ++j) ones += r.allele[2 * j];
    }, [](unsigned, long) {});
    EXPECT_EQ(records, 3) << t;
    EXPECT_EQ(ones, long(ns)) << t;  // a third of the calls 1/1, whose first allele is 1
  }
  fs::remove(p);
}

TEST(GentraxImport, TheCompactStoreWritesWhatTheBuilderWrites) {
  // thousands of loci (the name table grows), chromosomes in and out of order, IDs that repeat
  // in another case, unusable IDs and made names that collide; any number of threads
  const std::size_t nind = 7;
  gx::import_builder b(nind);
  // The store is given bare line numbers and this function to spell them out, while the builder
  // gets the finished text; the duplicate messages must still agree.
  gx::import_store st(nind, [](long line) { return "x.vcf:" + std::to_string(line); });
  std::string dup1, dup2;
  std::vector<std::uint8_t> row(nind);
  for (long k = 0; k < 6000; ++k) {
    // Blocks of 1500 go to chr1, chr2, chr3 and chr1 again, and every seventh locus is put on chr2
    // whatever its block.
    const std::string chrom = "chr" + std::to_string(k % 7 == 3 ? 2 : (k / 1500) % 3 + 1);
    // The positions jump about between 1000 and 5999 and repeat after 5000 loci, so names made in
    // the first and the last block can meet.
    const std::string pos = std::to_string(1000 + (k * 7919) % 5000);
    // Halving k gives neighbours the same number: 12 is "rs6" and 13 is "RS6", a repeat that
    // differs only in case.
    std::string id = k % 11 == 0 ? "." : k % 13 == 0 ? "RS" + std::to_string(k / 2) : "rs" + std::to_string(k / 2);
    if (k % 17 == 0) id = "an_id_longer_than_twenty";
    for (std::size_t j = 0; j < nind; ++j) row[j] = std::uint8_t((k + long(j)) % 3);
    gx::name_row info{"", chrom, pos, id, "A", "C", "A,C"};
    const std::string given = b.add(id, info, std::stod(pos) / 1e6, k % 5 ? "" : "abxab", row.data(),
                                    "x.vcf:" + std::to_string(k + 10), dup1);
    // The store takes the hash of the ID from its caller, and the last columns of the names file
    // as one text already joined by tabs, where the builder takes a name_row.
    st.add(id, gx::import_store::hash_name(id), chrom, pos, id + "\tA\tC\tA,C", std::stod(pos) / 1e6,
           k % 5 ? "" : "abxab", row.data(), k + 10, dup2);
    // Stops at the first difference, since one name given differently could upset many of those
    // that follow.
    ASSERT_EQ(dup2, dup1) << k;
  }
  EXPECT_EQ(st.size(), b.size());
  gx::cross head;
  head.popname = "x";
  head.top = {"; a comment"};
  const std::vector<std::string> comments{"; the map"};
  fs::path d1 = temp("builder"), d2 = temp("store");
  {
    gx::cross c = head;
    gx::genetic_map m;
    m.comments = comments;
    std::vector<gx::name_row> rows;
    b.finish(c, m, rows);
    gx::output_file dat(d1.string() + ".dat"), map(d1.string() + ".map"), names(d1.string() + ".names.tsv");
    gx::write_loc(dat, c);
    gx::write_map(map, m);
    gx::write_names(names, rows);
    dat.commit(), map.commit(), names.commit();
  }
  // The same store is written twice, so write() must leave its contents as they were.
  for (unsigned threads : {1u, 3u}) {
    {
      gx::output_file dat(d2.string() + ".dat"), map(d2.string() + ".map"), names(d2.string() + ".names.tsv");
      st.write(dat, map, names, head, comments, threads);
      dat.commit(), map.commit(), names.commit();
    }
    for (const char *e : {".dat", ".map", ".names.tsv"}) {
      EXPECT_EQ(slurp(d2.string() + e), slurp(d1.string() + e)) << e << ", " << threads << " threads";
      // Removed after each round, so the next one cannot be compared with files left from this
      // one.
      fs::remove(d2.string() + e);
    }
  }
  for (const char *e : {".dat", ".map", ".names.tsv"}) fs::remove(d1.string() + e);
}
