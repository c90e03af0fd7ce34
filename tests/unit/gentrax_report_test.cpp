// gentrax report in a browser: headless Chromium opens the page with no console message, the
// script runs, the tables hold the numbers of gentrax stats's own tables row for row, the
// address's #sort sorts a table, and the screenshot shows the pictures (not a blank page).
// Skipped where Chromium is not installed. Chromium is started through the shell (it is no
// program of this build), with a fresh profile and nothing that reaches the network.
#include <gtest/gtest.h>

#include <cairo.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "program_run.h"

namespace {

const std::string fixtures = std::string(__FILE__).substr(0, std::string(__FILE__).rfind('/')) + "/../e2e/fixtures";

std::string chromium() {
  for (const char *name : {"chromium", "chromium-browser"}) {
    std::string cmd = std::string("command -v ") + name + " >/dev/null 2>&1";
    if (std::system(cmd.c_str()) == 0) return name;
  }
  return "";
}

// Runs Chromium on the page (with `hash` after its address) with `what` (--dump-dom or
// --screenshot=FILE); its standard output and error in the folder's files out and log.
int browse(const program_run::folder &dir, const std::string &page, const std::string &hash, const std::string &what) {
  static int profile = 0;
  std::string cmd = "cd '" + dir.path + "' && timeout 120 " + chromium() +
                    " --headless --disable-gpu --no-first-run --disable-background-networking"
                    " --disable-component-update --disable-sync --hide-scrollbars --window-size=1280,4000"
                    " --enable-logging=stderr --v=0 --user-data-dir='" +
                    dir.path + "/profile" + std::to_string(profile++) + "'" + (::geteuid() == 0 ? " --no-sandbox" : "") +
                    " " + what + " 'file://" + dir.path + "/" + page + hash + "' >out 2>log";
  return std::system(cmd.c_str());
}

std::vector<std::string> split(const std::string &s, char sep) {
  std::vector<std::string> out;
  std::string cell;
  std::istringstream in(s);
  while (std::getline(in, cell, sep)) out.push_back(cell);
  return out;
}

// The rows of the table with the given id in a DOM dump, each a list of its cells' texts.
std::vector<std::vector<std::string>> table_rows(const std::string &dom, const std::string &id) {
  std::vector<std::vector<std::string>> rows;
  std::size_t at = dom.find("id=\"" + id + "\"");
  if (at == std::string::npos) return rows;
  std::size_t end = dom.find("</table>", at);
  for (std::size_t tr = dom.find("<tr", at); tr < end; tr = dom.find("<tr", tr + 1)) {
    std::size_t tr_end = dom.find("</tr>", tr);
    std::vector<std::string> row;
    for (std::size_t c = dom.find("<t", tr + 3); c < tr_end; c = dom.find("<t", c + 1)) {
      if (dom.compare(c, 3, "<td") != 0 && dom.compare(c, 3, "<th") != 0) continue;
      std::size_t open = dom.find('>', c) + 1, close = dom.find("</t", open);
      row.push_back(dom.substr(open, close - open));
    }
    rows.push_back(row);
  }
  return rows;
}

struct pictures_seen {
  long pixels = 0, white = 0, blue = 0, green = 0, black = 0;
};

pictures_seen look_at(const std::string &png) {
  pictures_seen s;
  cairo_surface_t *img = cairo_image_surface_create_from_png(png.c_str());
  if (cairo_surface_status(img) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(img);
    return s;
  }
  const int w = cairo_image_surface_get_width(img), h = cairo_image_surface_get_height(img);
  const int stride = cairo_image_surface_get_stride(img);
  const unsigned char *data = cairo_image_surface_get_data(img);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint32_t p = *reinterpret_cast<const std::uint32_t *>(data + y * stride + 4 * x) & 0xFFFFFF;
      ++s.pixels;
      s.white += p == 0xFFFFFF;
      s.blue += p == 0x0072B2;   // genotype a
      s.green += p == 0x009E73;  // genotype h
      s.black += p == 0x000000;  // removed by cleaning (and text)
    }
  cairo_surface_destroy(img);
  return s;
}

class gentrax_report : public ::testing::Test {
 protected:
  void SetUp() override {
    if (chromium().empty()) GTEST_SKIP() << "Chromium is not installed";
  }
  program_run::folder dir;
};

