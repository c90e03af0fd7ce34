// The pictures of gentrax plot, checked by their pixels: chosen cells of the genotype matrix
// (a typed cell, a removed one, a missing one, the parting between two groups), the legend,
// the PNG's size, pixels that hold several cells; the SVG and PDF forms rendered back by
// rsvg-convert and pdftoppm and compared with the PNG; the readers of removal and score tables.
#include <gtest/gtest.h>

#include <cairo.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "gentrax/commands.h"
#include "gentrax/plot/draw.h"
#include "gentrax/base/error.h"
#include "gentrax/formats/locfile.h"
#include "gentrax/base/model.h"
#include "gentrax/plot/plot.h"

namespace fs = std::filesystem;

namespace {

fs::path temp(const std::string &name) {
  return fs::temp_directory_path() / ("gentrax_plot_" + std::to_string(::getpid()) + "_" + name);
}

// The text goes through a real file, since read_loc takes a path. The file is gone before the
// cross is returned, so the name can be used again by the next call.
gx::cross from_text(const std::string &text) {
  fs::path p = temp("in.loc");
  std::ofstream(p) << text;
  gx::cross c = gx::read_loc(p.string());
  fs::remove(p);
  return c;
}

// F2, two groups of 3 loci, 4 individuals; individual 3 of m2 erroneous.
const char *small =
    "; individual 1: P1\n; individual 2: P2\n; individual 3: P3\n; individual 4: P4\n\n"
    "name = t\npopt = F2\nnloc = 6\nnind = 4\n\n"
    "; linkage group  1 (1):\nm1\n  ahb-\nm2\n  aa?b\nm3\n  bbbb\n"
    "; linkage group  2 (2):\nm4\n  hhhh\nm5\n  -a-a\nm6\n  cdab\n";

// Finds the pixel at the middle of a cell from the layout that the drawing returned, away from the
// edges where neighbours or a parting line could show. Locus 2 of 6, for example, lies at 2.5/6 of
// the width. Loci and individuals count from 0.
struct cell_finder {
  gx::geno_layout g;
  std::size_t nloc, nind;
  int x(std::size_t l) const { return int(g.x + g.w * (double(l) + 0.5) / double(nloc)); }
  int y(std::size_t j) const { return int(g.y + g.h * (double(j) + 0.5) / double(nind)); }
};

// Reads the size from the PNG bytes themselves: after the 8 bytes of signature and the 4 of the
// chunk length comes IHDR at 12, then width at 16 and height at 20, high byte first. The casts
// keep bytes above 127 from turning negative. Anything else than a PNG gives 0 by 0, which no
// expected size equals.
std::pair<int, int> png_size(const std::string &bytes) {
  auto be32 = [&](std::size_t at) {
    return int((unsigned char)bytes[at] << 24 | (unsigned char)bytes[at + 1] << 16 | (unsigned char)bytes[at + 2] << 8 |
               (unsigned char)bytes[at + 3]);
  };
  if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0 || bytes.compare(12, 4, "IHDR") != 0) return {0, 0};
  return {be32(16), be32(20)};
}

// The stride is in bytes, so the row is added before the cast to 32-bit pixels; it may be more
// than four times the width. The mask drops the top byte, which is alpha or unused, and leaves
// red, green and blue.
gx::rgb png_pixel(cairo_surface_t *s, int x, int y) {
  cairo_surface_flush(s);
  const unsigned char *d = cairo_image_surface_get_data(s);
  std::uint32_t v = reinterpret_cast<const std::uint32_t *>(d + std::size_t(y) * cairo_image_surface_get_stride(s))[x];
  return gx::hex(v & 0xffffff);
}

// Sum of the differences of the three channels, from 0 for the same colour to 765 for black
// against white.
int distance(gx::rgb a, gx::rgb b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

}  // namespace

