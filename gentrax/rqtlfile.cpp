// Reader and writer of R/qtl's csv and csvr tables and of the phenotype file of an import.
#include "gentrax/rqtlfile.h"

#include <cctype>

#include "gentrax/error.h"

namespace gx {

namespace {

// Reads R/qtl tables and phenotype files into memory and writes both back. Each read starts in
// read_rows, which splits lines with csv_fields and insists on equal field counts, keeping the
// line number of each row for messages. read_rqtl then turns a csvr table into the csv layout, so
// a single set of checks finds the phenotypes, the optional position row, the markers and the
// individuals. The writers collect text in a string, quote names and phenotypes through quoted,
// and hand it to the output file. phenotypes_line and named_phenotypes write and find the comment
// line that names a phenotype file.
constexpr char pheno_start[] = "; phenotype file:         ";

// Matches "id" in any case. The casts matter because tolower is undefined for a negative char.
bool is_id(const std::string &name) {
  return name.size() == 2 && std::tolower(static_cast<unsigned char>(name[0])) == 'i' &&
         std::tolower(static_cast<unsigned char>(name[1])) == 'd';
}

std::string trimmed(const std::string &s) {
  std::size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
  return b == std::string::npos ? "" : s.substr(b, e + 1 - b);
}

// lines[i] is the file line of rows[i]. The two differ from a plain count because blank lines are
// skipped.
struct csv_rows {
  std::vector<std::vector<std::string>> rows;
  std::vector<long> lines;
};

// Every non-empty line, all with as many fields as the first.
csv_rows read_rows(const std::string &path) {
  line_reader in(path);
  csv_rows r;
  std::string line;
  while (in.next(line)) {
    if (trimmed(line).empty()) continue;
    r.rows.push_back(csv_fields(line));
    r.lines.push_back(in.line_number());
    if (r.rows.back().size() != r.rows.front().size())
      fail(path, in.line_number(), std::to_string(r.rows.back().size()) + " fields where the first row has " +
                                       std::to_string(r.rows.front().size()));
  }
  if (r.rows.empty()) fail(path, 0, "is empty");
  return r;
}

// A field is wrapped in quotes when it holds a comma or a quote, and each inner quote is doubled:
// a"b becomes "a""b", which csv_fields turns back into a"b.
std::string quoted(const std::string &s) {
  if (s.find_first_of(",\"") == std::string::npos) return s;
  std::string q = "\"";
  for (char ch : s) {
    if (ch == '"') q.push_back('"');
    q.push_back(ch);
  }
  return q + "\"";
}

}  // namespace

// Walks the line once, with `quote` telling whether a comma is text or a separator. The line a, b
// ,"c, d" gives the fields a, b and c, d. Blanks around an unquoted field are cut, while a field
// with quotes keeps its blanks.
std::vector<std::string> csv_fields(const std::string &line) {
  std::vector<std::string> f;
  std::string cur;
  bool quote = false, was_quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    char ch = line[i];
    if (quote) {
      if (ch == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        // A doubled quote stands for one quote character. The extra step of i keeps its second
        // half from closing the field.
        cur.push_back('"');
        ++i;
      } else if (ch == '"') {
        quote = false;
      } else {
        cur.push_back(ch);
      }
    } else if (ch == '"') {
      quote = was_quoted = true;
    } else if (ch == ',') {
      f.push_back(was_quoted ? cur : trimmed(cur));
      cur.clear();
      was_quoted = false;
    } else {
      cur.push_back(ch);
    }
  }
  // The last field has no comma after it, so it is added here. A line ending in a comma therefore
  // yields an empty last field.
  f.push_back(was_quoted ? cur : trimmed(cur));
  return f;
}

