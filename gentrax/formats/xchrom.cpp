// The X chromosome as R/qtl holds it: the sex lines, the coding of an imported X and its way back.
#include "gentrax/formats/xchrom.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <set>

#include "gentrax/formats/rqtlfile.h"

namespace gx {

// The match is exact but for case: "chrX" does not count as X.
bool is_x_name(std::string_view chrom) { return chrom == "X" || chrom == "x"; }

// A cross without sexes has no X group, whatever its groups are called, so its X is handled like
// an autosome. The test for a negative g must come before the cast to size_t.
bool is_x_group(const cross &c, int g) {
  return !c.sexes.empty() && g >= 0 && std::size_t(g) < c.groups.size() && !c.groups[std::size_t(g)].unmapped &&
         is_x_name(c.groups[std::size_t(g)].name);
}

// An X group with a count of zero does not make the cross one with an X.
bool has_x(const cross &c) {
  for (std::size_t g = 0; g < c.groups.size(); ++g)
    if (c.groups[g].count && is_x_group(c, int(g))) return true;
  return false;
}

std::vector<bool> autosomal_loci(const cross &c) {
  std::vector<bool> keep(c.nloc(), true);
  for (std::size_t l = 0; l < c.nloc(); ++l) keep[l] = !is_x_group(c, c.loci[l].group);
  return keep;
}

namespace {

// Shared by sex_line and parse_sex_line, so that what the one writes the other recognises.
constexpr std::string_view sex_start = "; sex of individual ";

}  // namespace

// Individual 12 with both bits set gives "; sex of individual 12: male, pgm 1" for an F2; without
// f2 the pgm bit is not written. A change of wording here needs the same change in parse_sex_line.
std::string sex_line(std::size_t number, std::uint8_t sex, bool f2) {
  std::string s = std::string(sex_start) + std::to_string(number) + ": " + (sex & sex_male ? "male" : "female");
  if (f2) s += sex & sex_pgm1 ? ", pgm 1" : ", pgm 0";
  return s;
}

// The reverse of sex_line, with trailing white space passed over. number and sex are set only on
// success, so a caller's values survive a line of another kind.
bool parse_sex_line(std::string_view line, std::size_t &number, std::uint8_t &sex) {
  while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.remove_suffix(1);
  if (line.substr(0, sex_start.size()) != sex_start) return false;
  std::size_t i = sex_start.size(), n = 0, digits = 0;
  // At most ten digits are taken, which keeps n from overflowing; an eleventh digit then fails the
  // test for ": ".
  while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])) && digits < 10)
    n = n * 10 + std::size_t(line[i++] - '0'), ++digits;
  if (digits == 0 || line.substr(i, 2) != ": ") return false;
  std::string_view rest = line.substr(i + 2);
  std::uint8_t s = 0;
  if (rest.substr(0, 4) == "male") {
    s = sex_male;
    rest.remove_prefix(4);
  } else if (rest.substr(0, 6) == "female") {
    rest.remove_prefix(6);
  } else {
    return false;
  }
  // A missing pgm part and ", pgm 0" both leave the bit clear; other text after the sex refuses
  // the line.
  if (rest == ", pgm 1")
    s |= sex_pgm1;
  else if (!rest.empty() && rest != ", pgm 0")
    return false;
  number = n;
  sex = s;
  return true;
}

std::string x_coding_line(pop type) {
  return type == pop::F2 ? "; chromosome X as R/qtl holds it: a = AA or AY, h = AB or BY (females of pgm 1: a = BB)"
                         : "; chromosome X as R/qtl holds it: a = AA or AY, h = AB or BY";
}