TEST(GentraxPlot, CellsLegendAndSizeOfTheGenotypePicture) {
  gx::cross c = from_text(small);
  c.row(2)[1] = gx::code_removed;  // m3, individual 2
  gx::canvas cv(gx::image_format::png, 640, 320);
  cell_finder f{gx::draw_geno(cv, c, 0, c.nloc(), "t", "sub", true, 1), c.nloc(), c.nind};
  // The picture is wide and high enough for a column per locus and a row per individual, so the
  // pixels checked below belong to one cell each.
  EXPECT_EQ(f.g.cols, 6);
  EXPECT_EQ(f.g.rows, 4);
  using namespace gx::okabe_ito;
  EXPECT_EQ(cv.pixel(f.x(0), f.y(0)), blue);             // m1 a
  EXPECT_EQ(cv.pixel(f.x(0), f.y(1)), bluish_green);     // m1 h
  EXPECT_EQ(cv.pixel(f.x(0), f.y(2)), orange);           // m1 b
  EXPECT_EQ(cv.pixel(f.x(0), f.y(3)), gx::hex(0xC8C8C8));  // m1 missing: neutral grey
  EXPECT_EQ(cv.pixel(f.x(1), f.y(2)), reddish_purple);   // m2 erroneous
  EXPECT_EQ(cv.pixel(f.x(2), f.y(1)), black);            // m3 removed
  EXPECT_EQ(cv.pixel(f.x(2), f.y(0)), orange);           // its neighbours keep their colour
  EXPECT_EQ(cv.pixel(f.x(5), f.y(0)), yellow);           // m6 c (not a)
  EXPECT_EQ(cv.pixel(f.x(5), f.y(1)), sky_blue);         // m6 d (not b)
  // the parting line between group 1 (m1..m3) and group 2 (m4..m6) is white; m3 and m4 beside it are not
  int boundary = int(f.g.x + f.g.w * 3 / 6);
  // The middle of the width, 3/6, is where m3 ends and m4 begins. Four pixels to either side the
  // cells of individual 1 show again, b of m3 on the left and h of m4 on the right.
  EXPECT_EQ(cv.pixel(boundary, f.y(0)), gx::hex(0xFFFFFF));
  EXPECT_EQ(cv.pixel(boundary - 4, f.y(0)), orange);
  EXPECT_EQ(cv.pixel(boundary + 4, f.y(0)), bluish_green);
  // the legend, right of the matrix, holds a swatch of every colour used, removed included
  auto swatch = [&](gx::rgb colour) {
    // Counts only pixels of exactly this colour, over the full height and from 4 pixels right of
    // the matrix, so that its own cells cannot add to the count. A blended edge pixel does not
    // count.
    int found = 0;
    for (int y = 0; y < cv.height(); ++y)
      for (int x = int(f.g.x + f.g.w) + 4; x < cv.width(); ++x) found += cv.pixel(x, y) == colour;
    return found;
  };
  for (gx::rgb colour : {blue, bluish_green, orange, yellow, sky_blue, black, reddish_purple, gx::hex(0xC8C8C8)})
    EXPECT_GE(swatch(colour), 100) << int(colour.r) << "," << int(colour.g) << "," << int(colour.b);
  // The size is taken from the finished bytes, not from what the canvas says of itself.
  auto size = png_size(cv.finish());
  EXPECT_EQ(size.first, 640);
  EXPECT_EQ(size.second, 320);
}

