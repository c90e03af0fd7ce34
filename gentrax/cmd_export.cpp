// gentrax export: a locus genotype file to R/qtl's csv or csvr (with IDs, chromosomes, positions
// and the phenotypes of an import) or back to VCF (with the chromosomes, positions and alleles
// of the import's name table).
#include <algorithm>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>

#include "gentrax/cli.h"
#include "gentrax/commands.h"
#include "gentrax/base/error.h"
#include "gentrax/base/io.h"
#include "gentrax/formats/locfile.h"
#include "gentrax/formats/mapfile.h"
#include "gentrax/formats/nametable.h"
#include "gentrax/formats/rqtlfile.h"
#include "gentrax/base/text.h"
#include "gentrax/formats/vcfio.h"
#include "gentrax/formats/xchrom.h"

namespace gx {

namespace {

// Our population types as R/qtl holds them: the cross type, the genotype codes read.cross is
// told, and the code written for each of our one-letter codes a h b c d - ("-" where R/qtl's
// cross type cannot hold the genotype).
struct rqtl_type_rec {
  pop type;
  const char *cross;      // read.cross's crosstype; null: R/qtl has none
  const char *genotypes;  // read.cross's genotypes argument
  // Indexed directly by the numeric genotype code, so the entries must stay in the order of those
  // codes. Codes above g_missing1 have no entry; export_rqtl writes them as "-" without looking
  // here.
  const char *codes[6];   // for a, h, b, c, d, -
};

// The genotypes argument works by position, and R/qtl's order has D before C, while the codes
// follow our letters c and d. The rows with null fields are for types that export_rqtl refuses
// before it uses their codes.
inline constexpr rqtl_type_rec rqtl_types[] = {
    {pop::F2, "f2", "c(\"A\",\"H\",\"B\",\"D\",\"C\")", {"A", "H", "B", "C", "D", "-"}},
    {pop::BC1, "bc", "c(\"A\",\"H\")", {"A", "H", "-", "-", "-", "-"}},
    {pop::RI, "riself", "c(\"A\",\"B\")", {"A", "-", "B", "-", "-", "-"}},
    {pop::DH, "dh", "c(\"A\",\"B\")", {"A", "-", "B", "-", "-", "-"}},
    {pop::DH1, "dh", "c(\"A\",\"B\")", {"A", "-", "B", "-", "-", "-"}},
    {pop::DH2, "dh", "c(\"A\",\"B\")", {"A", "-", "B", "-", "-", "-"}},
    {pop::HAP, "haploid", "c(\"A\",\"B\")", {"A", "-", "B", "-", "-", "-"}},
    {pop::HAP1, "haploid", "c(\"A\",\"B\")", {"A", "-", "B", "-", "-", "-"}},
    {pop::IM, nullptr, nullptr, {}},
    {pop::CP, nullptr, nullptr, {}},
};

// A type without a row gets the F2 row and no error, so a new population type needs a row of its
// own, with a null cross if R/qtl has no match.
const rqtl_type_rec &rqtl_type(pop p) {
  for (const auto &r : rqtl_types)
    if (r.type == p) return r;
  return rqtl_types[0];
}

// Cuts at the last dot only when it belongs to the file name: runs/cross.loc gives runs/cross,
// while run.2/cross comes back whole because its dot stands before the slash.
std::string strip_extension(const std::string &path) {
  std::size_t slash = path.find_last_of('/'), dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == 0) return path;
  return path.substr(0, dot);
}

// A backcross to the B parent, as gxdma decides it: the first "a" or "b" of the file is a "b".
// The X chromosome is left aside: R/qtl codes it a/h whichever the recurrent parent.
bool backcross_to_b(const cross &c) {
  // The first a or b in file order decides for the whole file; heterozygous and missing calls
  // before it are passed over. Without any such call the answer is false, and the usual backcross
  // codes stay in use.
  for (std::size_t l = 0; l < c.nloc(); ++l) {
    if (is_x_group(c, c.loci[l].group)) continue;
    for (const std::uint8_t *g = c.row(l), *e = g + c.nind; g != e; ++g)
      if (*g == g_a || *g == g_b) return *g == g_b;
  }
  return false;
}

// A file named in the data file's comment lines, found beside the input or as named; "" if none.
std::string named_file(const std::string &given, const std::string &named, const std::string &input) {
  // A file given on the command line is returned without a look at the disk, so a mistyped name is
  // not silently replaced by the one in the comment lines.
  if (!given.empty()) return given;
  if (named.empty()) return "";
  std::string near = beside(input, named);
  if (is_regular_file(near)) return near;
  return is_regular_file(named) ? named : "";
}

// The map an import named ("; map file:               x.map (positions in Mb)").
std::string import_map_name(const cross &c) {
  const std::string start = "; map file:";
  for (const std::string &t : c.top) {
    if (t.compare(0, start.size(), start) != 0) continue;
    std::size_t b = t.find_first_not_of(' ', start.size());
    if (b == std::string::npos) return "";
    return t.substr(b, t.find(' ', b) == std::string::npos ? std::string::npos : t.find(' ', b) - b);
  }
  return "";
}

// The result "un" is also the mark by which chromosomes and export_rqtl recognise unmapped loci. A
// group with neither name nor number is labelled by its place counted from 1, so index 2 becomes
// "3".
std::string group_label(const cross &c, int g) {
  const group &gr = c.groups[std::size_t(g)];
  if (gr.unmapped) return "un";
  if (!gr.name.empty()) return gr.name;
  return std::to_string(gr.number > 0 ? gr.number : g + 1);
}

// Prints six decimals and cuts the zeros at the end: 12.500000 becomes 12.5, and 10.000000 loses
// its decimals and then the point. The point stops the cutting, so the zero of 10 itself is kept.
std::string number_text(double v) {
  char buf[64];
  int n = std::snprintf(buf, sizeof buf, "%.6f", v);
  while (n > 1 && buf[n - 1] == '0') --n;
  if (buf[n - 1] == '.') --n;
  return std::string(buf, std::size_t(n));
}

// ---------------------------------------------------------------- R/qtl

struct rqtl_options {
  // An empty name is filled in later: out is derived from input, and phenotypes, map and names are
  // looked up through the comment lines of the locus file.
  std::string input, out, format = "csv", phenotypes, map, names, unmapped = "un";
  double cm_per_mb = 0;  // 0: positions as they are
  unsigned threads = 1;  // accepted like every command's -j; the table is written on one
  bool quiet = false;
};

// Chromosome and position of every locus: the file's linkage-group headings, else the map's groups.
void chromosomes(const cross &c, const std::string &map_used, double scale, rqtl_out &t) {
  // Headings take precedence. The groups of the map serve a file that has no heading at all, and
  // with neither to go by, all loci are put on chromosome 1.
  bool headings = std::any_of(c.groups.begin(), c.groups.end(), [](const group &g) { return g.heading; });
  std::unordered_map<std::string, std::string> map_group;
  if (!headings && !map_used.empty()) {
    // Names are compared in lower case. A locus that the map holds twice keeps its first group,
    // since emplace does not overwrite, and a group without a name is called by its number from 1.
    genetic_map m = read_map(map_used);
    for (std::size_t g = 0; g < m.groups.size(); ++g)
      for (const map_locus &l : m.groups[g].loci)
        map_group.emplace(lower(l.name), m.groups[g].name.empty() ? std::to_string(g + 1) : m.groups[g].name);
  }
  bool all = true;
  double unmapped = 0;
  for (const locus &l : c.loci) {
    std::string chrom;
    if (headings) {
      chrom = group_label(c, l.group);
    } else if (!map_group.empty()) {
      auto it = map_group.find(lower(l.name));
      chrom = it == map_group.end() ? "un" : it->second;
    } else {
      chrom = "1";
    }
    t.chroms.push_back(chrom);
    if (chrom == "un") {
      t.positions.push_back(number_text(unmapped++));  // R/qtl needs a place; the unmapped loci get 0, 1, 2, ...
    } else {
      // Unmapped loci do not count here: they have made-up places, so they cannot cost the mapped
      // loci their positions.
      all = all && !std::isnan(l.position);
      t.positions.push_back(std::isnan(l.position) ? "" : number_text(l.position * scale));
    }
  }
  // Positions are kept for all loci or for none. A single mapped locus without one empties the
  // list, and the summary then says "no positions".
  if (!all) t.positions.clear();
}

// R/qtl needs the sexes (and for an F2 the cross directions) to read an X chromosome; where the
// phenotypes hold no such column, it is made from the sex lines.
void sex_columns(const cross &c, rqtl_out &t) {
  // Must run after the phenotypes are in place: it looks for the columns by name and appends to
  // rows of t.pheno that have to exist for all c.nind individuals.
  if (!has_x(c)) return;
  auto has = [&](const char *name) {
    return std::any_of(t.pheno_names.begin(), t.pheno_names.end(), [&](const std::string &n) { return lower(n) == name; });
  };
  bool add_sex = !has("sex");
  // This compares the whole value and not just the bit, so an individual with sex_male set as well
  // does not call for the column. Once the column is added, the bit alone decides between 1 and 0.
  bool add_pgm = c.type == pop::F2 && !has("pgm") &&
                 std::any_of(c.sexes.begin(), c.sexes.end(), [](std::uint8_t x) { return x == sex_pgm1; });
  if (add_sex) t.pheno_names.push_back("sex");
  if (add_pgm) t.pheno_names.push_back("pgm");
  // The values are appended in the order in which the names were added, sex before pgm. Changing
  // one order without the other would put them under the wrong heading.
  for (std::size_t j = 0; j < c.nind; ++j) {
    if (add_sex) t.pheno[j].push_back(c.sexes[j] & sex_male ? "m" : "f");
    if (add_pgm) t.pheno[j].push_back(c.sexes[j] & sex_pgm1 ? "1" : "0");
  }
}

// t.pheno gets one row per individual in the order of the locus file, whatever the order of the
// phenotype file, because the genotypes are looked up by the same index. Rows for IDs that the
// locus file lacks are left out, and of two rows with one ID the first is used.
void phenotypes(const cross &c, const std::string &file, rqtl_out &t, long &unmatched) {
  unmatched = 0;
  if (file.empty()) {
    t.pheno_names = {"id"};
    for (std::size_t j = 0; j < c.nind; ++j) t.pheno.push_back({c.id(j)});
    sex_columns(c, t);
    return;
  }
  pheno_file p = read_phenotypes(file);
  std::unordered_map<std::string, std::size_t> by_id;
  for (std::size_t r = 0; r < p.rows.size(); ++r) by_id.emplace(p.rows[r][std::size_t(p.id_column)], r);
  t.pheno_names = p.names;
  for (std::size_t j = 0; j < c.nind; ++j) {
    auto it = by_id.find(c.id(j));
    if (it != by_id.end()) {
      t.pheno.push_back(p.rows[it->second]);
      continue;
    }
    ++unmatched;
    // The row is as wide as the others and keeps the ID in its column, so an individual without
    // phenotypes still lines up with its genotypes.
    std::vector<std::string> row(p.names.size(), "NA");
    row[std::size_t(p.id_column)] = c.id(j);
    t.pheno.push_back(row);
  }
  sex_columns(c, t);
}

// Gathers names, chromosomes, positions and phenotypes in t, then cuts them down to the loci to be
// written. The genotypes are not copied: t.genotype fetches them one by one from c while
// write_rqtl runs.
int export_rqtl(const rqtl_options &o) {
  progress_scope shown;
  progress("reading " + input_name(o.input));
  cross c = read_loc(o.input, o.threads);
  const rqtl_type_rec &type = rqtl_type(c.type);
  std::vector<const char *> codes(type.codes, type.codes + 6);
  if (c.type == pop::BC1 && backcross_to_b(c)) codes = {"-", "H", "A", "-", "-", "-"};  // R/qtl's AA is the recurrent parent's
  // Has to come before the codes are read, because they are null pointers for a type without a
  // cross.
  if (!type.cross)
    fail(o.input, 0, "R/qtl has no cross type for a population of type " + pop_text(c.type, c.generation));
  const bool csvr = o.format == "csvr";
  const std::string out = o.out.empty() ? strip_extension(o.input) + (csvr ? ".csvr" : ".csv") : o.out;
  std::string map_given = o.map;
  // --map comes first. Without it, a map the file was sorted by is left to load_positions, and the
  // map of the import is tried only when the file names no such sorting map.
  if (map_given.empty() && sorting_map_name(c).empty()) map_given = named_file("", import_map_name(c), o.input);
  map_units units = map_units::unknown;  // the map's own line says Mb (an import of a VCF) or cM
  std::string map_used = load_positions(c, o.input, map_given, &units);
  const bool mb = units == map_units::mb;
  if (o.cm_per_mb > 0 && !mb) fail(o.input, 0, "--cm-per-mb: the positions are not in Mb");
  rqtl_out t;
  chromosomes(c, map_used, o.cm_per_mb > 0 ? o.cm_per_mb : 1, t);
  long unmatched;
  std::string pheno = named_file(o.phenotypes, named_phenotypes(c.top), o.input);
  phenotypes(c, pheno, t, unmatched);
  std::string names_file = named_file(o.names, named_names(c.top), o.input);
  std::unordered_map<std::string, std::string> original;  // R/qtl names that import had to shorten
  std::unordered_map<std::string, std::string> chrom;     // the chromosomes as the import found them
  if (!names_file.empty())
    for (const name_row &r : read_names(names_file)) {
      // Rows with "." as ref come from R/qtl files, and for these the original name goes back into
      // the output. The id of a row with alleles is not used as a marker name.
      if (r.ref == "." && r.id != r.locus) original.emplace(r.locus, r.id);
      chrom.emplace(r.locus, r.chrom);
    }
  long dropped = 0, unmapped = 0, x_males = 0;
  std::vector<std::size_t> loci;  // those written
  std::vector<bool> on_x;
  for (std::size_t l = 0; l < c.nloc(); ++l) {
    if (t.chroms[l] == "un") {
      ++unmapped;
      // Leaving before the pushes below keeps loci, on_x and t.markers in step: all three are
      // indexed by the place in the output, while t.chroms is still indexed by l.
      if (o.unmapped == "omit") continue;
    }
    loci.push_back(l);
    on_x.push_back(is_x_group(c, c.loci[l].group));
    auto ch = chrom.find(c.loci[l].name);
    // The chromosome name from the import replaces the label of the linkage group, but a locus
    // that the map left out stays on "un".
    if (ch != chrom.end() && t.chroms[l] != "un") t.chroms[l] = ch->second;
    auto it = original.find(c.loci[l].name);
    t.markers.push_back(it == original.end() ? c.loci[l].name : it->second);
    const std::uint8_t *row = c.row(l);
    // Counts the calls that are not missing but will be written as "-", by the same rule as
    // t.genotype below. A change to one rule has to be made in the other, or the summary reports a
    // wrong number.
    for (std::size_t j = 0; j < c.nind; ++j) {
      std::uint8_t g = row[j];
      if (on_x.back())
        dropped += g != g_missing1 && std::string_view(x_rqtl_code(c.type, c.sexes[j], g)) == "-";
      else
        dropped += g != g_missing1 && (g > g_missing1 || std::string_view(codes[g]) == "-");
    }
  }
  // t.chroms and t.positions were filled for all loci, t.markers only for those kept. If loci 0, 2
  // and 3 are kept, entry 1 must now be that of locus 2, or markers would stand on the wrong
  // chromosome.
  if (loci.size() < c.nloc()) {  // the unmapped loci left out
    std::vector<std::string> chroms, positions;
    for (std::size_t l : loci) {
      chroms.push_back(t.chroms[l]);
      if (!t.positions.empty()) positions.push_back(t.positions[l]);
    }
    t.chroms.swap(chroms);
    t.positions.swap(positions);
  }
  if (std::find(on_x.begin(), on_x.end(), true) != on_x.end())
    for (std::uint8_t s : c.sexes) x_males += s & sex_male;
  // k counts the loci written, so the row is found through loci[k]. The lambda refers to c, loci,
  // on_x and codes, which must stay alive and unchanged until write_rqtl is done.
  t.genotype = [&](std::size_t k, std::size_t j) -> std::string_view {
    std::uint8_t g = c.row(loci[k])[j];
    if (on_x[k]) return x_rqtl_code(c.type, c.sexes[j], g);
    return g <= g_missing1 ? codes[g] : "-";
  };
  output_file f(out);
  write_rqtl(f, t, csvr);
  f.commit();
  std::FILE *info = out == "-" ? stderr : stdout;  // the summary never mixes with the data
  say(o.quiet, info, "%s: %zu markers, %zu individuals, %zu phenotype column%s%s\n", output_name(out).c_str(), loci.size(),
               c.nind, t.pheno_names.size(), t.pheno_names.size() == 1 ? "" : "s", t.positions.empty() ? ", no positions" : "");
  if (dropped)
    say(o.quiet, info, "%ld genotypes that an R/qtl %s cross cannot hold (or erroneous) written as missing\n", dropped,
                type.cross);
  if (unmatched) say(o.quiet, info, "%ld individuals not in %s: their phenotypes are NA\n", unmatched, pheno.c_str());
  if (mb && o.cm_per_mb > 0)
    say(o.quiet, info, "positions in Mb written as cM at %g cM per Mb\n", o.cm_per_mb);
  else if (mb && !t.positions.empty())
    say(o.quiet, info, "positions are in Mb (physical), written as they are where R/qtl expects cM (--cm-per-mb converts)\n");
  if (unmapped && o.unmapped == "omit")
    say(o.quiet, info, "%ld unmapped loci left out\n", unmapped);
  else if (unmapped)
    say(o.quiet, info, "%ld unmapped loci written on chromosome \"un\" at 0, 1, 2, ... (no map: drop it before est.map, or --unmapped omit)\n",
        unmapped);
  // The hint has to list the codes read.cross may meet, so a backcross with males on the X
  // chromosome gets B as a third one. x_males serves here only as zero or not.
  const char *genotypes = c.type == pop::BC1 && x_males ? "c(\"A\",\"H\",\"B\")" : type.genotypes;
  say(o.quiet, info, "read it in R with: read.cross(\"%s\", file = \"%s\", genotypes = %s, crosstype = \"%s\")\n",
      csvr ? "csvr" : "csv", out.c_str(), genotypes, type.cross);
  return 0;
}

int run_rqtl(int argc, char **argv) {
  CLI::App app{"a locus genotype file (as gxdma or gentrax clean write it) to R/qtl's csv or csvr, with the\n"
               "individuals' IDs, chromosomes, positions and the phenotypes of an import",
               "gentrax export rqtl"};
  describe_command(app, "gentrax export rqtl cross.loc -o cross.csv");
  rqtl_options o;
  app.add_option("input", o.input, "locus genotype file")->required();
  add_output_option(app, o.out, "output file (default: the input with .csv or .csvr; \"-\": standard output)");
  app.add_option("--format", o.format, "csv (individuals in rows) or csvr (individuals in columns)")
      ->check(CLI::IsMember({"csv", "csvr"}));
  app.add_option("--phenotypes", o.phenotypes, "phenotype file (default: the one the file names, from its import)");
  app.add_option("--names", o.names, "name table (default: the one the file names, from its import)");
  add_map_option(app, o.map);
  app.add_option("--cm-per-mb", o.cm_per_mb, "positions in Mb (a VCF import) written as cM at this many cM per Mb")
      ->check(CLI::PositiveNumber);
  app.add_option("--unmapped", o.unmapped, "loci of no linkage group: on a chromosome \"un\" (un) or left out (omit)")
      ->check(CLI::IsMember({"un", "omit"}));
  add_threads_option(app, o.threads);
  add_quiet_option(app, o.quiet);
  if (!parse_command_line(app, argc, argv)) return 0;
  return export_rqtl(o);
}

// ---------------------------------------------------------------- VCF

struct vcf_options {
  std::string input, out, names, templ;
  unsigned threads = 1;  // the template is decompressed on them
  bool quiet = false;
};

// "0/1", "./.": the GT of a code, from the allele index of each letter (-1: not known).
std::string gt_text(const cross &c, std::uint8_t g, const int letter_index[4]) {
  std::string_view t = genotype_text(c.two_letter(), g);
  // Two-letter genotypes are looked up letter by letter. In one-letter types a and b give the same
  // allele twice and h gives one of each; other codes leave both places at -1 and become "./.".
  int k[2] = {-1, -1};
  if (c.two_letter()) {
    for (int i = 0; i < 2; ++i)
      if (t[std::size_t(i)] >= 'a' && t[std::size_t(i)] <= 'd') k[i] = letter_index[t[std::size_t(i)] - 'a'];
  } else if (g == g_a || g == g_b) {
    k[0] = k[1] = letter_index[g == g_a ? 0 : 1];
  } else if (g == g_h) {
    k[0] = letter_index[0], k[1] = letter_index[1];
  }
  // Puts the lower index first. If allele a is ALT (1) and b is REF (0), h gives 1 and 0, which
  // become 0/1. A pair with one unknown allele keeps its order, such as "./1".
  if (k[0] >= 0 && k[1] >= 0 && k[1] < k[0]) std::swap(k[0], k[1]);
  std::string s = k[0] < 0 ? "." : std::to_string(k[0]);
  s.push_back('/');
  s += k[1] < 0 ? "." : std::to_string(k[1]);
  return s;
}

bool bgzipped_name(const std::string &out) {
  return out.size() > 3 && (out.compare(out.size() - 3, 3, ".gz") == 0 ||
                            (out.size() > 4 && out.compare(out.size() - 4, 4, ".bgz") == 0));
}

std::string name_table_of(const vcf_options &o, const cross &c) {
  std::string names_file = named_file(o.names, named_names(c.top), o.input);
  // The name is looked up again just for the message, to tell a file that names no table from one
  // whose table named_file did not find.
  if (names_file.empty()) {
    std::string named = named_names(c.top);
    fail(o.input, 0, named.empty() ? "names no name table: the loci must come from gentrax import vcf (or give --names)"
                                   : "names the name table " + named + ", which is not beside it (give it with --names)");
  }
  return names_file;
}

// The user's own VCF written back: every call that the locus file no longer holds (a removed
// point, or every call of a locus no longer there) missing with its other fields; every other
// call, field and header line, and the sites the import skipped, as they were. The samples
// that are no individuals of the file (the parents, individuals a filter took out) stay as
// they were.
int export_vcf_template(const vcf_options &o, const cross &c, const std::string &names_file) {
  if (c.ids.empty()) fail(o.input, 0, "holds no individual IDs, so its individuals cannot be found in " + o.templ);
  // the imported sites: their locus in the file, or none when it was removed since
  std::unordered_map<std::string, std::size_t> locus_of;
  for (std::size_t l = 0; l < c.nloc(); ++l) locus_of.emplace(c.loci[l].name, l);
  // Stands for a site whose locus is no longer in the file and also for a template sample that is
  // no individual of it. As the largest size_t it cannot be a real index.
  constexpr std::size_t gone = std::size_t(-1);
  // The key joins five fields with tabs, which cannot occur inside a VCF field. A multimap is
  // needed because two loci may come from records alike in all five.
  std::unordered_multimap<std::string, std::size_t> site_locus;
  for (const name_row &r : read_names(names_file)) {
    if (r.ref == ".") fail(names_file, 0, "locus \"" + r.locus + "\" came without alleles (from an R/qtl file)");
    auto it = locus_of.find(r.locus);
    // A removed locus is entered as gone and not left out: pick then masks its calls, whereas a
    // site without an entry passes through untouched.
    site_locus.emplace(r.chrom + "\t" + r.pos + "\t" + r.id + "\t" + r.ref + "\t" + r.alt,
                       it == locus_of.end() ? gone : it->second);
  }
  std::unordered_map<std::string, std::size_t> individual;
  for (std::size_t j = 0; j < c.nind; ++j) individual.emplace(c.ids[j], j);
  std::vector<std::size_t> ind_of;  // per sample of the template: its individual, or gone
  long matched = 0, gone_sites = 0;
  const std::uint8_t miss = c.missing();
  // Sets mask[j] for the calls that are to become missing. It changes site_locus, ind_of and the
  // two counts, so it must not run for two sites at once.
  auto pick = [&](const vcf_site &s, const std::vector<std::string> &samples, std::vector<char> &mask) {
    // The samples are matched by name once, and later sites reuse ind_of. This relies on the same
    // sample list for each site, which the single header line of a VCF gives.
    if (ind_of.empty() && !samples.empty()) {
      for (const std::string &name : samples) {
        auto it = individual.find(name);
        ind_of.push_back(it == individual.end() ? gone : it->second);
        matched += it != individual.end();
      }
    }
    auto it = site_locus.find(s.chrom + "\t" + s.pos + "\t" + s.id + "\t" + s.ref + "\t" + s.alt);
    if (it == site_locus.end()) return;  // a site the import skipped
    const std::size_t l = it->second;
    site_locus.erase(it);  // a second record of the same site takes the next locus
    if (l == gone) ++gone_sites;
    const std::uint8_t *row = l == gone ? nullptr : c.row(l);
    for (std::size_t j = 0; j < samples.size(); ++j) {
      if (ind_of[j] == gone) continue;
      // j follows the samples of the template, which may be in another order than the individuals:
      // if sample 2 is individual 0, its call is row[0].
      const std::uint8_t g = row ? row[ind_of[j]] : miss;
      mask[j] = g == miss || g == g_error;
    }
  };
  const std::string out = o.out.empty() ? strip_extension(o.input) + ".vcf.gz" : o.out;
  output_file f(out);
  progress("writing " + input_name(out));
  vcf_copy_counts n = copy_vcf_masked(o.templ, o.threads, f, bgzipped_name(out), pick);
  // The sample names are first seen during the copy, so a template of another cross shows only
  // now. The check must stay ahead of the commit.
  if (matched == 0 && c.nind > 0) fail(o.templ, 0, "holds none of the individuals of " + o.input);
  f.commit();
  std::FILE *info = out == "-" ? stderr : stdout;
  say(o.quiet, info, "%s: %ld sites of %s, %ld calls set missing at %ld sites (loci no longer in the file: %ld)\n",
               out.c_str(), n.sites, o.templ.c_str(), n.masked_calls, n.masked_sites, gone_sites);
  // pick erases the entries it meets, so those left are rows of the name table whose site the
  // template does not hold.
  if (!site_locus.empty())
    say(o.quiet, info, "%zu loci of the name table not found in %s\n", site_locus.size(), o.templ.c_str());
  return 0;
}

// Without a template a new VCF is written in the order of the name table, not of the locus file,
// with GT as its one genotype field.
int export_vcf(const vcf_options &o) {
  progress_scope shown;
  progress("reading " + input_name(o.input));
  cross c = read_loc(o.input, o.threads);
  std::string names_file = name_table_of(o, c);
  if (!o.templ.empty()) return export_vcf_template(o, c, names_file);
  std::vector<name_row> rows = read_names(names_file);
  std::unordered_map<std::string, std::size_t> locus_of;
  for (std::size_t l = 0; l < c.nloc(); ++l) locus_of.emplace(c.loci[l].name, l);
  std::vector<bool> found(c.nloc(), false);
  std::vector<const name_row *> written;
  std::vector<std::size_t> which;
  for (const name_row &r : rows) {
    auto it = locus_of.find(r.locus);
    // Rows for loci no longer in the file are passed over, and a locus listed twice is written
    // once, from its first row.
    if (it == locus_of.end() || found[it->second]) continue;
    if (r.ref == ".") fail(names_file, 0, "locus \"" + r.locus + "\" came without alleles (from an R/qtl file)");
    found[it->second] = true;
    // These pointers lead into rows, which must not be resized from here on.
    written.push_back(&r);
    which.push_back(it->second);
  }
  // The reverse case is an error: a locus without a row has no chromosome, position or alleles to
  // write.
  for (std::size_t l = 0; l < c.nloc(); ++l)
    if (!found[l]) fail(o.input, c.loci[l].line, "locus \"" + c.loci[l].name + "\" is not in the name table " + names_file);
  const std::string out = o.out.empty() ? strip_extension(o.input) + ".vcf.gz" : o.out;
  const bool gz = bgzipped_name(out);
  output_file f(out);
  progress("writing " + output_name(out));
  bgzf_text z(f);
  auto put = [&](const std::string &s) { gz ? z.write(s) : f.write(s); };
  std::string h = "##fileformat=VCFv4.2\n##source=gentrax export vcf " + o.input + "\n";
  std::unordered_set<std::string> contigs;  // in the order they first come (assemblies have many)
  for (const name_row *r : written)
    if (contigs.insert(r->chrom).second) h += "##contig=<ID=" + r->chrom + ">\n";
  h += "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT";
  for (std::size_t j = 0; j < c.nind; ++j) h += "\t" + c.id(j);
  h += "\n";
  put(h);
  std::string line;
  for (std::size_t k = 0; k < written.size(); ++k) {
    const name_row &r = *written[k];
    std::vector<std::string> all = {r.ref};
    if (r.alt != ".")
      for (const std::string &a : split(r.alt, ',')) all.push_back(a);
    std::vector<std::string> letters = split(r.alleles, ',');
    // Turns the letters a to d into VCF allele numbers. With REF A, ALT G,T and alleles G,A the
    // list is A, G, T and index becomes 1, 0, -1, -1, so an a call is written 1/1. Letters without
    // an allele stay at -1 and print as a dot.
    int index[4] = {-1, -1, -1, -1};
    for (std::size_t i = 0; i < letters.size() && i < 4; ++i) {
      auto it = std::find(all.begin(), all.end(), letters[i]);
      if (it == all.end()) fail(names_file, 0, "locus \"" + r.locus + "\": allele " + letters[i] + " is neither REF nor ALT");
      index[i] = int(it - all.begin());
    }
    line = r.chrom + "\t" + r.pos + "\t" + r.id + "\t" + r.ref + "\t" + r.alt + "\t.\t.\t.\tGT";
    const std::uint8_t *g = c.row(which[k]);
    for (std::size_t j = 0; j < c.nind; ++j) line += "\t" + gt_text(c, g[j], index);
    line.push_back('\n');
    put(line);
  }
  // Must come before the commit, since z writes its compressed text into f.
  if (gz) z.finish();
  f.commit();
  say(o.quiet, out == "-" ? stderr : stdout, "%s: %zu sites, %zu samples\n", output_name(out).c_str(), written.size(), c.nind);
  return 0;
}

int run_vcf(int argc, char **argv) {
  CLI::App app{"a locus genotype file of a VCF import (after gxdma, gentrax clean) back to VCF, with the\n"
               "chromosomes, positions, IDs and alleles of the import's name table",
               "gentrax export vcf"};
  describe_command(app, "gentrax export vcf cross.loc -o cleaned.vcf.gz");
  vcf_options o;
  app.add_option("input", o.input, "locus genotype file")->required();
  add_output_option(app, o.out, "output: .vcf.gz or .vcf.bgz is bgzipped, else plain (default: the input with .vcf.gz)");
  app.add_option("--names", o.names, "name table (default: the one the file names, from its import)");
  app.add_option("--template", o.templ,
                 "the VCF that was imported: written back whole, with the calls the file no longer holds "
                 "missing (their GQ, PL and other fields too)");
  add_threads_option(app, o.threads);
  add_quiet_option(app, o.quiet);
  if (!parse_command_line(app, argc, argv)) return 0;
  return export_vcf(o);
}

}  // namespace

int cmd_export(int argc, char **argv) {
  return run_form("export", "a locus genotype file to R/qtl csv/csvr or to VCF", "format",
                  {{"rqtl", run_rqtl, "IN.loc [-o OUT.csv] [--format csv|csvr] [options]",
                    "R/qtl's csv or csvr, with IDs, chromosomes, positions and phenotypes"},
                   {"vcf", run_vcf, "IN.loc [-o OUT.vcf.gz] [options]",
                    "the cleaned calls as a VCF, from the name table of a VCF import"}},
                  argc, argv);
}

}  // namespace gx
