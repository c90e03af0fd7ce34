// Reader and writer of the name table of imported loci.
#include "gentrax/formats/nametable.h"

#include "gentrax/base/error.h"
#include "gentrax/formats/textin.h"
#include "gentrax/base/text.h"

namespace gx {

namespace {

// Writes and reads the seven-column table of imported loci, and the comment line by which a data
// file points to it. read_names takes only a file whose first line is the exact header that
// write_names puts out. names_line and named_names share this prefix, one to build the line and
// the other to find it.
constexpr char names_start[] = "; name table:             ";

}  // namespace

void write_names(output_file &out, const std::vector<name_row> &rows) {
  std::string o = name_table_header;
  o.push_back('\n');
  for (const name_row &r : rows) {
    for (const std::string *f : {&r.locus, &r.chrom, &r.pos, &r.id, &r.ref, &r.alt})
      o.append(*f).push_back('\t');
    o.append(r.alleles).push_back('\n');
    if (o.size() > (1u << 20)) {
      out.write(o);
      o.clear();
    }
  }
  out.write(o);
}

std::vector<name_row> read_names(const std::string &path) {
  std::unique_ptr<line_reader> input = open_text(path);
  line_reader &in = *input;
  std::string line;
  if (!in.next(line) || line != name_table_header)
    fail(path, 1, std::string("no name table: the first line must be \"") + name_table_header + "\"");
  std::vector<name_row> rows;
  while (in.next(line)) {
    if (line.empty()) continue;
    std::vector<std::string> f = split(line, '\t');
    // An empty field still counts, so a row needs its six tabs even where values are lacking.
    if (f.size() != 7) fail(path, in.line_number(), std::to_string(f.size()) + " fields, 7 expected");
    rows.push_back({f[0], f[1], f[2], f[3], f[4], f[5], f[6]});
  }
  return rows;
}

std::string names_line(const std::string &file) { return names_start + file; }

std::string named_names(const std::vector<std::string> &lines) {
  // The prefix without its padding, so a line with other spacing after the colon is found too.
  const std::string start = std::string(names_start).substr(0, 13);  // "; name table:"
  for (const std::string &l : lines) {
    std::size_t b = l.find_first_not_of(" \t");
    if (b == std::string::npos || l.compare(b, start.size(), start) != 0) continue;
    std::size_t v = l.find_first_not_of(" \t", b + start.size());
    // The first such line decides: when it names no file, later lines are not looked at.
    if (v == std::string::npos) return "";
    std::size_t e = l.find_last_not_of(" \t");
    return l.substr(v, e + 1 - v);
  }
  return "";
}

}  // namespace gx