namespace {

bool na_text(const std::string &s) { return s.empty() || s == "-" || s == "NA"; }

// The whole text must be consumed, so "1x" is no number. v is overwritten even when the result is
// false.
bool number_text(const std::string &s, double &v) {
  char *end = nullptr;
  v = std::strtod(s.c_str(), &end);
  return !s.empty() && *end == '\0';
}

// name must be three lower-case letters: the length is fixed at 3 and only the table's side is
// lowered. The first matching column wins; -1 means none.
int column(const rqtl_table &t, const char *name) {
  for (std::size_t k = 0; k < t.pheno_names.size(); ++k) {
    const std::string &n = t.pheno_names[k];
    if (n.size() == 3 && std::equal(n.begin(), n.end(), name, [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) == b;
        }))
      return int(k);
  }
  return -1;
}

bool starts_with(const std::string &s, char lower_letter) {
  return !s.empty() && std::tolower(static_cast<unsigned char>(s[0])) == lower_letter;
}

std::string upper(std::string s) {
  for (char &ch : s) ch = char(std::toupper(static_cast<unsigned char>(ch)));
  return s;
}

// A column as R reads it: numbers when every value given is one (NaN where missing), else
// the index of its text among the sorted levels (as a factor is numbered; -1 where missing).
struct pheno_values {
  // Decides which half to read: value is meaningful only while this holds, level serves the text
  // columns. A column with nothing but missing values stays numeric.
  bool numeric = true;
  std::vector<double> value;   // NaN: missing
  std::vector<std::string> levels;
  std::vector<int> level;      // -1: missing
};

// Two passes, because an index is known only once the full set of levels is sorted: "m", "f", "NA"
// give the levels f, m and the indices 1, 0, -1.
pheno_values values(const rqtl_table &t, int k) {
  pheno_values v;
  std::set<std::string> lev;
  for (const auto &row : t.pheno) {
    const std::string &s = row[std::size_t(k)];
    double d = NAN;
    if (!na_text(s)) {
      lev.insert(s);
      if (!number_text(s, d)) v.numeric = false;
    }
    v.value.push_back(d);
  }
  v.levels.assign(lev.begin(), lev.end());
  for (const auto &row : t.pheno) {
    const std::string &s = row[std::size_t(k)];
    v.level.push_back(na_text(s) ? -1 : int(std::lower_bound(v.levels.begin(), v.levels.end(), s) - v.levels.begin()));
  }
  return v;
}

// getsex: 0 female, 1 male, -1 missing; empty when there is no usable column.
std::vector<int> read_sex(const rqtl_table &t, std::vector<std::string> &notes) {
  int k = column(t, "sex");
  if (k < 0) return {};
  pheno_values v = values(t, k);
  const std::size_t n = t.pheno.size();
  std::vector<int> sex(n, -1);
  const std::string ignored = "sex ignored";
  if (v.numeric) {
    for (std::size_t j = 0; j < n; ++j) {
      if (std::isnan(v.value[j])) continue;
      if (v.value[j] != 0 && v.value[j] != 1) {
        notes.push_back("sex column should be coded as 0=female 1=male; " + ignored);
        return {};
      }
      sex[j] = int(v.value[j]);
    }
  } else if (v.levels.size() == 1) {
    std::string l = upper(v.levels[0]);
    if (l == "F" || l == "FEMALE")
      sex.assign(n, 0);
    else if (l == "M" || l == "MALE")
      sex.assign(n, 1);
    else {
      notes.push_back("sex column should be coded as 0=female 1=male; " + ignored);
      return {};
    }
  } else if (v.levels.size() > 2) {
    notes.push_back("sex column should be coded as a two-level factor; " + ignored);
    return {};
  } else {
    // A column that is not numeric has at least one level, so exactly two remain here. One must
    // start with f and the other with m, in either case: "Female" and "male" give male = 1.
    bool f = starts_with(v.levels[0], 'f') || starts_with(v.levels[1], 'f');
    int male = starts_with(v.levels[0], 'm') ? 0 : starts_with(v.levels[1], 'm') ? 1 : -1;
    if (!f || male < 0) {
      notes.push_back("levels in the sex column not understood; " + ignored);
      return {};
    }
    for (std::size_t j = 0; j < n; ++j)
      if (v.level[j] >= 0) sex[j] = v.level[j] == male ? 1 : 0;
  }
  long missing = std::count(sex.begin(), sex.end(), -1);
  if (missing) {
    // Missing sexes take the sex of the others if those agree, else female: 1, 1, -1 is filled
    // with 1, but 1, 0, -1 with 0. If no sex is known both flags hold and fill is 0.
    bool all_male = std::none_of(sex.begin(), sex.end(), [](int s) { return s == 0; });
    bool all_female = std::none_of(sex.begin(), sex.end(), [](int s) { return s == 1; });
    int fill = all_male && !all_female ? 1 : 0;
    notes.push_back(std::to_string(missing) + " individuals with missing sex; assuming they are " +
                    (fill ? "male like the others" : all_female ? "female like the others" : "female"));
    for (int &s : sex)
      if (s < 0) s = fill;
  }
  return sex;
}