TEST(GentraxPlot, APixelOfSeveralCellsShowsTheirMeanNeverASample) {
  gx::cross c = from_text(small);
  // 6 loci into 3 columns, 4 individuals into 2 rows: column 0 holds m1, m2; row 0 individuals 1, 2
  gx::raster r = gx::genotype_raster(c, 0, 6, 3, 2, 1);
  ASSERT_EQ(r.pixels.size(), 6u);
  // The expected pixel as 0xRRGGBB, each channel averaged on its own and rounded to the nearest:
  // with four cells, a sum of 7 gives (7 + 2) / 4 = 2 and a sum of 5 gives 1.
  auto mean = [](std::initializer_list<gx::rgb> cs) {
    unsigned R = 0, G = 0, B = 0, n = unsigned(cs.size());
    for (auto x : cs) R += x.r, G += x.g, B += x.b;
    return (R + n / 2) / n << 16 | (G + n / 2) / n << 8 | (B + n / 2) / n;
  };
  using namespace gx::okabe_ito;
  // m1: a h | b -, m2: a a | ? b
  EXPECT_EQ(r.pixels[0], mean({blue, bluish_green, blue, blue}));
  // Pixels run row by row, three columns to a row, so number 3 is column 0 of the second row: m1
  // and m2 of individuals 3 and 4. Missing and erroneous points enter the mean with their own
  // colours.
  EXPECT_EQ(r.pixels[3], mean({orange, gx::hex(0xC8C8C8), reddish_purple, orange}));
  // m3, m4: b b h h | b b h h
  EXPECT_EQ(r.pixels[1], mean({orange, orange, bluish_green, bluish_green}));
  // the same raster whatever the threads, on data larger than the pixels
  std::mt19937 rng(3);
  // Neither 1013 loci into 300 columns nor 97 individuals into 40 rows divides evenly, so the
  // pixels hold different numbers of cells. The fixed seed gives the same genotypes in each run.
  gx::cross big;
  big.type = gx::pop::F2;
  big.nind = 97;
  for (int l = 0; l < 1013; ++l) {
    gx::locus lc;
    lc.name = "m" + std::to_string(l);
    big.loci.push_back(lc);
  }
  big.groups.resize(1);
  gx::count_groups(big);
  for (std::size_t i = 0; i < big.nloc() * big.nind; ++i) big.geno.push_back(std::uint8_t(rng() % 6));
  gx::raster one = gx::genotype_raster(big, 0, big.nloc(), 300, 40, 1);
  gx::raster many = gx::genotype_raster(big, 0, big.nloc(), 300, 40, 16);
  EXPECT_EQ(one.pixels, many.pixels);
  // every locus is counted once: a column of 4 loci all "a" is pure blue
  for (std::size_t j = 0; j < big.nind; ++j)
    for (int l = 0; l < 4; ++l) big.row(std::size_t(l))[j] = gx::g_a;
  // 1000 loci into 250 columns is exactly 4 to a column, so column 0 holds just the loci set to
  // "a". One locus too many from the random ones after them would tint it.
  gx::raster pure = gx::genotype_raster(big, 0, 1000, 250, 40, 2);
  EXPECT_EQ(pure.pixels[0], 0x0072B2u);
  // Column 1 starts at locus 4, whose genotypes are still random; this shows that the pure blue
  // comes from the four loci and not from a raster of one colour.
  EXPECT_NE(pure.pixels[1], 0x0072B2u);
}

TEST(GentraxPlot, SvgAndPdfRenderLikeThePng) {
  if (std::system("command -v rsvg-convert >/dev/null && command -v pdftoppm >/dev/null") != 0)
    GTEST_SKIP() << "rsvg-convert or pdftoppm is not installed";
  gx::cross c = from_text(small);
  c.row(2)[1] = gx::code_removed;
  std::string bytes[3];
  cell_finder f{};
  const gx::image_format forms[] = {gx::image_format::png, gx::image_format::svg, gx::image_format::pdf};
  for (int k = 0; k < 3; ++k) {
    gx::canvas cv(forms[k], 480, 240);
    // The layout of the last form drawn is the one kept and used on both rendered pictures, so the
    // cells must lie at the same places in each form.
    f = {gx::draw_geno(cv, c, 0, c.nloc(), "t", "sub", true, 1), c.nloc(), c.nind};
    bytes[k] = cv.finish();
  }
  EXPECT_EQ(bytes[1].compare(0, 5, "<?xml"), 0);
  EXPECT_EQ(bytes[2].compare(0, 5, "%PDF-"), 0);
  fs::path svg = temp("p.svg"), pdf = temp("p.pdf"), from_svg = temp("svg.png"), from_pdf = temp("pdf");
  std::ofstream(svg, std::ios::binary) << bytes[1];
  std::ofstream(pdf, std::ios::binary) << bytes[2];
  ASSERT_EQ(std::system(("rsvg-convert -o '" + from_svg.string() + "' '" + svg.string() + "'").c_str()), 0);
  // At 96 dots per inch a pixel of the canvas becomes a pixel of the rendered page, which the size
  // check of 480 by 240 relies on. With -singlefile no page number is added, but pdftoppm appends
  // ".png" itself, so the name is given without it.
  ASSERT_EQ(std::system(("pdftoppm -r 96 -png -singlefile '" + pdf.string() + "' '" + from_pdf.string() + "'").c_str()), 0);
  fs::path pngs[] = {from_svg, from_pdf.string() + ".png"};
  for (const auto &p : pngs) {
    SCOPED_TRACE(p.string());
    // Cairo returns a surface even when the file cannot be read, with the error in its status, so
    // the status is checked before any pixel is.
    cairo_surface_t *s = cairo_image_surface_create_from_png(p.string().c_str());
    ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(s), 480);
    EXPECT_EQ(cairo_image_surface_get_height(s), 240);
    using namespace gx::okabe_ito;
    struct {
      std::size_t l, j;
      gx::rgb want;
    } cells[] = {{0, 0, blue}, {0, 3, gx::hex(0xC8C8C8)}, {2, 1, black}, {1, 2, reddish_purple}, {3, 0, bluish_green}};
    for (const auto &cell : cells) {
      // A small distance is allowed, as the renderers may round colours differently from the
      // canvas.
      EXPECT_LE(distance(png_pixel(s, f.x(cell.l), f.y(cell.j)), cell.want), 12) << cell.l << "," << cell.j;
      // sharp blocks: two pixels inside the cell's corner it has its colour still, not a blend
      int x0 = int(std::ceil(f.g.x + f.g.w * double(cell.l) / double(f.nloc))) + 2;
      int y0 = int(std::ceil(f.g.y + f.g.h * double(cell.j) / double(f.nind))) + 2;
      EXPECT_LE(distance(png_pixel(s, x0, y0), cell.want), 12) << "corner of " << cell.l << "," << cell.j;
    }
    cairo_surface_destroy(s);
  }
  for (const auto &p : {svg, pdf, from_svg, fs::path(from_pdf.string() + ".png")}) fs::remove(p);
}

