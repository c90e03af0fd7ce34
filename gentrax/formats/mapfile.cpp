// Reader and writer of map files, and the positions a map gives the loci of a cross.
#include "gentrax/formats/mapfile.h"

#include <cctype>
#include <cstdlib>
#include <unordered_map>

#include "gentrax/base/error.h"
#include "gentrax/formats/textin.h"
#include "gentrax/base/io.h"
#include "gentrax/formats/locfile.h"
#include "gentrax/base/text.h"

namespace gx {

namespace {

// Turns map text into groups of loci and back, and gives the loci of a cross their positions.
// read_map cuts each line into words at white space and puts each locus under the group line last
// read; write_map puts the same structure out again through put_map_locus. load_positions settles
// which map file to use, reads it and joins it to the cross by lower-case locus name, so the two
// files may differ in case.
std::vector<std::string> words(const std::string &line) {
  std::vector<std::string> w;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    std::size_t j = i;
    while (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j]))) ++j;
    if (j > i) w.push_back(line.substr(i, j - i));
    i = j;
  }
  return w;
}

}  // namespace

std::string units_comment(map_units u) { return std::string("; map units: ") + units_name(u); }

const char *units_name(map_units u) {
  return u == map_units::cm ? "cM" : u == map_units::mb ? "Mb" : "unknown";
}

map_units units_of(const genetic_map &m) {
  const std::string cm = units_comment(map_units::cm), mb = units_comment(map_units::mb);
  for (const std::string &line : m.comments) {
    std::string t = line;
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.pop_back();
    // With white space gone from both ends, an indented line still equals the fixed form; the
    // first line that matches decides.
    std::size_t b = t.find_first_not_of(" \t");
    if (b != std::string::npos) t.erase(0, b);
    if (t == cm) return map_units::cm;
    if (t == mb) return map_units::mb;
    if (t.find("positions in Mb (base pairs / 1,000,000)") != std::string::npos) return map_units::mb;
  }
  return map_units::unknown;
}

genetic_map read_map(const std::string &path) {
  std::unique_ptr<line_reader> input = open_text(path);
  line_reader &in = *input;
  genetic_map m;
  std::string line;
  while (in.next(line)) {
    std::vector<std::string> w = words(line);
    if (w.empty() || w[0][0] == ';') {
      if (!w.empty()) m.comments.push_back(line);
      continue;
    }
    // Five letters in any case are enough, so "GROUP", "Groups" and "chromosome" each open a
    // group.
    std::string first5 = lower(w[0].substr(0, 5));
    if (first5 == "group" || first5 == "chrom") {
      map_group g;
      // A second word that starts with ';' is a remark, so the group stays without a name; longer
      // names are cut to 20 characters.
      if (w.size() > 1 && w[1][0] != ';') g.name = lower(w[1].substr(0, 20));
      m.groups.push_back(g);
      continue;
    }
    if (m.groups.empty()) fail(path, in.line_number(), "a locus before the first \"group\" line");
    if (w.size() < 2) fail(path, in.line_number(), "no map position at locus \"" + w[0] + "\"");
    char *end = nullptr;
    double pos = std::strtod(w[1].c_str(), &end);
    // strtod stops at the first character it can't use: "12.5x" leaves end at 'x' and is refused.
    // It also accepts "inf" and "nan", hence the second test.
    if (*end != '\0' || !std::isfinite(pos))
      fail(path, in.line_number(), "no map position at locus \"" + w[0] + "\"");
    m.groups.back().loci.push_back({w[0], pos});
  }
  if (m.groups.empty()) fail(path, 0, "no linkage group (\"group\" line) in the map");
  return m;
}

void put_map_locus(std::string &o, std::string_view name, double position) {
  // six decimals, so positions in Mb keep every base pair; trailing zeros dropped
  char buf[64];
  // The blank in front keeps name and number apart when the name fills 20 characters or more and
  // gets no padding.
  int n = std::snprintf(buf, sizeof buf, " %.6f", position);
  while (n > 2 && buf[n - 1] == '0') --n;
  // 12.500000 has become 12.5 by now, but 7.000000 has become "7." and loses its point here.
  if (buf[n - 1] == '.') --n;
  o.append(name).append(name.size() < 20 ? 20 - name.size() : 0, ' ').append(buf, std::size_t(n)).push_back('\n');
}

void write_map(output_file &out, const genetic_map &m) {
  std::string o;
  for (const std::string &c : m.comments) o.append(c).push_back('\n');
  for (const map_group &g : m.groups) {
    o.append("group ").append(g.name).push_back('\n');
    for (const map_locus &l : g.loci) put_map_locus(o, l.name, l.position);
    if (o.size() > (1u << 20)) {
      out.write(o);
      o.clear();
    }
  }
  out.write(o);
}

void write_map(const std::string &path, const genetic_map &m) {
  output_file out(path);
  write_map(out, m);
  out.commit();
}

std::string load_positions(cross &c, const std::string &input_path, const std::string &map_path, map_units *units) {
  // Set before the early returns, which leave the positions of c as they were.
  if (units) *units = map_units::unknown;
  std::string path = map_path;
  if (path.empty()) {
    std::string named = sorting_map_name(c);
    if (named.empty()) return "";
    std::string near = beside(input_path, named);
    if (is_regular_file(near))
      path = near;
    else if (is_regular_file(named))
      path = named;
    else
      return "";
  }
  genetic_map m = read_map(path);
  if (units) *units = units_of(m);
  std::unordered_map<std::string, double> pos;
  // emplace keeps the first position of a name that the map holds twice.
  for (const map_group &g : m.groups)
    for (const map_locus &l : g.loci) pos.emplace(lower(l.name), l.position);
  for (locus &l : c.loci) {
    auto it = pos.find(lower(l.name));
    // A locus the map lacks gets NaN even if it had a position before.
    l.position = it == pos.end() ? NAN : it->second;
  }
  return path;
}

}  // namespace gx