// Gives 0 or 1 per individual, or an empty vector when there is no usable column, which the F2
// coding takes as "no pgm". One value outside 0 and 1 discards the whole column.
std::vector<int> read_pgm(const rqtl_table &t, std::vector<std::string> &notes) {
  int k = column(t, "pgm");
  if (k < 0) return {};
  pheno_values v = values(t, k);
  const std::size_t n = t.pheno.size();
  std::vector<int> pgm(n, -1);
  for (std::size_t j = 0; j < n; ++j) {
    // A text column counts by its sorted levels: "A" and "B" become 0 and 1, while a third level
    // gives 2 and is refused below.
    double d = v.numeric ? v.value[j] : v.level[j] < 0 ? NAN : double(v.level[j]);
    if (std::isnan(d)) continue;
    if (d != 0 && d != 1) {
      notes.push_back("pgm column should be coded as 0/1; pgm ignored");
      return {};
    }
    pgm[j] = int(d);
  }
  long missing = std::count(pgm.begin(), pgm.end(), -1);
  if (missing) {
    // The second test matters when every value is missing: no zero is found then either, and the
    // fill must still be 0.
    const bool ones = std::none_of(pgm.begin(), pgm.end(), [](int p) { return p == 0; }) &&
                      std::any_of(pgm.begin(), pgm.end(), [](int p) { return p == 1; });
    notes.push_back(std::to_string(missing) + " individuals with missing pgm; assuming " +
                    (ones ? "pgm 1 like the others" : "pgm 0"));
    for (int &p : pgm)
      if (p < 0) p = ones ? 1 : 0;
  }
  return pgm;
}

// The X genotypes of the table: one view per individual over the X markers.
class x_view {
 public:
  // Holds references, so the table and the marker list must outlive the view, and recode changes
  // the caller's genotypes in place.
  x_view(rqtl_table &t, const std::vector<std::size_t> &markers) : t_(t), m_(markers), n_(t.ids.size()) {}
  // Genotypes lie marker by marker: with 3 individuals, individual 1 at marker 2 is element 2 * 3
  // + 1 = 7. k counts X markers, and m_ turns it into the table's marker number.
  std::uint8_t &at(std::size_t j, std::size_t k) { return t_.geno[m_[k] * n_ + j]; }
  std::size_t nind() const { return n_; }
  std::size_t nmark() const { return m_.size(); }
  // Does any X genotype of the individuals where pick(j) holds equal code?
  template <class Pick>
  bool any(Pick pick, std::uint8_t code) {
    for (std::size_t j = 0; j < n_; ++j)
      if (pick(j))
        for (std::size_t k = 0; k < m_.size(); ++k)
          if (at(j, k) == code) return true;
    return false;
  }
  // Changes from into to (to g_missing1: counted) for the individuals where pick(j) holds.
  template <class Pick>
  long recode(Pick pick, std::uint8_t from, std::uint8_t to) {
    // Callers that chain recodes must clear a code before another is turned into it, or the two
    // can no longer be told apart.
    long n = 0;
    for (std::size_t j = 0; j < n_; ++j)
      if (pick(j))
        for (std::size_t k = 0; k < m_.size(); ++k)
          if (at(j, k) == from) at(j, k) = to, ++n;
    return n;
  }
  // Are all X genotypes of the individuals where pick(j) holds among codes (or missing)?
  template <class Pick>
  bool only(Pick pick, std::initializer_list<std::uint8_t> codes) {
    // True also when there is nothing but missing genotypes, so the order in which callers test
    // their cases decides what such an X becomes.
    for (std::size_t j = 0; j < n_; ++j)
      if (pick(j))
        for (std::size_t k = 0; k < m_.size(); ++k) {
          std::uint8_t g = at(j, k);
          if (g != g_missing1 && std::find(codes.begin(), codes.end(), g) == codes.end()) return false;
        }
    return true;
  }