TEST(GentraxPlot, RemovalTableMarksItsPointsAndNamesWhatItLacks) {
  gx::cross c = from_text(small);
  fs::path t = temp("removed.tsv");
  // the second row's record is stale (the locus is found by its name), the third is found by its ID
  std::ofstream(t) << "group\tlocus\trecord\tindividual\tid\tgenotype\tscore\n"
                   << "1\tm1\t1\t2\tP2\th\t-0.9100\n"
                   << "2\tm5\t1\t2\tP2\ta\t-0.8000\n"
                   << "2\tm6\t6\t1\tP4\tb\t-0.8000\n";
  // The count is of the points marked, one for each of the three rows.
  EXPECT_EQ(gx::mark_removed(c, t.string()), 3u);
  EXPECT_EQ(c.row(0)[1], gx::code_removed);
  EXPECT_EQ(c.row(4)[1], gx::code_removed);
  EXPECT_EQ(c.row(5)[3], gx::code_removed);
  // The third row says individual 1 but ID P4. The ID decides, so the c of individual 1 stays.
  EXPECT_EQ(c.row(5)[0], gx::g_c);
  std::ofstream(t) << "group\tlocus\trecord\tindividual\tid\tgenotype\tscore\n1\tnone\t1\t2\tP2\th\t-0.9\n";
  try {
    gx::mark_removed(c, t.string());
    ADD_FAILURE() << "no error";
  } catch (const gx::input_error &e) {
    EXPECT_NE(std::string(e.what()).find(":2: locus \"none\" is not in the plotted file"), std::string::npos) << e.what();
  }
  // A header that lacks columns is refused even with no row below it.
  std::ofstream(t) << "locus\tindividual\n";
  EXPECT_THROW(gx::mark_removed(c, t.string()), gx::input_error);
  fs::remove(t);
}

TEST(GentraxPlot, CleanedFileMarksTheTypedPointsItNoLongerHolds) {
  gx::cross c = from_text(small);
  std::string k = small;
  // Old and new text are both 9 characters, so only the one genotype changes. The second
  // replacement takes the a of individual 3 out of m6 in the same way.
  k.replace(k.find("m1\n  ahb-"), 9, "m1\n  a-b-");  // h removed; the missing point stays missing
  k.replace(k.find("m6\n  cdab"), 9, "m6\n  cd-b");
  gx::cross cleaned = from_text(k);
  // Two points are typed in the plotted file and missing in the cleaned one. Individual 4 of m1 is
  // missing in both, so it is neither marked nor counted.
  EXPECT_EQ(gx::mark_cleaned(c, cleaned, "k.loc"), 2u);
  EXPECT_EQ(c.row(0)[1], gx::code_removed);
  EXPECT_EQ(c.row(0)[3], gx::g_missing1);
  EXPECT_EQ(c.row(5)[2], gx::code_removed);
}

