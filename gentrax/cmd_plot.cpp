// gentrax plot geno|qc|scores: the genotype matrix with the removed points, the quality panels
// and the score distribution, as PNG, SVG or PDF by the output's extension.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gentrax/cli.h"
#include "gentrax/commands.h"
#include "gentrax/plot/draw.h"
#include "gentrax/base/error.h"
#include "gentrax/base/io.h"
#include "gentrax/formats/locfile.h"
#include "gentrax/plot/plot.h"
#include "gentrax/methods/stats.h"
#include "gentrax/methods/stats_tables.h"

namespace gx {

int plot_rf(int argc, char **argv);   // cmd_plot_maps.cpp
int plot_map(int argc, char **argv);

namespace {

struct picture_options {
  std::string out, width = "1200", height;
};

void add_picture_options(CLI::App &app, picture_options &o, const char *default_height) {
  o.height = default_height;
  app.add_option("-o,--output", o.out, "the picture: a name ending in .png, .svg or .pdf")->required();
  app.add_option("--width", o.width, "width in pixels (1200) or inches (12.5in, at 96 pixels each); default 1200");
  app.add_option("--height", o.height, std::string("height in pixels or inches; default ") + default_height);
}

void write_picture(canvas &cv, const std::string &out) {
  std::string bytes = cv.finish();
  output_file f(out);
  f.write(bytes);
  f.commit();
}

// The loci of one group (by name, number or "unmapped"), or all.
void choose_group(const cross &c, const std::string &g, std::size_t &first, std::size_t &count) {
  first = 0;
  count = c.nloc();
  if (g.empty()) return;
  for (std::size_t k = 0; k < c.groups.size(); ++k) {
    const group &gr = c.groups[k];
    if (gr.count == 0) continue;
    if (group_label(c, int(k)) == g || (!gr.unmapped && std::to_string(gr.number) == g && gr.heading) ||
        (!gr.unmapped && gr.name == g)) {
      first = gr.first;
      count = gr.count;
      return;
    }
  }
  std::string known;
  for (std::size_t k = 0; k < c.groups.size(); ++k)
    if (c.groups[k].count) known += (known.empty() ? "" : ", ") + group_label(c, int(k));
  throw usage_error("--group " + g + ": no such linkage group (the file has " + known + ")");
}

int plot_geno(int argc, char **argv) {
  CLI::App app{"The genotypes as a picture: loci across in file order by linkage group, individuals down, one "
               "colour per genotype class, missing in grey and the points that cleaning removed in black",
               "gentrax plot geno"};
  describe_command(app, "gentrax plot geno cross.loc --removed removed.tsv -o cross.png");
  std::string in, cleaned, removed, grp;
  picture_options o;
  unsigned threads = 1;
  app.add_option("input", in, "locus genotype file (\"-\": standard input)")->required();
  auto *oc = app.add_option("--cleaned", cleaned, "the cleaned locus file: points it no longer holds are shown removed");
  auto *orm = app.add_option("--removed", removed, "removal table of gentrax clean --removed: its points are shown removed");
  oc->excludes(orm);
  app.add_option("--group", grp, "only this linkage group (its name, its number, or \"unmapped\")");
  add_picture_options(app, o, "700");
  add_threads_option(app, threads);
  if (!parse_command_line(app, argc, argv)) return 0;
  image_format form = format_of(o.out);
  int w = parse_size(o.width, "--width"), h = parse_size(o.height, "--height");

  cross c = read_loc(in);
  std::size_t marked = 0;
  if (!cleaned.empty()) {
    cross k = read_loc(cleaned);
    marked = mark_cleaned(c, k, cleaned);
  } else if (!removed.empty()) {
    marked = mark_removed(c, removed);
  }
  std::size_t first = 0, count = 0;
  choose_group(c, grp, first, count);
  std::size_t shown_removed = marked;
  if (!grp.empty()) {
    shown_removed = 0;
    for (std::size_t l = first; l < first + count; ++l)
      for (std::size_t j = 0; j < c.nind; ++j) shown_removed += c.row(l)[j] == code_removed;
  }
  std::string title = "genotypes of " + base_name(in);
  if (!grp.empty()) title += ", linkage group " + grp;
  std::string sub = fmt("%zu loci x %zu individuals, %s", count, c.nind, pop_text(c.type, c.generation).c_str());
  bool with_removed = !cleaned.empty() || !removed.empty();
  if (with_removed)
    sub += fmt("; %zu point%s removed by cleaning (%s)", shown_removed, shown_removed == 1 ? "" : "s",
               base_name(cleaned.empty() ? removed : cleaned).c_str());
  canvas cv(form, w, h);
  draw_geno(cv, c, first, count, title, sub, with_removed, threads);
  write_picture(cv, o.out);
  return 0;
}

int plot_qc(int argc, char **argv) {
  CLI::App app{"The quality of a locus file as a picture: per locus the missing share and the segregation "
               "distortion, per individual the missing share and the crossovers, outliers named",
               "gentrax plot qc"};
  describe_command(app, "gentrax plot qc cross.loc -o qc.png");
  std::string in;
  picture_options o;
  unsigned threads = 1;
  app.add_option("input", in, "locus genotype file (\"-\": standard input)")->required();
  add_picture_options(app, o, "900");
  add_threads_option(app, threads);
  if (!parse_command_line(app, argc, argv)) return 0;
  image_format form = format_of(o.out);
  int w = parse_size(o.width, "--width"), h = parse_size(o.height, "--height");
  cross c = read_loc(in);
  std::vector<locus_stats> ls = count_loci(c, threads);
  std::vector<individual_stats> is = count_individuals(c, threads);
  canvas cv(form, w, h);
  draw_qc(cv, c, ls, is,
          fmt("quality of %s: %zu loci x %zu individuals, %s", base_name(in).c_str(), c.nloc(), c.nind,
              pop_text(c.type, c.generation).c_str()));
  write_picture(cv, o.out);
  return 0;
}

int plot_scores(int argc, char **argv) {
  CLI::App app{"The distribution of the neighbourhood scores (score table of gentrax clean --scores, or "
               "smooth's Results.txt) with the threshold and the points it removes",
               "gentrax plot scores"};
  describe_command(app, "gentrax plot scores scores.tsv -t 0.7 -o scores.png");
  std::string in;
  double t = NAN;
  picture_options o;
  app.add_option("input", in, "score table (TSV with a header row \"group locus ...\") or Results.txt")->required();
  app.add_option("-t,--threshold", t, "the threshold of cleaning: points scored below minus it are removed")
      ->check(CLI::Range(0.0, 1.0));
  add_picture_options(app, o, "600");
  if (!parse_command_line(app, argc, argv)) return 0;
  image_format form = format_of(o.out);
  int w = parse_size(o.width, "--width"), h = parse_size(o.height, "--height");
  score_histogram hist = read_scores(in);
  canvas cv(form, w, h);
  draw_scores(cv, hist, t, "neighbourhood scores of " + base_name(in));
  write_picture(cv, o.out);
  return 0;
}

}  // namespace

int cmd_plot(int argc, char **argv) {
  return run_form("plot", "Pictures of the genotypes, the quality and the scores (PNG, SVG or PDF by the output's name)",
                  "picture",
                  {{"geno", plot_geno, "[OPTIONS] IN.loc -o OUT.png|OUT.svg|OUT.pdf",
                    "the genotype matrix, with the points that cleaning removed"},
                   {"qc", plot_qc, "[OPTIONS] IN.loc -o OUT.png|OUT.svg|OUT.pdf",
                    "missing shares, segregation distortion and crossovers"},
                   {"scores", plot_scores, "[OPTIONS] SCORES.tsv|Results.txt -o OUT.png|OUT.svg|OUT.pdf",
                    "the distribution of the neighbourhood scores and the threshold"},
                   {"rf", plot_rf, "[OPTIONS] IN.loc -o OUT.png|OUT.svg|OUT.pdf",
                    "the pairwise recombination fractions and LODs as a heat map"},
                   {"map", plot_map, "[OPTIONS] A.map B.map -o OUT.png|OUT.svg|OUT.pdf",
                    "two maps side by side, the same loci joined"}},
                  argc, argv);
}

}  // namespace gx