 private:
  rqtl_table &t_;
  const std::vector<std::size_t> &m_;
  std::size_t n_;
};

void omitted(std::vector<std::string> &notes, long n, const std::string &what, const std::string &whose = "") {
  if (n)
    notes.push_back("omitting " + std::to_string(n) + " " + what + (n == 1 ? "" : "s") + whose +
                    " (written as missing)");
}

// Males: a heterozygote is no genotype of theirs; BB is BY.
void code_males(x_view &x, const std::vector<int> &sex, std::vector<std::string> &notes) {
  auto male = [&](std::size_t j) { return sex[j] == 1; };
  // Heterozygotes must go before BB takes over their code: A, H, B becomes a, missing, h. In the
  // other order the BY calls would be erased as well.
  omitted(notes, x.recode(male, g_h, g_missing1), "male heterozygote genotype");
  x.recode(male, g_b, g_h);
}

// read.cross on a backcross: BB is no female genotype; without sexes, all males or all females.
bool code_bc(x_view &x, std::vector<int> &sex, std::vector<std::string> &notes) {
  const std::size_t n = x.nind();
  if (!sex.empty()) {
    code_males(x, sex, notes);
    omitted(notes, x.recode([&](std::size_t j) { return sex[j] == 0; }, g_b, g_missing1), "BB genotype", " from females");
    return true;
  }
  auto all = [](std::size_t) { return true; };
  // An X with nothing but AA fits both cases and counts as male, since this test comes first. When
  // neither case fits, nothing has been changed and false is returned.
  if (x.only(all, {g_a, g_b})) {
    notes.push_back("no sex column: assuming that all individuals are male");
    x.recode(all, g_b, g_h);
    sex.assign(n, 1);
  } else if (x.only(all, {g_a, g_h})) {
    notes.push_back("no sex column: assuming that all individuals are female");
    sex.assign(n, 0);
  } else {
    return false;
  }
  return true;
}