rqtl_table read_rqtl(const std::string &path, bool csvr) {
  csv_rows in = read_rows(path);
  rqtl_table t;
  t.csvr = csvr;
  // csvr is the transpose of csv: make both the csv layout, with the line of each cell's source
  std::vector<std::vector<std::string>> rows;
  if (!csvr) {
    rows = in.rows;
  } else {
    std::size_t ncol = in.rows.front().size();
    // After the swap, rows[k] comes from column k of the file and column k from file line
    // in.lines[k]. That is why the messages below pick their line by k for csvr and by row for
    // csv.
    rows.assign(ncol, std::vector<std::string>(in.rows.size()));
    for (std::size_t r = 0; r < in.rows.size(); ++r)
      for (std::size_t k = 0; k < ncol; ++k) rows[k][r] = in.rows[r][k];
  }
  // Three rows are the least that lets rows[2] be looked at below. Whether an individual remains
  // is tested again once the position row is known.
  if (rows.size() < 3) fail(path, 0, csvr ? "needs the name, chromosome and individual columns" : "needs the name and chromosome rows and individuals");
  const std::vector<std::string> &names = rows[0], &chroms = rows[1];
  // Phenotype columns are the leading ones with an empty chromosome cell. Once a chromosome has
  // appeared, a further empty cell is an error.
  std::size_t nphe = 0;
  while (nphe < chroms.size() && chroms[nphe].empty()) ++nphe;
  if (nphe == 0) fail(path, csvr ? in.lines[0] : in.lines[1], "no phenotype column (the chromosome of the first column must be empty)");
  for (std::size_t k = nphe; k < chroms.size(); ++k)
    if (chroms[k].empty())
      fail(path, csvr ? in.lines[k] : in.lines[1], "marker \"" + names[k] + "\" has no chromosome");
  bool positions = true;
  // The third row holds positions when its cells under all phenotypes are empty. One filled cell
  // makes it the first individual, and `first` becomes 2 instead of 3.
  for (std::size_t k = 0; k < nphe; ++k) positions = positions && rows[2][k].empty();
  t.positions = positions;
  std::size_t first = positions ? 3 : 2;
  if (rows.size() <= first) fail(path, 0, "holds no individual");
  t.pheno_names.assign(names.begin(), names.begin() + std::ptrdiff_t(nphe));
  for (std::size_t k = 0; k < nphe; ++k)
    if (is_id(t.pheno_names[k]) && t.id_column < 0) t.id_column = int(k);
  for (std::size_t k = nphe; k < names.size(); ++k) {
    rqtl_marker m;
    m.name = names[k];
    m.chrom = chroms[k];
    m.line = csvr ? in.lines[k] : in.lines[0];
    if (positions) {
      m.pos = rows[2][k];
      char *end = nullptr;
      // The whole text must be used up by strtod. The separate test for an empty text is needed
      // because there the end pointer also stands at the terminator.
      std::strtod(m.pos.c_str(), &end);
      if (m.pos.empty() || *end != '\0')
        fail(path, csvr ? in.lines[k] : in.lines[2], "position \"" + m.pos + "\" of marker \"" + m.name + "\" is no number");
    }
    t.markers.push_back(std::move(m));
  }
  for (std::size_t r = first; r < rows.size(); ++r) {
    const std::vector<std::string> &row = rows[r];
    t.pheno.emplace_back(row.begin(), row.begin() + std::ptrdiff_t(nphe));
    // Individuals are appended in row order, so genotypes[j] of each marker belongs to the same
    // individual as pheno[j] and ids[j].
    for (std::size_t k = nphe; k < row.size(); ++k) t.markers[k - nphe].genotypes.push_back(row[k]);
    // In csvr an individual is a column spread over the file's lines, so there is no line to give
    // and 0 stands in.
    t.ind_lines.push_back(csvr ? 0 : in.lines[r]);
    std::size_t j = r - first;
    // Without an ID column the individuals are numbered from 1. With one, an empty cell ends the
    // import.
    t.ids.push_back(t.id_column >= 0 ? row[std::size_t(t.id_column)] : std::to_string(j + 1));
    if (t.ids.back().empty()) fail(path, csvr ? in.lines[std::size_t(t.id_column)] : in.lines[r], "individual " + std::to_string(j + 1) + " has no ID");
  }
  return t;
}

