// gentrax plot geno|qc|scores: the genotype matrix with the removed points, the quality panels
// and the score distribution, as PNG, SVG or PDF by the output's extension.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gentrax/cmd_plot.h"
#include "gentrax/cmd_plot_maps.h"
#include "gentrax/cli.h"
#include "gentrax/commands.h"
#include "gentrax/plot/draw.h"
#include "gentrax/base/error.h"
#include "gentrax/base/io.h"
#include "gentrax/base/text.h"
#include "gentrax/formats/locfile.h"
#include "gentrax/formats/mapfile.h"
#include "gentrax/plot/plot.h"
#include "gentrax/methods/stats.h"
#include "gentrax/methods/stats_tables.h"

namespace gx {

namespace {

// The help text takes the height's default from o as it stands at the call, so each form passes
// its options with their own default already set: 700 for geno, 900 for qc, 600 for scores. The
// width's default is spelled out in the text and has to match the "1200" of those structs. The
// options are bound to o by reference, so o must outlive the parsing.
void add_picture_options(CLI::App &app, picture_options &o) {
  add_output_option(app, o.out, "the picture: a name ending in .png, .svg or .pdf")->required();
  app.add_option("--width", o.width, "width in pixels (1200) or inches (12.5in, at 96 pixels each); default 1200");
  app.add_option("--height", o.height, "height in pixels or inches; default " + o.height);
  add_threads_option(app, o.threads);
  add_quiet_option(app, o.quiet);
}

// The picture is rendered to bytes in full before the output is opened, so an error in finish()
// comes before anything is done to the output. The commit comes last, once all the bytes are
// written.
void write_picture(canvas &cv, const std::string &out) {
  std::string bytes = cv.finish();
  output_file f(out);
  f.write(bytes);
  f.commit();
}

// The loci of one group (by name, number or "unmapped"), or all.
void choose_group(const cross &c, const std::string &g, std::size_t &first, std::size_t &count) {
  // The result is the run of loci from first up to, but not including, first + count. It starts as
  // the whole file, which an empty name leaves unchanged.
  first = 0;
  count = c.nloc();
  if (g.empty()) return;
  for (std::size_t k = 0; k < c.groups.size(); ++k) {
    const group &gr = c.groups[k];
    // A group without loci cannot be chosen, and the list of known names in the error below leaves
    // it out as well.
    if (gr.count == 0) continue;
    // The first group in file order that fits wins, whichever of the three tests it passes. A
    // number counts only for a mapped group with its heading flag set; an unmapped group is
    // reached by its label alone.
    if (group_label(c, int(k)) == g || (!gr.unmapped && std::to_string(gr.number) == g && gr.heading) ||
        (!gr.unmapped && gr.name == g)) {
      first = gr.first;
      count = gr.count;
      return;
    }
  }
  // Reached only when no group fitted: the message lists the labels that would have been accepted.
  std::string known;
  for (std::size_t k = 0; k < c.groups.size(); ++k)
    if (c.groups[k].count) known += (known.empty() ? "" : ", ") + group_label(c, int(k));
  throw usage_error("--group " + g + ": no such linkage group (the file has " + known + ")");
}

// The individuals that --individuals names: numbers from 1, ranges "a-b" of them and IDs.
std::vector<bool> pick_individuals(const cross &c, const std::string &list) {
  // One flag per individual rather than a list of rows, so the order of the items and any overlap
  // between them do not matter, and the rows stay in file order.
  std::vector<bool> keep_ind(c.nind, false);
  std::size_t picked = 0;
  // Takes digits only, so signs, blanks and an empty text are refused before strtoull sees them. A
  // number too large for strtoull comes back as the largest value and fails the test against
  // c.nind.
  auto number = [&](const std::string &t, std::size_t &n) {
    if (t.empty() || t.find_first_not_of("0123456789") != std::string::npos) return false;
    n = std::size_t(std::strtoull(t.c_str(), nullptr, 10));
    return n >= 1 && n <= c.nind;
  };
  for (const std::string &item : split(list, ',')) {
    bool found = false;
    // IDs are tried before numbers: if an individual has the ID "7", the item 7 means that one and
    // not the seventh row. The loop does not stop at the first match, so individuals sharing an ID
    // are all picked.
    for (std::size_t j = 0; j < c.nind; ++j)
      if (c.id(j) == item) keep_ind[j] = found = true;
    // The search for the dash starts at the second character, so a leading dash never parts a
    // range. For "1-10" the dash is at 1, a becomes 1 and b becomes 10, and the flags 0 to 9 are
    // set. "10-1" fails a <= b and ends in the error below, as does a range reaching past the last
    // individual.
    std::size_t a = 0, b = 0, dash = item.find('-', 1);
    if (!found && number(item, a)) {
      keep_ind[a - 1] = found = true;
    } else if (!found && dash != std::string::npos && number(item.substr(0, dash), a) &&
               number(item.substr(dash + 1), b) && a <= b) {
      for (std::size_t j = a; j <= b; ++j) keep_ind[j - 1] = true;
      found = true;
    }
    if (!found)
      throw usage_error("--individuals: \"" + item + "\" is no ID, number (1 to " + std::to_string(c.nind) +
                        ") or range of numbers of the file");
  }
  // Counts individuals, not items: "1-5,3" gives 5. An item that fits nothing has already thrown,
  // so zero here means that the list held no items.
  for (bool k : keep_ind) picked += k;
  if (picked == 0) throw usage_error("--individuals picks no individual");
  return keep_ind;
}

// The unit of the positions: Mb where an import says so (a VCF's map), else cM.
std::string positions_unit(const cross &c) {
  // The unit is known only from this wording in the file's top lines. report_page looks for the
  // same words, so a change of the wording has to be made in both places.
  for (const std::string &t : c.top)
    if (t.find("positions in Mb") != std::string::npos) return "Mb";
  return "cM";
}

int plot_geno(int argc, char **argv) {
  CLI::App app{"The genotypes as a picture: loci across in file order by linkage group, individuals down, one "
               "colour per genotype class, missing in grey and the points that cleaning removed in black",
               "gentrax plot geno"};
  describe_command(app, "gentrax plot geno cross.loc --removed removed.tsv -o cross.png");
  geno_plot_options o;
  app.add_option("input", o.input, "locus genotype file (\"-\": standard input)")->required();
  auto *oc = app.add_option("--cleaned", o.cleaned, "the cleaned locus file: points it no longer holds are shown removed");
  auto *orm = app.add_option("--removed", o.removed, "removal table of gentrax clean --removed: its points are shown removed");
  // The two sources of removed points cannot be combined on the command line. run_plot_geno, when
  // called directly with both, takes the cleaned file and does not read the table.
  oc->excludes(orm);
  app.add_option("--group", o.group, "only this linkage group (its name, its number, or \"unmapped\")");
  app.add_flag("--positions", o.positions,
               "the loci at their map positions (cM, or Mb after a VCF import), with every crossover marked");
  add_map_option(app, o.map);
  app.add_option("--individuals", o.individuals,
                 "only these individuals, in file order: numbers from 1, ranges and IDs, e.g. 1-10,25,P7");
  add_picture_options(app, o.picture);
  if (!parse_command_line(app, argc, argv)) return 0;
  return run_plot_geno(o);
}

int plot_qc(int argc, char **argv) {
  CLI::App app{"The quality of a locus file as a picture: per locus the missing share and the segregation "
               "distortion, per individual the missing share and the crossovers, outliers named",
               "gentrax plot qc"};
  describe_command(app, "gentrax plot qc cross.loc -o qc.png");
  qc_plot_options o;
  app.add_option("input", o.input, "locus genotype file (\"-\": standard input)")->required();
  add_picture_options(app, o.picture);
  if (!parse_command_line(app, argc, argv)) return 0;
  return run_plot_qc(o);
}

int plot_scores(int argc, char **argv) {
  CLI::App app{"The distribution of the neighbourhood scores (score table of gentrax clean --scores, or "
               "smooth's Results.txt) with the threshold and the points it removes",
               "gentrax plot scores"};
  describe_command(app, "gentrax plot scores scores.tsv -t 0.7 -o scores.png");
  scores_plot_options o;
  app.add_option("input", o.input, "score table (TSV with a header row \"group locus ...\") or Results.txt")->required();
  // The range check applies to a value that is typed; without the option the threshold stays NaN,
  // which means that none is drawn. With 0.7, the points scored below -0.7 are the removed ones.
  app.add_option("-t,--threshold", o.threshold, "the threshold of cleaning: points scored below minus it are removed")
      ->check(CLI::Range(0.0, 1.0));
  app.add_option("--loc", o.loc, "the locus file that was scored (or the .LOC smooth read): its missing points, "
                                 "written as 0.00, are left out");
  add_picture_options(app, o.picture);
  if (!parse_command_line(app, argc, argv)) return 0;
  return run_plot_scores(o);
}

}  // namespace

int run_plot_geno(const geno_plot_options &o) {
  const picture_options &P = o.picture;
  const std::string &in = o.input, &cleaned = o.cleaned, &removed = o.removed, &grp = o.group;
  // The output's format and the size are settled before anything is read, so a wrong extension or
  // size is reported at once and not after a long read. The other pictures keep the same order.
  image_format form = format_of(P.out);
  int w = parse_size(P.width, "--width"), h = parse_size(P.height, "--height");
  progress_scope shown;
  progress("reading " + input_name(in));
  cross c = read_loc(in, P.threads);
  std::size_t marked = 0;
  if (!cleaned.empty()) {
    cross k = read_loc(cleaned);
    marked = mark_cleaned(c, k, cleaned);
  } else if (!removed.empty()) {
    marked = mark_removed(c, removed);
  }
  // Rows are dropped only after the marking, so the removed points are matched while c still holds
  // every individual of the file. The numbers in the list are resolved against that full set too.
  // The choice of the group follows, on the cross as it then stands.
  if (!o.individuals.empty()) keep(c, {}, pick_individuals(c, o.individuals));
  std::size_t first = 0, count = 0;
  choose_group(c, grp, first, count);
  std::size_t shown_removed = marked;
  if (!grp.empty()) {
    shown_removed = 0;
    for (std::size_t l = first; l < first + count; ++l)
      for (std::size_t j = 0; j < c.nind; ++j) shown_removed += c.row(l)[j] == code_removed;
  }
  std::string title = "genotypes of " + input_base_name(in);
  if (!grp.empty()) title += ", linkage group " + grp;
  std::string sub = fmt("%zu loci x %zu individuals, %s", count, c.nind, pop_text(c.type, c.generation).c_str());
  // Depends on a file being given, not on points being found: a cleaning that removed nothing
  // still shows "0 points removed" in the subtitle.
  bool with_removed = !cleaned.empty() || !removed.empty();
  if (with_removed)
    sub += fmt("; %zu point%s removed by cleaning (%s)", shown_removed, shown_removed == 1 ? "" : "s",
               base_name(cleaned.empty() ? removed : cleaned).c_str());
  progress("drawing " + output_name(P.out));
  if (!o.individuals.empty()) sub += fmt("; individuals %s", o.individuals.c_str());
  canvas cv(form, w, h);
  if (o.positions) {
    // Positions are loaded only for this form of the picture, and before the unit is asked for and
    // the drawing starts. The plain matrix needs only the order of the loci.
    load_positions(c, in, o.map);
    draw_geno_positions(cv, c, first, count, title, sub, with_removed, positions_unit(c), P.threads);
  } else {
    draw_geno(cv, c, first, count, title, sub, with_removed, P.threads);
  }
  write_picture(cv, P.out);
  return 0;
}

int run_plot_qc(const qc_plot_options &o) {
  const picture_options &P = o.picture;
  const std::string &in = o.input;
  image_format form = format_of(P.out);
  int w = parse_size(P.width, "--width"), h = parse_size(P.height, "--height");
  progress_scope shown;
  progress("reading " + input_name(in));
  cross c = read_loc(in, P.threads);
  progress("counting");
  // Both counts are made from the same cross before the canvas exists; draw_qc gets them finished,
  // one vector for the loci panels and one for the individuals.
  std::vector<locus_stats> ls = count_loci(c, P.threads);
  std::vector<individual_stats> is = count_individuals(c, P.threads);
  progress("drawing " + output_name(P.out));
  canvas cv(form, w, h);
  draw_qc(cv, c, ls, is,
          fmt("quality of %s: %zu loci x %zu individuals, %s", input_base_name(in).c_str(), c.nloc(), c.nind,
              pop_text(c.type, c.generation).c_str()));
  write_picture(cv, P.out);
  return 0;
}

int run_plot_scores(const scores_plot_options &o) {
  const picture_options &P = o.picture;
  const std::string &in = o.input;
  image_format form = format_of(P.out);
  int w = parse_size(P.width, "--width"), h = parse_size(P.height, "--height");
  // Declared outside the condition because read_scores gets its address and it has to live through
  // that call. Without --loc a null pointer is passed instead of the empty cross, so no missing
  // points are left out.
  cross scored;
  if (!o.loc.empty()) scored = read_loc(o.loc, P.threads);
  score_histogram hist = read_scores(in, o.loc.empty() ? nullptr : &scored, input_name(o.loc));
  canvas cv(form, w, h);
  // Only the histogram reaches the drawing, not the single scores. The threshold is passed on as
  // it is, NaN included.
  draw_scores(cv, hist, o.threshold, "neighbourhood scores of " + input_base_name(in));
  write_picture(cv, P.out);
  return 0;
}

int cmd_plot(int argc, char **argv) {
  // Each row ties a form's name to its function, its usage line and its help text, so a new form
  // needs a row here. The functions of rf and map come from cmd_plot_maps.h; they have the same
  // signature as the three above.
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