// read.cross on an F2 with sexes: females of pgm 0 are AA or AB, of pgm 1 BB or AB (their BB
// becomes a); without pgm the direction is told by the females' genotypes.
void code_f2_sexed(x_view &x, const std::vector<int> &sex, std::vector<int> &pgm, std::vector<std::string> &notes) {
  // Males are settled first, and from here on the recodes pick females alone. pgm may come in
  // empty; on return it has a value for each individual.
  const std::size_t n = x.nind();
  code_males(x, sex, notes);
  auto female = [&](std::size_t j) { return sex[j] == 0; };
  if (!pgm.empty()) {
    auto f0 = [&](std::size_t j) { return sex[j] == 0 && pgm[j] == 0; };
    auto f1 = [&](std::size_t j) { return sex[j] == 0 && pgm[j] == 1; };
    // Switched means that some female has the homozygote her pgm rules out and none has the one it
    // allows. f0 and f1 read pgm by reference, so after the flip they pick the exchanged groups.
    if ((x.any(f0, g_b) || x.any(f1, g_a)) && !x.any(f0, g_a) && !x.any(f1, g_b)) {
      notes.push_back("the 0/1 values of pgm appear to be switched; switching back");
      for (int &p : pgm) p = 1 - p;
    }
    omitted(notes, x.recode(f0, g_b, g_missing1), "BB genotype", " from females of pgm 0");
    // AA of pgm 1 has to be dropped before the next line turns BB into a, or the recoded genotypes
    // would be dropped with it.
    omitted(notes, x.recode(f1, g_a, g_missing1), "AA genotype", " from females of pgm 1");
    x.recode(f1, g_b, g_a);
    return;
  }
  pgm.assign(n, 0);
  // Without pgm, females showing BB but no AA are taken to come from the one direction, and pgm 1
  // is set for everybody, males included.
  if (x.any(female, g_b) && !x.any(female, g_a)) {
    pgm.assign(n, 1);
    x.recode(female, g_b, g_a);
  } else if (!(x.any(female, g_a) && !x.any(female, g_b)) && std::count(sex.begin(), sex.end(), 0)) {
    notes.push_back("individuals of each cross direction, but no pgm column: pgm inferred (probably poorly)");
    for (std::size_t j = 0; j < n; ++j) {
      // Picks one individual, so that the direction is judged female by female: one with A, B, H
      // is set to pgm 1 and becomes missing, a, h; one without BB keeps pgm 0 and her genotypes.
      auto one = [&](std::size_t i) { return i == j; };
      if (sex[j] != 0 || !x.any(one, g_b)) continue;
      pgm[j] = 1;
      x.recode(one, g_a, g_missing1);
      x.recode(one, g_b, g_a);
    }
  }
}

// read.cross on an F2 with pgm alone: all males when X holds only AA and BB, else all females.
void code_f2_pgm_alone(x_view &x, std::vector<int> &sex, std::vector<int> &pgm) {
  auto all = [](std::size_t) { return true; };
  auto p0 = [&](std::size_t j) { return pgm[j] == 0; };
  auto p1 = [&](std::size_t j) { return pgm[j] == 1; };
  if (x.only(all, {g_a, g_b})) {
    sex.assign(x.nind(), 1);
    x.recode(all, g_b, g_h);
    return;
  }
  // A heterozygote, or another code besides AA and BB, rules out the all-male reading, so
  // everybody is female from here.
  sex.assign(x.nind(), 0);
  // pgm switched: switched back (read.cross 1.58 then also gives the rows of the one group to the
  // individuals of the other; here each individual keeps its genotypes)
  if (x.only(p0, {g_h, g_b}) && x.only(p1, {g_a, g_h}))
    for (int &p : pgm) p = 1 - p;
  // p0 and p1 follow a flip of pgm made above. AA is cleared before BB becomes a, as in
  // code_f2_sexed.
  x.recode(p1, g_a, g_missing1);
  x.recode(p1, g_b, g_a);
  x.recode(p0, g_b, g_missing1);
}

// read.cross on an F2 with neither: one sex and direction that all of X fits, or none (false).
bool code_f2_unsexed(x_view &x, std::vector<int> &sex, std::vector<int> &pgm, std::vector<std::string> &notes) {
  const std::size_t n = x.nind();
  auto all = [](std::size_t) { return true; };
  // The order of the tests settles the X that fits several: AA alone is read as male, and
  // heterozygotes alone fit both female cases and are read as pgm 1. The tests only read, so a
  // false return leaves the genotypes as they were.
  if (x.only(all, {g_a, g_b})) {
    notes.push_back("no sex column: assuming that all individuals are male");
    x.recode(all, g_b, g_h);
    sex.assign(n, 1);
    pgm.assign(n, 0);
  } else if (x.only(all, {g_h, g_b})) {
    notes.push_back("no sex column: assuming that all individuals are female");
    x.recode(all, g_b, g_a);
    sex.assign(n, 0);
    pgm.assign(n, 1);
  } else if (x.only(all, {g_a, g_h})) {
    notes.push_back("no sex column: assuming that all individuals are female");
    sex.assign(n, 0);
    pgm.assign(n, 0);
  } else {
    return false;
  }
  return true;
}

