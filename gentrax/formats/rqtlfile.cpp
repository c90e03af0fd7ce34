// Reader and writer of R/qtl's csv and csvr tables and of the phenotype file of an import.
#include "gentrax/formats/rqtlfile.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "gentrax/base/error.h"
#include "gentrax/formats/textin.h"
#include "gentrax/base/model.h"

namespace gx {

namespace {

// Reads genotype tables in either orientation into one form, with genotypes marker by marker and
// phenotypes individual by individual, and writes such tables and the separate phenotype file.
// read_rqtl peeks at two lines to tell the orientation, then hands the same table_lines to
// read_csv_rows or read_csvr_rows, which split lines with csv_fields and translate genotypes
// through code_reader. An empty chromosome field is what marks a phenotype in both orientations,
// so the writer leaves it empty as well.
constexpr char pheno_start[] = "; phenotype file:         ";

bool is_id(const std::string &name) {
  return name.size() == 2 && std::tolower(static_cast<unsigned char>(name[0])) == 'i' &&
         std::tolower(static_cast<unsigned char>(name[1])) == 'd';
}

std::string trimmed(const std::string &s) {
  // Without a character other than blank or tab, both searches give npos, and the test on b
  // returns "" before substr could throw.
  std::size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
  return b == std::string::npos ? "" : s.substr(b, e + 1 - b);
}

// The lines of a table with a byte-order mark at its start dropped (spreadsheet programs write
// one), and lines read ahead to tell the form given back first.
class table_lines {
 public:
  explicit table_lines(line_reader &in) : in_(in) {}
  bool next(std::string &line) {
    // Lines read ahead come first, each with the number it was read under, so error messages name
    // the line handed out and not the one the reader has reached.
    if (!ahead_.empty()) {
      line = std::move(ahead_.front().first);
      line_ = ahead_.front().second;
      ahead_.erase(ahead_.begin());
      return true;
    }
    if (!in_.next(line)) return false;
    line_ = in_.line_number();
    // Left in place, the three bytes would stick to the first name, and an "id" column there would
    // not be recognised.
    if (line_ == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
    return true;
  }
  long line_number() const { return line_; }
  const std::string &name() const { return in_.name(); }
  // Reads ahead up to n lines that are not empty; next() gives them again.
  std::vector<std::string> peek(std::size_t n) {
    std::vector<std::pair<std::string, long>> got;
    std::string line;
    std::vector<std::string> full;
    // next() takes from ahead_ before it reads on, so a second peek sees the same lines again.
    // Blank lines don't count towards n but are kept in got, so that nothing is lost.
    while (full.size() < n && next(line)) {
      if (line.find_first_not_of(" \t") != std::string::npos) full.push_back(line);
      got.emplace_back(line, line_);
    }
    // What next() left in ahead_ comes after the lines just taken, which keeps the order of the
    // file.
    got.insert(got.end(), ahead_.begin(), ahead_.end());
    ahead_.swap(got);
    return full;
  }

 private:
  line_reader &in_;
  std::vector<std::pair<std::string, long>> ahead_;
  long line_ = 0;
};

struct csv_rows {
  std::vector<std::vector<std::string>> rows;
  // The line in the file of each entry of rows; the two differ once blank lines are skipped.
  std::vector<long> lines;
};

// Every non-empty line, all with as many fields as the first.
csv_rows read_rows(const std::string &path) {
  std::unique_ptr<line_reader> input = open_text(path);
  table_lines in(*input);
  csv_rows r;
  std::string line;
  while (in.next(line)) {
    if (trimmed(line).empty()) continue;
    r.rows.push_back(csv_fields(line));
    r.lines.push_back(in.line_number());
    // The first row is compared with itself and passes; each later one must match it.
    if (r.rows.back().size() != r.rows.front().size())
      fail(path, in.line_number(), std::to_string(r.rows.back().size()) + " fields where the first row has " +
                                       std::to_string(r.rows.front().size()));
  }
  if (r.rows.empty()) fail(path, 0, "is empty");
  return r;
}

std::string quoted(const std::string &s) {
  // Only a comma or a quote calls for quoting. Quotes inside are doubled, so 5" pot becomes "5""
  // pot", which csv_fields turns back.
  if (s.find_first_of(",\"") == std::string::npos) return s;
  std::string q = "\"";
  for (char ch : s) {
    if (ch == '"') q.push_back('"');
    q.push_back(ch);
  }
  return q + "\"";
}

}  // namespace

// Splits one line, so a quoted field can't run on into the next line. It gives at least one field:
// an empty line yields one empty field, and "a,," yields three. Blanks around a plain field are
// dropped, those of a quoted one kept.
std::vector<std::string> csv_fields(const std::string &line) {
  std::vector<std::string> f;
  std::string cur;
  bool quote = false, was_quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    char ch = line[i];
    if (quote) {
      // The doubled quote must be tested before the closing one, or the first of the pair would
      // end the field.
      if (ch == '"' && i + 1 < line.size() && line[i + 1] == '"') {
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
      // Reset for each field, or the fields after a quoted one would no longer be trimmed.
      was_quoted = false;
    } else {
      cur.push_back(ch);
    }
  }
  f.push_back(was_quoted ? cur : trimmed(cur));
  return f;
}

namespace {

// The genotype codes of one file: R/qtl's five (AA, AB, BB, not BB, not AA) as ours.
class code_reader {
 public:
  // Path and codes are held by reference, so both must outlive the reader. list_ serves only the
  // error message.
  code_reader(const std::string &path, const std::vector<std::string> &codes) : path_(path), codes_(codes) {
    for (const std::string &c : codes) list_ += (list_.empty() ? "" : ",") + c;
  }
  std::uint8_t operator()(const std::string &g, long line, const std::string &marker, const std::string &id) const {
    // Tested before the codes, so these three mean missing even if the code list contains one of
    // them.
    if (g.empty() || g == "-" || g == "NA") return g_missing1;
    // In the order of the code list: the fourth code, not BB, is g_d and the fifth, not AA, is
    // g_c, so d stands before c.
    static constexpr std::uint8_t ours[5] = {g_a, g_h, g_b, g_d, g_c};
    // A list of fewer than five codes is allowed, and entries past the fifth are ignored.
    for (std::size_t k = 0; k < codes_.size() && k < 5; ++k)
      if (g == codes_[k]) return ours[k];
    fail(path_, line, "genotype \"" + g + "\" of marker \"" + marker + "\", individual " + id + " is none of " + list_ +
                          ", - or NA");
  }

