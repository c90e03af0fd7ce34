// The code tables of the data model and the operations on a whole cross.
#include "gentrax/base/model.h"

#include <cctype>
#include <cstdlib>

namespace gx {

// Uses the enum value as the row number, so the enumerators of pop must stand in the order of the
// rows; a new type needs its place in both.
const pop_rec &pop_info(pop p) {
  return pop_table[std::size_t(p)];
}

// The size test comes first, so that b[i] stays in range. tolower needs the cast because a
// negative char is outside its domain.
static bool same_text(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// The first row that fits wins. A type without a generation must match the whole text, the others
// match as a prefix with a number behind it. type and generation are written only when the result
// is true.
bool parse_pop(std::string_view text, pop &type, int &generation) {
  for (const auto &r : pop_table) {
    std::string_view name = r.text;
    if (!r.has_generation) {
      if (same_text(text, name)) {
        type = pop(r.code);
        generation = 0;
        return true;
      }
      continue;
    }
    // Text no longer than the name is passed over, so a name that needs a generation never matches
    // without one; "RI8" leaves "8".
    if (text.size() <= name.size() || !same_text(text.substr(0, name.size()), name)) continue;
    // strtol needs a terminated string, which a string_view does not promise, hence the copy.
    std::string rest(text.substr(name.size()));
    char *end = nullptr;
    long g = std::strtol(rest.c_str(), &end, 10);
    // A stray character after the number or a generation outside 0 to 999 ends the search at once;
    // later rows are not tried.
    if (*end != '\0' || g < 0 || g > 999) return false;
    type = pop(r.code);
    generation = int(g);
    return true;
  }
  return false;
}

std::string pop_text(pop type, int generation) {
  const pop_rec &r = pop_info(type);
  return r.has_generation ? r.text + std::to_string(generation) : std::string(r.text);
}

// Brings the spellings of one genotype to a single form before the comparison with the tables:
// "U", "u" and "." become "-", and "A" becomes "a".
static char fold_genotype_char(char ch) {
  if (ch == '.' || ch == 'u' || ch == 'U') return '-';
  return char(std::tolower(static_cast<unsigned char>(ch)));
}

// The codes of every one-letter and two-letter form, looked up once: reading a genotype is one
// table access.
namespace {
struct genotype_tables {
  std::uint8_t one[256];
  std::uint8_t two[256 * 256];
  genotype_tables() {
    for (int a = 0; a < 256; ++a) {
      // Preset, so that a byte that fits no row stays g_error.
      one[a] = g_error;
      char f = fold_genotype_char(char(a));
      for (const auto &r : genotype1_table)
        if (r.text[0] == f) {
          one[a] = r.code;
          break;
        }
    }
    for (int a = 0; a < 256; ++a)
      for (int b = 0; b < 256; ++b) {
        // The same index as in genotype_code: "ab" is 97 * 256 + 98 = 24930. "AB" has its own
        // entry, 16706, which gets the same code through folding.
        std::uint8_t &t = two[a * 256 + b];
        t = g_error;
        char fa = fold_genotype_char(char(a)), fb = fold_genotype_char(char(b));
        for (const auto &r : genotype2_table)
          if (r.text[0] == fa && r.text[1] == fb) {
            t = r.code;
            break;
          }
      }
  }
};
const genotype_tables &tables() {
  // Built on the first call, which C++ guards against concurrent callers, and kept until the
  // program ends, so the pointers handed out below stay valid.
  static const genotype_tables t;
  return t;
}
}  // namespace

const std::uint8_t *genotype1_codes() { return tables().one; }
const std::uint8_t *genotype2_codes() { return tables().two; }

// One-letter codes are row numbers of genotype1_table, so its rows must stand in code order;
// two-letter codes are searched for and need no order.
std::string_view genotype_text(bool two_letter, std::uint8_t code) {
  if (code == g_error) return two_letter ? "??" : "?";
  if (!two_letter) return code < 6 ? genotype1_table[code].text : "?";
  for (const auto &r : genotype2_table)
    if (r.code == code) return r.text;
  return "??";
}

std::string id_line(std::size_t number, const std::string &id) {
  return "; individual " + std::to_string(number) + ": " + id;
}

bool parse_id_line(std::string_view line, std::size_t &number, std::string &id) {
  constexpr std::string_view start = "; individual ";
  if (line.substr(0, start.size()) != start) return false;
  std::size_t i = start.size(), n = 0, digits = 0;
  // At most ten digits are taken, which keeps n below 10^10. An eleventh digit stays at i, where
  // the ": " test then refuses the line.
  while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])) && digits < 10) {
    n = n * 10 + std::size_t(line[i] - '0');
    ++i, ++digits;
  }
  if (digits == 0 || line.substr(i, 2) != ": ") return false;
  std::string_view rest = line.substr(i + 2);
  while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.back()))) rest.remove_suffix(1);
  if (rest.empty()) return false;
  number = n;
  id.assign(rest);
  return true;
}