void write_phenotypes(output_file &out, const rqtl_table &t) {
  std::string o;
  // When the table has no ID column, one is put in front of each row, headed "id", so that
  // read_phenotypes finds the column it requires.
  auto row = [&](const std::vector<std::string> &f, const std::string &id) {
    if (t.id_column < 0) o.append(quoted(id)).push_back(f.empty() ? '\n' : ',');
    for (std::size_t k = 0; k < f.size(); ++k) o.append(quoted(f[k])).push_back(k + 1 < f.size() ? ',' : '\n');
  };
  row(t.pheno_names, "id");
  for (std::size_t j = 0; j < t.pheno.size(); ++j) row(t.pheno[j], t.ids[j]);
  out.write(o);
}

pheno_file read_phenotypes(const std::string &path) {
  csv_rows in = read_rows(path);
  pheno_file p;
  p.names = in.rows.front();
  for (std::size_t k = 0; k < p.names.size(); ++k)
    if (is_id(p.names[k]) && p.id_column < 0) p.id_column = int(k);
  if (p.id_column < 0) fail(path, in.lines[0], "no \"id\" column");
  // The rows after the header are kept as text. A file with just a header gives no rows and is no
  // error here.
  p.rows.assign(in.rows.begin() + 1, in.rows.end());
  return p;
}

std::string phenotypes_line(const std::string &file) { return pheno_start + file; }

std::string named_phenotypes(const std::vector<std::string> &lines) {
  // This start leaves out the padding blanks of pheno_start, so the line is found with any spacing
  // before the name. The first matching line wins, and the result is empty when there is none.
  const std::string start = "; phenotype file:";
  for (const std::string &l : lines) {
    std::string t = trimmed(l);
    if (t.compare(0, start.size(), start) == 0) return trimmed(t.substr(start.size()));
  }
  return "";
}

void write_rqtl(output_file &out, const rqtl_out &t, bool csvr) {
  const std::size_t nphe = t.pheno_names.size(), nm = t.markers.size(), nind = t.pheno.size();
  const bool pos = !t.positions.empty();
  std::string o;
  // Hands the text on once it passes 1 MiB (1 << 20 bytes), which bounds the memory a large table
  // needs. The write at the end takes the rest.
  auto flush = [&] {
    if (o.size() > (1u << 20)) {
      out.write(o);
      o.clear();
    }
  };
  if (!csvr) {
    // A null `phe` leaves the phenotype cells empty. read_rqtl depends on this to count the
    // phenotype columns and to recognise the position row.
    auto head = [&](const std::vector<std::string> *phe, const std::vector<std::string> &m) {
      for (std::size_t k = 0; k < nphe; ++k) o.append(phe ? quoted((*phe)[k]) : "").push_back(',');
      for (std::size_t l = 0; l < nm; ++l) o.append(quoted(m[l])).push_back(l + 1 < nm ? ',' : '\n');
    };
    head(&t.pheno_names, t.markers);
    head(nullptr, t.chroms);
    if (pos) head(nullptr, t.positions);
    for (std::size_t j = 0; j < nind; ++j) {
      for (std::size_t k = 0; k < nphe; ++k) o.append(quoted(t.pheno[j][k])).push_back(',');
      for (std::size_t l = 0; l < nm; ++l) o.append(t.genotype(l, j)).push_back(l + 1 < nm ? ',' : '\n');
      flush();
    }
  } else {
    for (std::size_t k = 0; k < nphe; ++k) {
      // The extra commas are the empty chromosome cell and, with positions, the empty position
      // cell. Each value brings its own comma: with positions, phenotype w and value 5 give w,,,5.
      o.append(quoted(t.pheno_names[k])).append(pos ? ",," : ",");
      for (std::size_t j = 0; j < nind; ++j) o.append(",").append(quoted(t.pheno[j][k]));
      o.push_back('\n');
    }
    for (std::size_t l = 0; l < nm; ++l) {
      o.append(quoted(t.markers[l])).push_back(',');
      o.append(quoted(t.chroms[l]));
      if (pos) o.append(",").append(t.positions[l]);
      for (std::size_t j = 0; j < nind; ++j) o.append(",").append(t.genotype(l, j));
      o.push_back('\n');
      flush();
    }
  }
  out.write(o);
}

}  // namespace gx