TEST(GentraxPlot, ScoresFromTheScoreTableAndFromResultsTxt) {
  fs::path t = temp("scores.tsv"), r = temp("Results.txt");
  // The score table has a header and two leading columns, group and locus; the other form has no
  // header and starts with the locus. Both must give six scores, the empty last line of the second
  // adding none.
  std::ofstream(t) << "group\tlocus\tP1\tP2\tP3\n1\tm1\t1.00\t-0.71\t0.00\n1\tm2\t-0.70\t-1.00\t0.35\n";
  std::ofstream(r) << "loc1                  1.00 -0.01  1.00\nloc2                  1.00 -1.00  1.00\n\n";
  gx::score_histogram a = gx::read_scores(t.string()), b = gx::read_scores(r.string());
  EXPECT_EQ(a.total, 6);
  EXPECT_EQ(a.below(-0.7), 2);  // -0.71 and -1.00; -0.70 is not below
  // A bin is a hundredth, counted from -1.00 at 0: 1.00 falls into 200, 0.00 into 100, 0.35 into
  // 135 and -0.01 into 99.
  EXPECT_EQ(a.bins[200], 1);
  EXPECT_EQ(a.bins[100], 1);
  EXPECT_EQ(a.bins[135], 1);
  EXPECT_EQ(b.total, 6);
  EXPECT_EQ(b.below(-0.5), 1);
  EXPECT_EQ(b.bins[99], 1);
  std::ofstream(r) << "loc1  1.00 x\n";
  EXPECT_THROW(gx::read_scores(r.string()), gx::input_error);
  fs::remove(t);
  fs::remove(r);
}

TEST(GentraxPlot, SizesAndForms) {
  EXPECT_EQ(gx::parse_size("1200", "--width"), 1200);
  // An inch is 96 pixels, so 8in is 768 and 2.5in is 240.
  EXPECT_EQ(gx::parse_size("8in", "--width"), 768);
  EXPECT_EQ(gx::parse_size("2.5in", "--width"), 240);
  EXPECT_EQ(gx::parse_size("300px", "--width"), 300);
  // "10" and "99999" are plain numbers and are refused for their size alone; the others have no
  // number, a minus sign or an unknown unit.
  for (const char *bad : {"", "in", "-5", "10", "12cm", "99999"}) EXPECT_THROW(gx::parse_size(bad, "--width"), gx::usage_error) << bad;
  EXPECT_EQ(gx::format_of("a.PNG"), gx::image_format::png);
  EXPECT_EQ(gx::format_of("x/a.svg"), gx::image_format::svg);
  EXPECT_EQ(gx::format_of("a.pdf"), gx::image_format::pdf);
  EXPECT_THROW(gx::format_of("a.jpg"), gx::usage_error);
  // A bare "png" is a file name without an extension, not the name of a form.
  EXPECT_THROW(gx::format_of("png"), gx::usage_error);
}

namespace {

// Calls a command inside the test process as main would, with its name as the first argument. The
// arguments are taken by value because the pointers need writable strings that live until the
// command returns; the vector must not grow once they are taken.
int run_command(int (*cmd)(int, char **), std::vector<std::string> args) {
  std::vector<char *> argv;
  for (auto &a : args) argv.push_back(a.data());
  return cmd(int(argv.size()), argv.data());
}

// Starting at -1 takes the header off the count. An empty or unreadable file gives -1, so a check
// for more than 0 rows also fails when the table was not written. Empty lines do not count.
long table_rows(const fs::path &p) {
  std::ifstream f(p);
  long n = -1;  // the header
  for (std::string line; std::getline(f, line);) n += !line.empty();
  return n;
}

}  // namespace