void count_groups(cross &c) {
  for (auto &g : c.groups) g.first = g.count = 0;
  // Runs from the last locus to the first, so the final write to first is the lowest index. Groups
  // 0, 0, 1 give group 1 first = 2, count = 1 and group 0 first = 0, count = 2.
  for (std::size_t l = c.loci.size(); l-- > 0;) {
    group &g = c.groups[std::size_t(c.loci[l].group)];
    g.first = l;
    ++g.count;
  }
}

void keep(cross &c, const std::vector<bool> &keep_locus, const std::vector<bool> &keep_individual) {
  const std::size_t nind = c.nind;
  std::vector<std::size_t> cols;
  for (std::size_t j = 0; j < nind; ++j)
    if (keep_individual.empty() || keep_individual[j]) cols.push_back(j);
  // without IDs the individuals are known by their numbers, which must survive a removal
  if (c.ids.empty() && cols.size() < nind)
    for (std::size_t j = 0; j < nind; ++j) c.ids.push_back(std::to_string(j + 1));
  // The new vectors are filled beside the old ones, because c.row(l) needs the old geno and nind
  // until the loop is over.
  std::vector<locus> loci;
  std::vector<std::uint8_t> geno;
  geno.reserve(cols.size() * c.loci.size());
  std::vector<std::string> carried;  // comment lines of dropped loci
  for (std::size_t l = 0; l < c.loci.size(); ++l) {
    locus &lc = c.loci[l];
    if (!keep_locus.empty() && !keep_locus[l]) {
      carried.insert(carried.end(), lc.pre.begin(), lc.pre.end());
      continue;
    }
    if (!carried.empty()) {
      // The carried lines go above the locus's own, which keeps the file order; after the swap and
      // clear the next dropped locus starts with an empty list.
      carried.insert(carried.end(), lc.pre.begin(), lc.pre.end());
      lc.pre.swap(carried);
      carried.clear();
    }
    const std::uint8_t *r = c.row(l);
    for (std::size_t j : cols) geno.push_back(r[j]);
    loci.push_back(std::move(lc));
  }
  // Lines of loci dropped after the last kept one have no locus to move to, so they go to the
  // front of the tail.
  c.tail.insert(c.tail.begin(), carried.begin(), carried.end());
  if (!c.ids.empty()) {
    std::vector<std::string> ids;
    for (std::size_t j : cols) ids.push_back(c.ids[j]);
    c.ids.swap(ids);
  }
  if (!c.sexes.empty()) {
    std::vector<std::uint8_t> sexes;
    for (std::size_t j : cols) sexes.push_back(c.sexes[j]);
    c.sexes.swap(sexes);
  }
  c.loci.swap(loci);
  c.geno.swap(geno);
  c.nind = cols.size();
  // Groups that lost every locus remain in c.groups with a count of 0, so users of first must look
  // at count before they index loci.
  count_groups(c);
}

}  // namespace gx
