// gentrax plot rf|map: the heat map of the pairwise recombination fractions and two maps side by
// side, the forms of gentrax plot for maps.
#include "gentrax/cmd_plot_maps.h"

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

namespace {

// Both defaults in the help are read from o, so it must hold the form's own sizes when this is
// called. There is no --threads here because plot_map has no threaded step; plot_rf adds that
// option itself.
void add_size_options(CLI::App &app, picture_options &o) {
  add_output_option(app, o.out, "the picture: a name ending in .png, .svg or .pdf")->required();
  app.add_option("--width", o.width, "width in pixels or inches (12.5in, at 96 pixels each); default " + o.width);
  app.add_option("--height", o.height, "height in pixels or inches; default " + o.height);
  add_quiet_option(app, o.quiet);
}

// Rendering is complete before the output is opened, so a failure while drawing or encoding comes
// before any write.
void finish(canvas &cv, const std::string &out) {
  std::string bytes = cv.finish();
  output_file f(out);
  f.write(bytes);
  f.commit();
}

}  // namespace

// The fractions are not computed as a step of their own here: draw_rf gets the cross itself, with
// the LOD that ends the colour scale and the threads. A wrong output name or size is refused
// before the file is read.
int run_plot_rf(const rf_plot_options &o) {
  progress_scope shown;
  image_format form = format_of(o.picture.out);
  int w = parse_size(o.picture.width, "--width"), h = parse_size(o.picture.height, "--height");
  progress("reading " + input_name(o.input));
  cross c = read_loc(o.input, o.picture.threads);
  progress("drawing the fractions");
  canvas cv(form, w, h);
  draw_rf(cv, c, "recombination fractions of " + input_base_name(o.input),
          fmt("%zu loci x %zu individuals, %s", c.nloc(), c.nind, pop_text(c.type, c.generation).c_str()), o.lod_max,
          o.picture.threads);
  finish(cv, o.picture.out);
  return 0;
}

int run_plot_map(const map_plot_options &o) {
  image_format form = format_of(o.picture.out);
  int w = parse_size(o.picture.width, "--width"), h = parse_size(o.picture.height, "--height");
  // The left map is read first, so if both files are bad the error names the left one. No canvas
  // is made until both have been read.
  genetic_map a = read_map(o.left), b = read_map(o.right);
  canvas cv(form, w, h);
  draw_map_compare(cv, a, b, input_base_name(o.left), input_base_name(o.right),
                   "maps " + input_base_name(o.left) + " and " + input_base_name(o.right));
  finish(cv, o.picture.out);
  return 0;
}

int plot_rf(int argc, char **argv) {
  CLI::App app{"The pairwise recombination fractions as a heat map: the loci in file order, the fraction above the "
               "diagonal, the LOD for linkage below, red for close linkage, the linkage groups parted by lines; "
               "many loci binned",
               "gentrax plot rf"};
  describe_command(app, "gentrax plot rf cross.loc -o rf.png");
  rf_plot_options o;
  app.add_option("input", o.input, "locus genotype file (\"-\": standard input)")->required();
  add_size_options(app, o.picture);
  add_threads_option(app, o.picture.threads);
  // The value is the full end of the colour scale, so zero and negative numbers are refused at
  // parsing: they would leave the scale no range.
  app.add_option("--lod", o.lod_max, "the LOD shown as full red (default 12)")->check(CLI::PositiveNumber);
  if (!parse_command_line(app, argc, argv)) return 0;
  return run_plot_rf(o);
}

int plot_map(int argc, char **argv) {
  CLI::App app{"Two maps side by side, a pair of bars for each linkage group of the first and lines joining the "
               "same loci (before and after, or genetic against physical); each map scaled to its longest group",
               "gentrax plot map"};
  describe_command(app, "gentrax plot map ordered.map estimated.map -o compare.png");
  map_plot_options o;
  // Positional arguments are filled in the order they are declared, so the first name typed
  // becomes the left map. Both are required; a single map ends in a usage error.
  app.add_option("A.map", o.left, "the map on the left")->required();
  app.add_option("B.map", o.right, "the map on the right")->required();
  add_size_options(app, o.picture);
  if (!parse_command_line(app, argc, argv)) return 0;
  return run_plot_map(o);
}

}  // namespace gx
