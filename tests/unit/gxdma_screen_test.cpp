// Unit tests of the opening screen's frame, centring and line check.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "gxdma/gxos.h"

namespace {

// What the opening screen writes for the given texts.
std::string screen(const char *name, const char *letter, const char *title, const char *extra) {
  testing::internal::CaptureStdout();
  gx::gx_openingscreen(name, letter, title, extra);
  std::fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

// Counts lines from 0 and leaves out the newline. Line n must exist: a failed search gives npos,
// and npos + 1 is 0, which would start again at the first line.
std::string line(const std::string &text, int n) {
  std::size_t start = 0;
  for (int i = 0; i < n; ++i) start = text.find('\n', start) + 1;
  return text.substr(start, text.find('\n', start) - start);
}

TEST(gxdma_screen, every_framed_line_is_fifty_characters) {
  std::string s = screen("GXDMA", "a", "Gentrax Data file MAnipulation module", "");
  EXPECT_EQ(line(s, 0), "");
  // Between the bars are 47 characters. The text with its blanks takes 22, leaving 25 dots: 12 to
  // the left and 13 to the right.
  EXPECT_EQ(line(s, 2), "\t|............ GXDMA  Version 2.0/a .............|");
  for (int i = 1; i <= 9; ++i) EXPECT_EQ(line(s, i).size(), 50u) << i;
  EXPECT_EQ(line(s, 7), "\t|                                               |");
  EXPECT_EQ(line(s, 8), "\t| Gentrax Data file MAnipulation module         |");
  EXPECT_EQ(line(s, 9), "\t|===============================================|");
  EXPECT_EQ(line(s, 10), "");
}

TEST(gxdma_screen, an_odd_dot_goes_right) {
  EXPECT_EQ(line(screen("GXDMAX", "a", "", ""), 2), "\t|............ GXDMAX  Version 2.0/a ............|");
  std::string s = screen("GXDMA", "a", "", "");
  EXPECT_EQ(line(s, 7), "\t|                                               |");  // last before the bottom
  EXPECT_EQ(line(s, 8), "\t|===============================================|");
}

// A tab, a bar and a blank, 45 characters, then a blank and a bar make exactly 50.
TEST(gxdma_screen, a_title_of_45_fits_and_46_stops) {
  std::string t45(45, 't');
  EXPECT_EQ(line(screen("P", "a", t45.c_str(), ""), 8), "\t| " + t45 + " |");
  // The expected output shows that the long text is printed before its length stops the program,
  // so the line has no closing bar.
  std::string t46(46, 't');
  EXPECT_EXIT(
      {
        dup2(2, 1);
        gx::gx_openingscreen("P", "a", "", t46.c_str());
      },
      testing::ExitedWithCode(1), "\t\\| t{46}\nline too long in gx_openingscreen\n$");
}

}  // namespace