TEST(GentraxPlot, ChainWithCleanRemovalTableAndCleanedFileMarkTheSamePoints) {
  const fs::path src = fs::path(__FILE__).parent_path().parent_path().parent_path();
  fs::path dir = temp("chain");
  fs::create_directories(dir);
  // The command works on copies in a folder of its own, so nothing is written into the source
  // tree.
  fs::copy_file(src / "tests/e2e/fixtures/gentrax_stats/cross.loc", dir / "cross.loc");
  fs::copy_file(src / "examples/cross.map", dir / "cross.map");
  ASSERT_EQ(run_command(gx::cmd_clean, {"clean", (dir / "cross.loc").string(), "--method", "errorlod", "--lod", "2",
                                         "-o", (dir / "clean.loc").string(), "--removed",
                                         (dir / "removed.tsv").string(), "-j", "1"}),
            0);
  long rows = table_rows(dir / "removed.tsv");
  ASSERT_GT(rows, 0);
  // The second cross is copied before either is marked, so both start from the same genotypes and
  // each gets its marks by one way only.
  gx::cross by_table = gx::read_loc((dir / "cross.loc").string()), by_file = by_table;
  EXPECT_EQ(long(gx::mark_removed(by_table, (dir / "removed.tsv").string())), rows);
  EXPECT_EQ(long(gx::mark_cleaned(by_file, gx::read_loc((dir / "clean.loc").string()), "clean.loc")), rows);
  // Equal counts could still hide marks at different points; this compares the places.
  EXPECT_EQ(by_table.geno, by_file.geno);
  gx::canvas cv(gx::image_format::png, 1000, 560);
  cell_finder f{gx::draw_geno(cv, by_table, 0, by_table.nloc(), "t", "s", true, 1), by_table.nloc(), by_table.nind};
  int black = 0;
  for (std::size_t l = 0; l < by_table.nloc(); ++l)
    for (std::size_t j = 0; j < by_table.nind; ++j)
      if (by_table.row(l)[j] == gx::code_removed) black += cv.pixel(f.x(l), f.y(j)) == gx::okabe_ito::black;
  // Each removed point must show black at the middle of its own cell, so a mark covered by a
  // neighbour would make the sum fall short.
  EXPECT_EQ(black, rows);
  fs::remove_all(dir);
}

TEST(GentraxPlot, ChainWithCleanScoreTableCountsWhatTheThresholdRemoves) {
  // a doubled-haploid group of 16 loci in two blocks, with three lone points against their neighbours
  std::string text = "name = t\npopt = DH\nnloc = 16\nnind = 10\n\n; linkage group  1 (1):\n";
  for (int l = 0; l < 16; ++l) {
    // Within a block the loci are alike, so a changed letter stands against the same individual's
    // letters on both sides. Between locus 7 and 8 six of the ten individuals change, which parts
    // the blocks.
    std::string g = l < 8 ? "aaaaabbbbb" : "aabbbbbaaa";
    if (l == 3) g[1] = 'b';
    if (l == 11) g[6] = 'b';
    if (l == 12) g[9] = 'b';
    text += "m" + std::to_string(l) + "\n  " + g + "\n";
  }
  fs::path dir = temp("chain_scores");
  fs::create_directories(dir);
  std::ofstream(dir / "dh.loc") << text;
  ASSERT_EQ(run_command(gx::cmd_clean, {"clean", (dir / "dh.loc").string(), "-t", "0.5", "-o",
                                         (dir / "clean.loc").string(), "--removed", (dir / "removed.tsv").string(),
                                         "--scores", (dir / "scores.tsv").string(), "-j", "1"}),
            0);
  gx::score_histogram h = gx::read_scores((dir / "scores.tsv").string());
  // 16 loci of 10 individuals with no missing point, so each has a score.
  EXPECT_EQ(h.total, 160);
  // Rules out that the next comparison holds merely because both sides are 0.
  EXPECT_GT(table_rows(dir / "removed.tsv"), 0);
  // The threshold 0.5 of the command stands for scores below -0.5, so the histogram must count as
  // many as the removal table has rows.
  EXPECT_EQ(h.below(-0.5), table_rows(dir / "removed.tsv"));
  fs::remove_all(dir);
}