// Only the case with neither column can fail; on true both sex and pgm are filled for every
// individual.
bool code_f2(x_view &x, std::vector<int> &sex, std::vector<int> &pgm, std::vector<std::string> &notes) {
  if (!sex.empty())
    code_f2_sexed(x, sex, pgm, notes);
  else if (!pgm.empty())
    code_f2_pgm_alone(x, sex, pgm);
  else
    return code_f2_unsexed(x, sex, pgm, notes);
  return true;
}

}  // namespace

// Recodes the X genotypes of t in place and returns the sexes needed to read them again. read_sex
// and read_pgm count the phenotype rows while x_view counts the ids, so the table must have one
// row per id, in the same order.
x_import code_x(rqtl_table &t, pop type) {
  x_import r;
  std::vector<std::size_t> markers;
  for (std::size_t m = 0; m < t.markers.size(); ++m)
    if (is_x_name(t.markers[m].chrom)) markers.push_back(m);
  // Without X markers, or for another type of cross, the table is untouched and r.any stays false.
  if (markers.empty() || (type != pop::BC1 && type != pop::F2)) return r;
  r.any = true;
  std::vector<int> sex = read_sex(t, r.notes), pgm;
  if (type == pop::F2) pgm = read_pgm(t, r.notes);
  x_view x(t, markers);
  bool ok = type == pop::BC1 ? code_bc(x, sex, r.notes) : code_f2(x, sex, pgm, r.notes);
  // No sex assignment fits the X: the genotypes are unchanged, r.sexes stays empty, and left_out
  // tells the caller.
  if (!ok) {
    r.left_out = true;
    return r;
  }
  long other = 0;
  // Runs after the coding, when a valid BB has already become a or h, so what still holds one of
  // these codes has no place on the coded X.
  for (std::uint8_t from : {g_b, g_c, g_d}) other += x.recode([](std::size_t) { return true; }, from, g_missing1);
  omitted(r.notes, other, "additional genotype", " (partly known, C or D)");
  r.sexes.resize(t.ids.size());
  // Packs both values into one byte per individual; for a backcross pgm is empty and its bit stays
  // clear.
  for (std::size_t j = 0; j < t.ids.size(); ++j)
    r.sexes[j] = std::uint8_t((sex[j] == 1 ? sex_male : 0) | (!pgm.empty() && pgm[j] == 1 ? sex_pgm1 : 0));
  return r;
}

// Undoes the coding for output. The code alone is ambiguous: a is "A" for a male but "B" for an F2
// female of pgm 1, and h is "B" for a male but "H" for a female. Other codes give "-".
const char *x_rqtl_code(pop type, std::uint8_t sex, std::uint8_t code) {
  if (code != g_a && code != g_h) return "-";
  if (sex & sex_male) return code == g_a ? "A" : "B";
  if (type == pop::F2 && (sex & sex_pgm1)) return code == g_a ? "B" : "H";
  return code == g_a ? "A" : "H";
}

// Numbers the genotypes so that sex and direction stay distinct: females 0 and 1, F2 females of
// pgm 1 have 3 for a and 2 for h, males 4 and 5. The male test comes first, so a male's pgm has no
// effect; -1 means no usable genotype.
int x_class(pop type, std::uint8_t sex, std::uint8_t code) {
  if (code != g_a && code != g_h) return -1;
  if (sex & sex_male) return code == g_a ? 4 : 5;
  if (type == pop::F2 && (sex & sex_pgm1)) return code == g_a ? 3 : 2;
  return code == g_a ? 0 : 1;
}

}  // namespace gx