 private:
  const std::string &path_;
  const std::vector<std::string> &codes_;
  std::string list_;
};

// The phenotype columns: those whose chromosome field is empty, before the first marker.
std::size_t phenotype_count(const std::vector<std::string> &chroms, const std::string &path, long line) {
  // Chromosome fields "", "", "1", "1" give 2: the first two columns are phenotypes and markers
  // start at index 2.
  std::size_t n = 0;
  while (n < chroms.size() && chroms[n].empty()) ++n;
  if (n == 0) fail(path, line, "no phenotype column (the chromosome of the first column must be empty)");
  return n;
}

void check_position(const rqtl_marker &m, const std::string &path, long line) {
  char *end = nullptr;
  double v = std::strtod(m.pos.c_str(), &end);
  // For an empty text strtod leaves end at the terminator, just as after a full number, so
  // emptiness needs its own test.
  if (m.pos.empty() || *end != '\0')
    fail(path, line, "position \"" + m.pos + "\" of marker \"" + m.name + "\" is no number");
  if (!std::isfinite(v))
    fail(path, line, "position \"" + m.pos + "\" of marker \"" + m.name + "\" is no finite number");
}

void find_ids(rqtl_table &t) {
  // The first column named "id" wins; a negative id_column means that none has been found yet.
  for (std::size_t k = 0; k < t.pheno_names.size(); ++k)
    if (is_id(t.pheno_names[k]) && t.id_column < 0) t.id_column = int(k);
}

// csv: a row per individual; the genotypes are coded as they come and turned marker-major at the end.
void read_csv_rows(table_lines &in, rqtl_table &t, const code_reader &code) {
  const std::string &path = in.name();
  std::string line;
  std::vector<std::string> names;
  // Grows by one individual's genotypes per row. The number of individuals is known only at the
  // end of the file, so the marker-major places can't be worked out earlier.
  std::vector<std::uint8_t> by_ind;
  std::size_t nfield = 0, nphe = 0, row = 0;
  while (in.next(line)) {
    if (trimmed(line).empty()) continue;
    std::vector<std::string> f = csv_fields(line);
    // Counts non-empty lines only, so blank lines don't shift the roles of the first three rows.
    if (++row == 1) nfield = f.size();
    if (f.size() != nfield)
      fail(path, in.line_number(), std::to_string(f.size()) + " fields where the first row has " + std::to_string(nfield));
    if (row == 1) {
      names = f;
      continue;
    }
    if (row == 2) {  // the chromosomes, empty for the phenotypes
      nphe = phenotype_count(f, path, in.line_number());
      t.pheno_names.assign(names.begin(), names.begin() + std::ptrdiff_t(nphe));
      // Must come before the first individual, whose ID is taken from this column.
      find_ids(t);
      for (std::size_t k = nphe; k < nfield; ++k) {
        if (f[k].empty()) fail(path, in.line_number(), "marker \"" + names[k] + "\" has no chromosome");
        t.markers.push_back({names[k], f[k], "", in.line_number() - 1});
      }
      continue;
    }
    // the third row holds the positions when its phenotype fields are empty
    if (row == 3 && std::all_of(f.begin(), f.begin() + std::ptrdiff_t(nphe), [](const std::string &x) { return x.empty(); })) {
      t.positions = true;
      for (std::size_t k = nphe; k < nfield; ++k) {
        t.markers[k - nphe].pos = f[k];
        check_position(t.markers[k - nphe], path, in.line_number());
      }
      continue;
    }
    std::size_t j = t.pheno.size();
    t.pheno.emplace_back(f.begin(), f.begin() + std::ptrdiff_t(nphe));
    // Without an ID column the individuals are numbered from 1 in file order.
    t.ids.push_back(t.id_column >= 0 ? f[std::size_t(t.id_column)] : std::to_string(j + 1));
    if (t.ids.back().empty()) fail(path, in.line_number(), "individual " + std::to_string(j + 1) + " has no ID");
    for (std::size_t k = nphe; k < nfield; ++k)
      by_ind.push_back(code(f[k], in.line_number(), t.markers[k - nphe].name, t.ids.back()));
  }
  if (row < 2) fail(path, 0, "needs the name and chromosome rows and individuals");
  const std::size_t nm = t.markers.size(), nind = t.ids.size();
  t.geno.resize(nm * nind);
  // With 2 markers and 3 individuals, the first marker of the third individual moves from
  // by_ind[4] to geno[2].
  for (std::size_t j = 0; j < nind; ++j)
    for (std::size_t m = 0; m < nm; ++m) t.geno[m * nind + j] = by_ind[j * nm + m];
}

// csvr: a row per phenotype, then a row per marker; the individuals are the columns.
void read_csvr_rows(table_lines &in, rqtl_table &t, const code_reader &code) {
  const std::string &path = in.name();
  std::string line;
  std::size_t nfield = 0, first = 0;
  while (in.next(line)) {
    if (trimmed(line).empty()) continue;
    std::vector<std::string> f = csv_fields(line);
    if (nfield == 0) {
      nfield = f.size();
      if (nfield < 3 || !f[1].empty()) fail(path, in.line_number(), "no phenotype row (its chromosome must be empty)");
      // The first row fixes the layout for the whole file. "id,,,A,B" has an empty third field, so
      // positions are present and individuals start at field 3; "id,,A,B" has none and they start
      // at field 2.
      t.positions = f[2].empty();
      first = t.positions ? 3 : 2;
      if (nfield <= first) fail(path, in.line_number(), "holds no individual");
    }
    if (f.size() != nfield)
      fail(path, in.line_number(), std::to_string(f.size()) + " fields where the first row has " + std::to_string(nfield));
    if (f[1].empty()) {  // a phenotype
      // The IDs are fixed at the first marker, so a phenotype row after it could no longer supply
      // them.
      if (!t.markers.empty()) fail(path, in.line_number(), "phenotype \"" + f[0] + "\" after the first marker");
      t.pheno_names.push_back(f[0]);
      // Makes the entries at the first phenotype and changes nothing later. Each row then adds one
      // value to every individual, which gives the same layout as read_csv_rows.
      t.pheno.resize(nfield - first);
      for (std::size_t j = 0; j < nfield - first; ++j) t.pheno[j].push_back(f[first + j]);
      continue;
    }
    // True at the first marker row, when all phenotypes are in. The IDs must exist before the
    // genotypes are read, since that loop runs over t.ids.
    if (t.ids.empty()) {
      find_ids(t);
      for (std::size_t j = 0; j < nfield - first; ++j) {
        t.ids.push_back(t.id_column >= 0 ? t.pheno[j][std::size_t(t.id_column)] : std::to_string(j + 1));
        if (t.ids.back().empty()) fail(path, in.line_number(), "individual " + std::to_string(j + 1) + " has no ID");
      }
    }
    rqtl_marker m{f[0], f[1], t.positions ? f[2] : "", in.line_number()};
    if (t.positions) check_position(m, path, in.line_number());
    // A row is already one marker across all individuals, so it is appended as it stands, with no
    // turning at the end.
    for (std::size_t j = 0; j < t.ids.size(); ++j) t.geno.push_back(code(f[first + j], m.line, m.name, t.ids[j]));
    t.markers.push_back(std::move(m));
  }
  if (nfield == 0) fail(path, 0, "is empty");
}

}  // namespace

namespace {

// csvr when the second field of the first row is empty (the chromosome of a phenotype) and the
// first field of the second row is not (a name); csv has its names in the first row and an empty
// field first in the second (the chromosome row).
bool looks_csvr(const std::vector<std::string> &lines) {
  // With fewer than two lines to go by, the table is taken as csv.
  if (lines.size() < 2) return false;
  std::vector<std::string> a = csv_fields(lines[0]), b = csv_fields(lines[1]);
  return a.size() >= 2 && a[1].empty() && !b.empty() && !b[0].empty();
}

}  // namespace

rqtl_table read_rqtl(const std::string &path, rqtl_form form, const std::vector<std::string> &codes) {
  std::unique_ptr<line_reader> input = open_text(path);
  table_lines in(*input);
  rqtl_table t;
  // Done even when the form is given, because the error message below uses the guess; the reader
  // functions get the two lines again from next().
  const bool seen_csvr = looks_csvr(in.peek(2));
  t.csvr = form == rqtl_form::detect ? seen_csvr : form == rqtl_form::csvr;
  code_reader code(path, codes);
  try {
    if (t.csvr)
      read_csvr_rows(in, t, code);
    else
      read_csv_rows(in, t, code);
  } catch (const input_error &e) {
    // The hint is added only when the caller's form goes against the guess: csv asked for on a
    // table that looks like csvr ends with "the file looks like csvr: --format csvr".
    if (form == rqtl_form::detect || seen_csvr == t.csvr) throw;
    throw input_error(std::string(e.what()) + "; the file looks like " + (seen_csvr ? "csvr" : "csv") +
                      ": --format " + (seen_csvr ? "csvr" : "csv"));
  }
  if (t.ids.empty()) fail(path, 0, "holds no individual");
  return t;
}

void write_phenotypes(output_file &out, const rqtl_table &t) {
  std::string o;
  auto row = [&](const std::vector<std::string> &f, const std::string &id) {
    // read_phenotypes insists on an "id" column, so a table without one gets its IDs written in
    // front. With no phenotypes the ID ends the line itself.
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
  // As in find_ids, the first "id" column counts and later ones are ordinary phenotypes.
  for (std::size_t k = 0; k < p.names.size(); ++k)
    if (is_id(p.names[k]) && p.id_column < 0) p.id_column = int(k);
  if (p.id_column < 0) fail(path, in.lines[0], "no \"id\" column");
  // The name row is left out, so rows[0] is the first individual.
  p.rows.assign(in.rows.begin() + 1, in.rows.end());
  return p;
}

std::string phenotypes_line(const std::string &file) { return pheno_start + file; }

std::string named_phenotypes(const std::vector<std::string> &lines) {
  const std::string start = "; phenotype file:";
  for (const std::string &l : lines) {
    std::string t = trimmed(l);
    // The first matching line ends the search, even if no file name follows the colon.
    if (t.compare(0, start.size(), start) == 0) return trimmed(t.substr(start.size()));
  }
  return "";
}

void write_rqtl(output_file &out, const rqtl_out &t, bool csvr) {
  const std::size_t nphe = t.pheno_names.size(), nm = t.markers.size(), nind = t.pheno.size();
  const bool pos = !t.positions.empty();
  std::string o;
  auto flush = [&] {
    // Called after each row, so the buffer stays near 1 MiB plus one row however large the table
    // is.
    if (o.size() > (1u << 20)) {
      out.write(o);
      o.clear();
    }
  };
  if (!csvr) {
    auto head = [&](const std::vector<std::string> *phe, const std::vector<std::string> &m) {
      // Without phe the phenotype fields stay empty, which is how the reader tells phenotype
      // columns and a position row.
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
      // Each value below brings its own comma, so "id" becomes "id,,A" without positions and
      // "id,,,A" with them: an empty chromosome, then an empty position.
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
  // Writes what the last flush left, and the whole table when it never passed the limit.
  out.write(o);
}

}  // namespace gx
