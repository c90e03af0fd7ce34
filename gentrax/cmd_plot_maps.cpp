// gentrax plot rf|map: the heat map of the pairwise recombination fractions and two maps side by
// side, the forms of gentrax plot for maps.
#include <string>

#include "gentrax/base/error.h"
#include "gentrax/base/io.h"
#include "gentrax/cli.h"
#include "gentrax/formats/locfile.h"
#include "gentrax/formats/mapfile.h"
#include "gentrax/methods/stats_tables.h"
#include "gentrax/plot/draw.h"
#include "gentrax/plot/mapplot.h"
#include "gentrax/plot/rfplot.h"

namespace gx {

int plot_rf(int argc, char **argv);
int plot_map(int argc, char **argv);

namespace {

struct size_options {
  std::string out, width, height;
};

void add_size_options(CLI::App &app, size_options &o, const char *w, const char *h) {
  o.width = w;
  o.height = h;
  app.add_option("-o,--output", o.out, "the picture: a name ending in .png, .svg or .pdf")->required();
  app.add_option("--width", o.width, std::string("width in pixels or inches (12.5in, at 96 pixels each); default ") + w);
  app.add_option("--height", o.height, std::string("height in pixels or inches; default ") + h);
}

void finish(canvas &cv, const std::string &out) {
  std::string bytes = cv.finish();
  output_file f(out);
  f.write(bytes);
  f.commit();
}

}  // namespace

int plot_rf(int argc, char **argv) {
  CLI::App app{"The pairwise recombination fractions as a heat map: the loci in file order, the fraction above the "
               "diagonal, the LOD for linkage below, red for close linkage, the linkage groups parted by lines; "
               "many loci binned",
               "gentrax plot rf"};
  describe_command(app, "gentrax plot rf cross.loc -o rf.png");
  std::string in;
  size_options o;
  double lod_max = 12;
  unsigned threads = 1;
  app.add_option("input", in, "locus genotype file (\"-\": standard input)")->required();
  add_size_options(app, o, "1000", "860");
  app.add_option("--lod", lod_max, "the LOD shown as full red (default 12)")->check(CLI::PositiveNumber);
  add_threads_option(app, threads);
  if (!parse_command_line(app, argc, argv)) return 0;
  image_format form = format_of(o.out);
  int w = parse_size(o.width, "--width"), h = parse_size(o.height, "--height");
  cross c = read_loc(in, threads);
  canvas cv(form, w, h);
  draw_rf(cv, c, "recombination fractions of " + base_name(in),
          fmt("%zu loci x %zu individuals, %s", c.nloc(), c.nind, pop_text(c.type, c.generation).c_str()), lod_max,
          threads);
  finish(cv, o.out);
  return 0;
}

int plot_map(int argc, char **argv) {
  CLI::App app{"Two maps side by side, a pair of bars for each linkage group of the first and lines joining the "
               "same loci (before and after, or genetic against physical); each map scaled to its longest group",
               "gentrax plot map"};
  describe_command(app, "gentrax plot map ordered.map estimated.map -o compare.png");
  std::string a, b;
  size_options o;
  app.add_option("A.map", a, "the map on the left")->required();
  app.add_option("B.map", b, "the map on the right")->required();
  add_size_options(app, o, "1200", "700");
  if (!parse_command_line(app, argc, argv)) return 0;
  image_format form = format_of(o.out);
  int w = parse_size(o.width, "--width"), h = parse_size(o.height, "--height");
  genetic_map ma = read_map(a), mb = read_map(b);
  canvas cv(form, w, h);
  draw_map_compare(cv, ma, mb, base_name(a), base_name(b), "maps " + base_name(a) + " and " + base_name(b));
  finish(cv, o.out);
  return 0;
}

}  // namespace gx