TEST_F(gentrax_report, the_page_opens_without_a_console_message_and_its_tables_are_those_of_stats) {
  program_run::write_file(dir / "cross.loc", program_run::read_file(fixtures + "/gentrax_stats/cross.loc"));
  ASSERT_EQ(program_run::run(dir.path, "gentrax", {"stats", "cross.loc", "-o", "s", "-q"}).status, 0);
  ASSERT_EQ(program_run::run(dir.path, "gentrax", {"report", "cross.loc", "-o", "r.html", "-q"}).status, 0);
  ASSERT_EQ(browse(dir, "r.html", "", "--dump-dom"), 0) << program_run::read_file(dir / "log");
  std::string log = program_run::read_file(dir / "log"), dom = program_run::read_file(dir / "out");
  EXPECT_EQ(log.find("CONSOLE"), std::string::npos) << log;
  EXPECT_NE(dom.find("data-ready=\"yes\""), std::string::npos) << "the page's script did not run to its end";
  EXPECT_EQ(dom.find("http://"), dom.find("http://www.w3.org/"));  // no address but the SVG namespaces
  EXPECT_EQ(dom.find("https://"), std::string::npos);

  for (const char *t : {"loci", "individuals", "duplicates"}) {
    SCOPED_TRACE(t);
    std::vector<std::string> tsv = split(program_run::read_file(dir / ("s." + std::string(t) + ".tsv")), '\n');
    std::vector<std::vector<std::string>> rows = table_rows(dom, std::string(t) + "-table");
    ASSERT_EQ(rows.size(), tsv.size());
    for (std::size_t r = 0; r < tsv.size(); ++r) EXPECT_EQ(rows[r], split(tsv[r], '\t')) << "row " << r;
  }
}

TEST_F(gentrax_report, the_address_sorts_a_table_numbers_as_numbers) {
  program_run::write_file(dir / "cross.loc", program_run::read_file(fixtures + "/gentrax_stats/cross.loc"));
  ASSERT_EQ(program_run::run(dir.path, "gentrax", {"report", "cross.loc", "-o", "r.html", "-q"}).status, 0);
  ASSERT_EQ(browse(dir, "r.html", "#sort=loci-table:16", "--dump-dom"), 0);
  std::vector<std::vector<std::string>> rows = table_rows(program_run::read_file(dir / "out"), "loci-table");
  ASSERT_GT(rows.size(), 30u);
  ASSERT_EQ(rows[0][16], "p");
  double last = -1;
  for (std::size_t r = 1; r < rows.size(); ++r) {
    double p = std::atof(rows[r][16].c_str());
    EXPECT_LE(last, p) << "row " << r << ": " << rows[r][16];  // "1e-05" before "0.5": numbers, not text
    last = p;
  }
  ASSERT_EQ(browse(dir, "r.html", "#sort=loci-table:2:desc", "--dump-dom"), 0);
  rows = table_rows(program_run::read_file(dir / "out"), "loci-table");
  for (std::size_t r = 2; r < rows.size(); ++r) EXPECT_GE(rows[r - 1][2], rows[r][2]);
}

TEST_F(gentrax_report, the_screenshot_shows_the_genotypes_before_and_after_cleaning) {
  program_run::write_file(dir / "bc1.loc", program_run::read_file(fixtures + "/gentrax_clean/bc1.loc"));
  ASSERT_EQ(program_run::run(dir.path, "gentrax", {"clean", "bc1.loc", "-t", "0.7", "-o", "c.loc", "-q"}).status, 0);
  ASSERT_EQ(program_run::run(dir.path, "gentrax", {"report", "bc1.loc", "--clean", "c.loc", "-o", "r.html"}).status, 0);
  ASSERT_EQ(browse(dir, "r.html", "", "--screenshot=" + dir / "shot.png"), 0) << program_run::read_file(dir / "log");
  pictures_seen s = look_at(dir / "shot.png");
  ASSERT_EQ(s.pixels, 1280L * 4000L);
  EXPECT_LT(s.white, s.pixels * 9 / 10);  // not a blank page
  // the two matrices of 40 loci x 12 individuals, each some 580 x 330 pixels, mostly a and h
  EXPECT_GT(s.blue + s.green, 2L * 200000);
  EXPECT_GT(s.black, 5000);  // the 11 removed points, each a block of some 14 x 27 pixels, and the text

  // without the cleaned file: one matrix, no block of removed points
  ASSERT_EQ(program_run::run(dir.path, "gentrax", {"report", "bc1.loc", "-o", "one.html", "-q"}).status, 0);
  ASSERT_EQ(browse(dir, "one.html", "", "--screenshot=" + dir / "one.png"), 0);
  pictures_seen one = look_at(dir / "one.png");
  EXPECT_GT(one.blue + one.green, 200000);
  EXPECT_LT(one.blue + one.green, (s.blue + s.green) * 2 / 3);
  EXPECT_LT(one.black, s.black);
}

}  // namespace
