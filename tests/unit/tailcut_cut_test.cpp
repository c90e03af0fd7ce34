// Tailcut unit tests: the run-time error report line and the cut of a log read from memory.
#include "tailcut.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct report_case {
  int error;
  tailcut::place where;
  const char *text;
};

// Short numbers show the padding: error 2 becomes 002 and 0x00A2 keeps its leading zeros.
TEST(tailcut_report, ThreeDigitsAndUpperCaseHex) {
  const report_case cases[] = {
      {2, {0x0001, 0x00A2}, "Runtime error 002 at 0001:00A2.\n"},
      {101, {0x0000, 0xBEEF}, "Runtime error 101 at 0000:BEEF.\n"},
      {106, {0xFFFF, 0x0000}, "Runtime error 106 at FFFF:0000.\n"},
  };
  for (const auto &c : cases) EXPECT_EQ(tailcut::report_text(c.error, c.where), c.text);
}

// Runs the cut on a log held in memory and returns the map text.
std::string cut(const std::string &log, const std::string &base) {
  tailcut::reset();
  // The stream reads straight from the string's memory, so log must outlive it. Mode "rb" means
  // nothing is written through the cast pointer.
  tailcut::log_in = fmemopen(const_cast<char *>(log.data()), log.size(), "rb");
  char *buf = nullptr;
  std::size_t size = 0;
  tailcut::map_out = open_memstream(&buf, &size);
  tailcut::cut_log(base);
  std::fclose(tailcut::log_in);
  // buf and size are only dependable after a flush or close, so the stream is closed before the
  // map is built from them. The buffer then belongs to this function, which frees it.
  std::fclose(tailcut::map_out);
  std::string map(buf, size);
  std::free(buf);
  tailcut::reset();
  return map;
}

struct cut_case {
  const char *what;
  std::string log;
  std::string map;
};

// In the ordinary log the line after the category line is skipped, the second field of each data
// line is copied, and the empty line ends the section, so "rest" never reaches the map. The first
// locus gets 0 and the next one 1, whatever number the log has behind the name.
TEST(tailcut_cut, ReadingPrimitives) {
  const cut_case cases[] = {
      {"ordinary log", "x\r\nCategory +  \r\nhead\r\n 1  a 0\r\n  2  b 5\r\n\r\nrest",
       "chrom m\r\na      0\r\nb      1\r\n"},
      {"a carriage return without line feed ends a line",
       "Category +  \rhead\r 1  a 0\r\r", "chrom m\r\na      0\r\n"},
      {"the line feed after a carriage return belongs to it, a second one does not",
       "Category +  \r\nhead\r\n\n1  a 0\r\n\r\n", "chrom m\r\na      0\r\n"},
      {"only the first 12 characters of a line can start the section",
       "xCategory +  \r\nCategory +  \r\nhead\r\n 1  a 0\r\n\r\n", "chrom m\r\na      0\r\n"},
      {"a copied field runs on over line ends to the next blank",
       "Category +  \r\nhead\r\n 1  a\r\nb\r\n c\r\n\r\n", "chrom m\r\na\r\nb\r\n      0\r\n"},
  };
  for (const auto &c : cases) EXPECT_EQ(cut(c.log, "m"), c.map) << c.what;
}

}  // namespace
