// gentrax report: one self-contained HTML page of a locus file (and of its cleaned version):
// the summary and tables of stats, the genotype pictures before and after cleaning, the quality
// panels and what the error model finds, the pictures inline as SVG, the tables sortable.
#include "gentrax/cmd_report.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "gentrax/cli.h"
#include "gentrax/cmd_clean.h"
#include "gentrax/cmd_stats.h"
#include "gentrax/commands.h"
#include "gentrax/base/error.h"
#include "gentrax/base/io.h"
#include "gentrax/formats/htmlpage.h"
#include "gentrax/formats/locfile.h"
#include "gentrax/formats/mapfile.h"
#include "gentrax/methods/clean.h"
#include "gentrax/methods/stats_tables.h"
#include "gentrax/plot/plot.h"
#include "gentrax/version.h"

namespace gx {

namespace {

// Shared by all pictures of the page, so they line up; only the height differs, 700 for genotypes
// and 900 for the quality panels.
constexpr int picture_width = 1200;

// The draw function is called once, before this returns, so the callers' lambdas can hold their
// local variables by reference.
std::string svg_of(int height, const std::function<void(canvas &)> &draw) {
  canvas cv(image_format::svg, picture_width, height);
  draw(cv);
  return cv.finish();
}

// The caption is plain text and is escaped here, while the SVG goes in as markup. All pictures end
// up in one HTML document, where ids must be unique, so each call passes a prefix of its own: g1-,
// g2-, g3- or q-.
std::string figure(const std::string &svg, const std::string &prefix, const std::string &caption) {
  return "<figure>\n" + html::inline_svg(svg, prefix) + "<figcaption>" + html::escape(caption) +
         "</figcaption>\n</figure>\n";
}

// Only the title is escaped. The content must already be HTML, as pre, note, figure and the table
// functions return it. The id has to be the one that the page's navigation links to.
std::string section(const std::string &id, const std::string &title, const std::string &content) {
  return "<section id=\"" + id + "\">\n<h2>" + html::escape(title) + "</h2>\n" + content + "</section>\n";
}

std::string pre(const std::string &text) { return "<pre>" + html::escape(text) + "</pre>\n"; }
std::string note(const std::string &text) { return "<p class=\"note\">" + html::escape(text) + "</p>\n"; }

// What the error model makes of the file: the neighbourhood score where the population type
// allows it, else the error LOD along the map where the file has positions; the removals at the
// default limit and at each limit of the summary.
std::string error_model(const cross &c, const std::string &name, const std::string &map_used, unsigned threads) {
  // A problem with the map order ends this part with a note instead of an exception, so the rest
  // of the page is still made. The same holds for the groups that the error LOD cannot judge.
  std::string disorder = map_order_problem(c, name, map_used);
  if (!disorder.empty()) return note("No error model: " + disorder + ".");
  clean_options o;
  o.threads = threads;
  value_coding v = coding_of(c, name);
  std::string how;
  // An empty why_not means that the genotypes can be coded for the neighbourhood score, which is
  // then preferred. The text prints the limit held in o, the same object that judge_cross gets, so
  // the page cannot name another limit than the one used.
  if (v.why_not.empty()) {
    o.method = clean_method::smooth;
    how = "The neighbourhood score (gentrax clean -t " + fmt("%g", o.threshold) +
          "): points scoring below minus the threshold are removed.";
  } else {
    o.method = clean_method::errorlod;
    unsigned groups = 0;
    // Every group that is judged must suit the error LOD; the first that does not ends the part
    // with its reason, and no partial result is shown. The groups that pass are counted for the
    // sharing of threads below.
    for (const group &g : c.groups) {
      if (!smoothed(g)) continue;
      std::string why = errorlod_unsupported(c, g, o.lod);
      if (!why.empty())
        return note("No error model: " + v.why_not + "; and the error LOD cannot judge linkage group " +
                    group_label(g) + ": " + why + ".");
      ++groups;
    }
    // Shares the threads among the groups: 8 threads for 3 groups give 2 each, and 2 threads for 5
    // groups give 0, raised to 1. The inner max keeps the division valid when no group was
    // counted.
    o.lod.threads = std::max(1u, threads / std::max(1u, groups));
    how = "The error LOD along the map (gentrax clean --method errorlod --lod " + fmt("%g", o.lod.lod) +
          "): points whose error LOD exceeds the limit are removed.";
  }
  // The texts that judge_cross reports while working are dropped. Its result feeds only the
  // summary; c is const here, so the rest of the page shows the genotypes as read.
  clean_result r = judge_cross(c, v, o, [](const std::string &) {});
  return note(how) + pre(clean_summary(c, r, o, name));
}

}  // namespace

std::string report_page(const cross &c, const std::string &name, const cross *cleaned, const std::string &cleaned_name,
                        const std::string &map_used, unsigned threads) {
  // Counted once and used for the summary, the quality panels and the three tables, so their
  // numbers agree.
  stats_counts s = count_stats(c, false, 0.95, threads);
  const std::string what = fmt("%zu loci x %zu individuals, %s", c.nloc(), c.nind, pop_text(c.type, c.generation).c_str());
  const int geno_height = 700, qc_height = 900;
  // GENTRAX_VERSION is joined to the texts around it by the preprocessor and compiler, so it must
  // be a string literal. The names in the line come from the user and are escaped.
  std::string body = "<h1>" + html::escape("Report of " + name) + "</h1>\n<p>" + html::escape(what) +
                     (cleaned ? html::escape("; cleaned: " + cleaned_name) : "") +
                     ". Made by gentrax " GENTRAX_VERSION ".</p>\n"
                     "<nav><a href=\"#summary\">Summary</a><a href=\"#genotypes\">Genotypes</a>"
                     "<a href=\"#quality\">Quality</a><a href=\"#errors\">Error model</a><a href=\"#loci\">Loci</a>"
                     "<a href=\"#individuals\">Individuals</a><a href=\"#duplicates\">Identical loci</a></nav>\n";
  body += section("summary", "Summary", pre(stats_summary(c, name, s, {})));

  progress("drawing the genotypes");
  std::string geno = figure(svg_of(geno_height, [&](canvas &cv) {
                              draw_geno(cv, c, 0, c.nloc(), "genotypes of " + base_name(name), what, false, threads);
                            }),
                            "g1-", "The genotypes of " + name + ", loci across, individuals down.");
  if (cleaned) {
    // mark_cleaned writes its marks into the cross it is given, so it works on a copy: the later
    // pictures, the error model and the tables need the genotypes as they were read.
    cross marked = c;
    std::size_t n = mark_cleaned(marked, *cleaned, cleaned_name);
    std::string sub = what + fmt("; %zu point%s removed by cleaning (%s)", n, n == 1 ? "" : "s", base_name(cleaned_name).c_str());
    geno += figure(svg_of(geno_height, [&](canvas &cv) {
                     draw_geno(cv, marked, 0, marked.nloc(), "after cleaning: " + base_name(cleaned_name), sub, true,
                               threads);
                   }),
                   "g2-", fmt("After cleaning: the %zu points typed in %s and missing or changed in %s in black.", n,
                              name.c_str(), cleaned_name.c_str()));
  } else {
    geno += note("Give the cleaned file with --clean CLEANED.loc for the picture after cleaning.");
  }
  bool positions = false;
  // One locus with a position in a mapped group is enough for the picture along the map. A NaN
  // position means none, and loci of an unmapped group do not count.
  for (const locus &l : c.loci) positions = positions || (!std::isnan(l.position) && !c.groups[std::size_t(l.group)].unmapped);
  if (positions) {
    // The same test as positions_unit in cmd_plot.cpp; both must look for the same words.
    const std::string unit = std::any_of(c.top.begin(), c.top.end(), [](const std::string &t) {
                               return t.find("positions in Mb") != std::string::npos;
                             }) ? "Mb" : "cM";
    geno += figure(svg_of(geno_height, [&](canvas &cv) {
                     draw_geno_positions(cv, c, 0, c.nloc(), "along the map: " + base_name(name),
                                         what + "; map " + base_name(map_used), false, unit, threads);
                   }),
                   "g3-", "The genotypes of " + name + " along the map of " + map_used +
                              ", every crossover marked by a dark line.");
  }
  body += section("genotypes", "Genotypes", geno);
  progress("drawing the quality panels");
  body += section("quality", "Quality",
                  figure(svg_of(qc_height, [&](canvas &cv) { draw_qc(cv, c, s.loci, s.individuals, "quality of " + base_name(name)); }),
                         "q-", "Per locus the missing share and the distortion test, per individual the missing "
                               "share and the crossovers."));
  progress("judging the points");
  // Judges the uncleaned cross even when a cleaned file was given, so the removals listed are
  // those the model would make on the input.
  body += section("errors", "Error model", error_model(c, name, map_used, threads));
  body += section("loci", "Loci", note("The columns of gentrax stats's .loci.tsv; a click on a heading sorts.") +
                                      html::table_from_tsv(locus_table(c, s.loci), "loci-table"));
  body += section("individuals", "Individuals",
                  note("The columns of gentrax stats's .individuals.tsv.") +
                      html::table_from_tsv(individual_table(c, s.individuals), "individuals-table"));
  // Without identical loci a sentence stands in place of a table that would have no rows.
  body += section("duplicates", "Identical loci",
                  s.identical.empty() ? note("No two loci have identical genotypes.")
                                      : html::table_from_tsv(duplicate_table(c, s.identical), "duplicates-table"));
  return html::page("gentrax report: " + name, body);
}

int run_report(const report_options &o) {
  progress_scope shown;
  const std::string name = input_name(o.input);
  progress("reading " + name);
  cross c = read_loc(o.input, o.threads);
  // Must come before report_page, which decides from the positions in c whether to draw the
  // picture along the map. The returned name of the map is used in that picture's caption and in
  // the check of the order.
  std::string map_used = load_positions(c, o.input, o.map);
  // Lives outside the condition because report_page gets its address. A null pointer tells it that
  // there is no cleaned file, and it then leaves the cleaned name unused.
  cross cleaned;
  if (!o.cleaned.empty()) {
    progress("reading " + input_name(o.cleaned));
    cleaned = read_loc(o.cleaned, o.threads);
  }
  std::string page = report_page(c, name, o.cleaned.empty() ? nullptr : &cleaned, input_name(o.cleaned),
                                 map_used, o.threads);
  progress("writing " + output_name(o.output));
  // The output is opened only when the whole page is in memory, so an error in reading, drawing or
  // judging comes before any write to it.
  output_file f(o.output);
  f.write(page);
  f.commit();
  // The last argument is true when the page itself went to standard output. The temporary string
  // behind c_str() lives until the end of this whole statement, so the pointer is still valid
  // inside fmt.
  write_summary(fmt("%s: the report of %s (%zu loci, %zu individuals)%s; open it in a browser\n",
                    output_name(o.output).c_str(), name.c_str(), c.nloc(), c.nind,
                    o.cleaned.empty() ? "" : (" and " + input_name(o.cleaned)).c_str()),
                o.quiet, o.output == "-");
  return 0;
}

int cmd_report(int argc, char **argv) {
  CLI::App app{"One self-contained HTML page of a locus file: the summary and tables of stats (sortable), the "
               "genotypes before and after cleaning, the quality panels and what the error model finds",
               "gentrax report"};
  describe_command(app, "gentrax report barley.loc --clean barley.clean.loc -o barley.html");
  report_options o;
  app.add_option("IN.loc", o.input, "locus genotype file (- for standard input)")->required();
  app.add_option("--clean", o.cleaned, "the cleaned locus file: the genotypes after cleaning, removed points marked");
  add_output_option(app, o.output, "the page written, an .html file (\"-\": standard output)")->required();
  add_map_option(app, o.map);
  add_threads_option(app, o.threads);
  add_quiet_option(app, o.quiet);
  if (!parse_command_line(app, argc, argv)) return 0;
  // Standard input can be read only once, so two dashes are refused before any reading. run_report
  // does not repeat this check; a direct caller has to keep to it.
  if (o.cleaned == "-" && o.input == "-")
    throw usage_error("standard input can be only one of IN.loc and --clean");
  return run_report(o);
}

}  // namespace gx
