// Reader and writer of the locus genotype file in the ordinary layout.
#include "gentrax/formats/locfile.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "common/pipeline.h"
#include "gentrax/base/error.h"
#include "gentrax/formats/textin.h"
#include "gentrax/formats/xchrom.h"
#include "gentrax/base/text.h"

namespace gx {

namespace {

bool blank(char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\f' || ch == '\v'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// An empty line or a comment line: it stands between records and is kept as written.
bool is_comment(std::string_view line) {
  std::string_view t = trim(line);
  return t.empty() || t[0] == ';';
}

bool parse_count(std::string_view text, std::size_t &n) {
  if (text.empty() || text.size() > 12) return false;
  n = 0;
  for (char ch : text) {
    if (!std::isdigit(static_cast<unsigned char>(ch))) return false;
    n = n * 10 + std::size_t(ch - '0');
  }
  return true;
}

// "; linkage group  3 (chr3):", "; linkage group  2:" and "; unmapped loci:"
bool parse_heading(std::string_view line, group &g) {
  std::string_view t = trim(line);
  if (t == "; unmapped loci:") {
    g = group{};
    g.unmapped = g.heading = true;
    return true;
  }
  constexpr std::string_view start = "; linkage group";
  if (t.substr(0, start.size()) != start || t.back() != ':') return false;
  t.remove_prefix(start.size());
  t.remove_suffix(1);
  t = trim(t);
  std::size_t i = 0;
  while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i;
  std::size_t number;
  if (!parse_count(t.substr(0, i), number)) return false;
  std::string_view rest = trim(t.substr(i));
  std::string name;
  if (!rest.empty()) {
    if (rest.front() != '(' || rest.back() != ')') return false;
    name.assign(rest.substr(1, rest.size() - 2));
  }
  g = group{};
  g.number = int(number);
  g.name = name;
  g.heading = true;
  return true;
}

// "; 4 removed individuals:  3-5 9" as gxdma writes it: the numbers removed, from 1.
bool parse_removal_line(std::string_view line, std::vector<std::size_t> &removed) {
  std::string_view t = trim(line);
  if (t.substr(0, 2) != "; ") return false;
  std::size_t colon = t.find(':');
  if (colon == std::string_view::npos) return false;
  std::string_view head = t.substr(2, colon - 2);
  std::size_t sp = head.find(' ');
  std::size_t count;
  if (sp == std::string_view::npos || !parse_count(head.substr(0, sp), count)) return false;
  std::string_view what = head.substr(sp + 1);
  if (what != "removed individual" && what != "removed individuals") return false;
  removed.clear();
  std::string_view list = t.substr(colon + 1);
  std::size_t i = 0, last = 0;
  while (i < list.size()) {
    if (blank(list[i])) {
      ++i;
      continue;
    }
    bool range = list[i] == '-';
    if (range) ++i;
    std::size_t j = i;
    while (j < list.size() && std::isdigit(static_cast<unsigned char>(list[j]))) ++j;
    std::size_t n;
    if (!parse_count(list.substr(i, j - i), n)) return false;
    if (range) {
      if (removed.empty() || n < last) return false;
      for (std::size_t k = last + 1; k <= n; ++k) removed.push_back(k);
    } else {
      removed.push_back(n);
    }
    last = n;
    i = j;
  }
  return removed.size() == count;
}

// The per-individual values of a block that begins at line `begin` of `top`, less the individuals
// that gxdma removed since it was written. Returns the line where a renewed block goes: above the
// removals applied.
template <class T>
std::size_t apply_removals(const std::vector<std::string> &top, std::size_t begin, std::vector<T> &values,
                           const std::string &file) {
  std::size_t anchor = begin;
  std::vector<std::size_t> removed;
  // gxdma writes its own lines above the copied ones: the removal nearest the block came first
  for (std::size_t i = begin; i-- > 0;) {
    if (!parse_removal_line(top[i], removed)) continue;
    std::vector<bool> gone(values.size(), false);
    for (std::size_t r : removed) {
      if (r < 1 || r > values.size())
        fail(file, long(i + 1), "removes individual " + std::to_string(r) + " of " + std::to_string(values.size()));
      gone[r - 1] = true;
    }
    std::vector<T> kept;
    for (std::size_t j = 0; j < values.size(); ++j)
      if (!gone[j]) kept.push_back(values[j]);
    values.swap(kept);
    anchor = i;
  }
  return anchor;
}

// The sex block ("; sex of individual 1: male"), numbered like the IDs, less the removals.
void read_sexes(cross &c, const std::string &file) {
  std::vector<std::uint8_t> sexes;
  std::size_t begin = 0, end = 0;
  for (std::size_t i = 0; i < c.top.size(); ++i) {
    std::size_t n;
    std::uint8_t sex;
    if (!parse_sex_line(trim(c.top[i]), n, sex)) {
      if (!sexes.empty()) break;
      continue;
    }
    if (sexes.empty()) begin = i;
    if (n != sexes.size() + 1)
      fail(file, long(i + 1), "individual " + std::to_string(n) + " where " + std::to_string(sexes.size() + 1) +
                                  " was expected in the list of sexes");
    sexes.push_back(sex);
    end = i + 1;
  }
  if (sexes.empty()) return;
  apply_removals(c.top, begin, sexes, file);
  if (sexes.size() != c.nind)
    fail(file, long(begin + 1), "the comment lines give the sexes of " + std::to_string(sexes.size()) + " individuals for " +
                                    std::to_string(c.nind) + " individuals");
  // the line on how X is coded heads the block and goes with it
  if (begin > 0 && c.top[begin - 1].compare(0, 20, x_coding_line(c.type).substr(0, 20)) == 0) --begin;
  c.sex_begin = begin;
  c.sex_end = end;
  c.sexes = c.sexes_read = sexes;
}

// The ID block of `top` and the removals that gxdma made after it was written; without a block,
// the numbers of the individuals before any removal.
void read_ids(cross &c, const std::string &file) {
  std::size_t begin = c.top.size(), end = begin;
  std::vector<std::string> ids;
  for (std::size_t i = 0; i < c.top.size(); ++i) {
    std::size_t n;
    std::string id;
    if (!parse_id_line(trim(c.top[i]), n, id)) {
      if (!ids.empty()) break;
      continue;
    }
    if (ids.empty()) begin = i;
    if (n != ids.size() + 1)
      fail(file, long(i + 1), "individual " + std::to_string(n) + " where " + std::to_string(ids.size() + 1) +
                                  " was expected in the list of IDs");
    ids.push_back(id);
    end = i + 1;
  }
  c.id_begin = begin;
  c.id_end = end;
  std::vector<std::size_t> removed;
  if (ids.empty()) {
    // without IDs the individuals are known by their numbers in the first data file, which the
    // removals of every gxdma run since then lead to
    c.id_begin = c.id_end = 0;
    std::size_t all = c.nind;
    bool any = false;
    for (const std::string &t : c.top)
      if (parse_removal_line(t, removed)) all += removed.size(), any = true;
    if (!any) return;
    for (std::size_t j = 0; j < all; ++j) ids.push_back(std::to_string(j + 1));
  }
  c.id_anchor = apply_removals(c.top, begin, ids, file);
  if (ids.size() != c.nind)
    fail(file, long(begin + 1), "the comment lines name " + std::to_string(ids.size()) + " individual IDs for " +
                                    std::to_string(c.nind) + " individuals");
  c.ids = ids;
  c.ids_read = ids;
}

struct header_values {
  bool name = false, popt = false, nloc = false, nind = false;
  std::size_t loci = 0;
  long nloc_line = 0, nind_line = 0;
};

// One instruction line "key = value"; false when the line is none.
bool read_instruction(cross &c, header_values &h, std::string_view line, const std::string &file, long lineno) {
  std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) return false;
  std::string key = lower(trim(line.substr(0, eq)));
  std::string_view value = trim(line.substr(eq + 1));
  std::size_t cut = 0;
  while (cut < value.size() && !blank(value[cut]) && value[cut] != ';') ++cut;
  value = value.substr(0, cut);
  if (key == "name") {
    c.popname.assign(value);
    h.name = true;
  } else if (key == "popt") {
    if (!parse_pop(value, c.type, c.generation))
      fail(file, lineno, "unknown population type \"" + std::string(value) + "\"");
    h.popt = true;
  } else if (key == "nloc" || key == "nind") {
    std::size_t n;
    if (!parse_count(value, n)) fail(file, lineno, key + " is not a number: \"" + std::string(value) + "\"");
    (key == "nloc" ? h.loci : c.nind) = n;
    (key == "nloc" ? h.nloc : h.nind) = true;
    (key == "nloc" ? h.nloc_line : h.nind_line) = lineno;
  } else if (key == "transpose" || key == "translate") {
    if (value != "0")
      fail(file, lineno, "the " + key + "d form is read by gxdma only; run gxdma first, it writes the ordinary layout");
  } else if (key != "skip") {
    return false;
  }
  return true;
}

// An error of a piece of the body, its line counted from the piece's first line.
struct piece_error {
  long line;
  std::string what;
};

// One piece of the body: whole records, parsed on a thread of their own. Loci before the piece's
// first heading have group -1: they belong to the group in force where the piece starts.
struct piece {
  std::vector<locus> loci;
  std::vector<group> groups;
  std::vector<std::uint8_t> geno;
  std::vector<std::uint64_t> hashes;   // of the names without regard to case
  std::vector<std::string> trailing;   // comment lines after the last record
  long lines = 0;
  bool failed = false;
  piece_error error{0, ""};
};

std::uint64_t name_hash(std::string_view name) {
  std::uint64_t h = 1469598103934665603ull;
  for (char ch : name) h = (h ^ std::uint64_t(std::tolower(static_cast<unsigned char>(ch)))) * 1099511628211ull;
  return h;
}

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

class record_reader {
 public:
  record_reader(piece &p, bool two, std::size_t nind) : p_(p), two_(two), nind_(nind), missing_(missing_code(two)) {
    for (int ch = 0; ch < 256; ++ch) one_letter_[ch] = genotype_code(false, std::string(1, char(ch)));
  }

  // Starts the record of a name line, whose record can take no more than `room` bytes.
  void start(std::string_view line, long lineno, std::vector<std::string> &pre, std::size_t room) {
    std::size_t i = 0;
    while (i < line.size() && !blank(line[i])) ++i;
    locus l;
    l.name.assign(line.substr(0, i));
    l.line = lineno;
    if (l.name.size() > 20) throw piece_error{lineno, "locus name \"" + l.name + "\" is longer than 20 characters"};
    if (room / (two_ ? 2 : 1) < nind_)  // refused before its row is made
      throw piece_error{lineno, "locus \"" + l.name + "\": the " + std::to_string(room) + " bytes left cannot hold the " +
                                    std::to_string(nind_) + " genotypes of nind"};
    for (const std::string &t : pre) {
      group g;
      if (parse_heading(t, g)) p_.groups.push_back(g);
    }
    l.group = int(p_.groups.size()) - 1;
    l.pre.swap(pre);
    p_.hashes.push_back(name_hash(l.name));
    p_.loci.push_back(std::move(l));
    p_.geno.resize(p_.geno.size() + nind_, missing_);
    have_ = 0;
    genotypes(line.data() + i, line.size() - i, lineno);
  }

  // Genotypes (and, before the first, annotations) of a continuation line.
  void genotypes(const char *p, std::size_t n, long lineno) {
    std::uint8_t *row = p_.geno.data() + (p_.loci.size() - 1) * nind_;
    locus &l = p_.loci.back();
    std::size_t i = 0;
    if (!two_) {
      // the run of blanks and valid codes that makes up nearly every line; the loop below takes
      // whatever else comes (annotations, comments, "?", too many genotypes). Locals, since the
      // stores into the row could otherwise alias the counter and the table.
      std::size_t have = have_;
      const std::size_t nind = nind_;
      std::uint8_t table[256];
      std::memcpy(table, one_letter_, sizeof table);
      for (; i < n; ++i) {
        const unsigned char ch = static_cast<unsigned char>(p[i]);
        if (ch == ' ') continue;
        const std::uint8_t code = table[ch];
        if (code == g_error || have == nind) break;
        row[have++] = code;
      }
      have_ = have;
    }
    while (i < n) {
      char ch = p[i];
      if (blank(ch)) {
        ++i;
        continue;
      }
      if (ch == ';') return;
      if (ch == '<' || ch == '{' || ch == '(') {
        char close = ch == '<' ? '>' : ch == '{' ? '}' : ')';
        std::size_t j = i + 1;
        while (j < n && p[j] != close) ++j;
        if (j == n)
          throw piece_error{lineno, "locus \"" + l.name + "\": annotation without its closing '" + close + "'"};
        std::string text(p + i + 1, j - i - 1);
        (ch == '<' ? l.seg : ch == '{' ? l.phase : l.clas) = text;
        i = j + 1;
        continue;
      }
      if (have_ == nind_)
        throw piece_error{lineno, "locus \"" + l.name + "\" has more than " + std::to_string(nind_) + " genotypes"};
      std::size_t w = two_ ? 2 : 1;
      if (i + w > n) throw piece_error{lineno, "locus \"" + l.name + "\": a genotype is cut by the line end"};
      row[have_++] = two_ ? genotype_code(true, std::string_view(p + i, w)) : one_letter_[static_cast<unsigned char>(ch)];
      i += w;
    }
  }

  bool complete() const { return have_ == nind_; }

  // The record that ended before all its genotypes came.
  [[noreturn]] void short_record() const {
    const locus &l = p_.loci.back();
    throw piece_error{l.line, "locus \"" + l.name + "\" has " + std::to_string(have_) + " genotypes, " +
                                  std::to_string(nind_) + " expected"};
  }

 private:
  piece &p_;
  bool two_;
  std::size_t nind_;
  std::uint8_t missing_;
  std::size_t have_ = 0;
  std::uint8_t one_letter_[256];  // code of every character, one genotype_code call each
};

// Parses whole records; the text starts with a name line. Line numbers count from 0.
void parse_piece(std::string_view text, bool two, std::size_t nind, piece &p) {
  record_reader rec(p, two, nind);
  std::vector<std::string> pending;
  long lineno = -1;
  try {
    for (std::size_t at = 0; at < text.size();) {
      std::size_t nl = text.find('\n', at);
      std::size_t end = nl == std::string_view::npos ? text.size() : nl;
      std::string_view line = text.substr(at, end - at);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      at = end + 1;
      ++lineno;
      if (is_comment(line)) {
        if (rec.complete() || p.loci.empty()) pending.emplace_back(line);
        continue;
      }
      if (!blank(line[0])) {
        if (!p.loci.empty() && !rec.complete()) rec.short_record();
        rec.start(line, lineno, pending, text.size() - std::size_t(line.data() - text.data()));
        continue;
      }
      rec.genotypes(line.data(), line.size(), lineno);
    }
    if (!p.loci.empty() && !rec.complete()) rec.short_record();
  } catch (const piece_error &e) {
    p.failed = true;
    p.error = e;
  }
  p.trailing.swap(pending);
  p.lines = lineno + 1;
}

// Indices of the loci by name without regard to case, for the names that stand twice.
class name_index {
 public:
  explicit name_index(std::size_t expected) { grow(expected); }

  // The locus with the same name as locus l, or -1.
  long add(const std::vector<locus> &loci, std::size_t l, std::uint64_t h) {
    if (2 * (used_ + 1) > slots_.size()) grow(slots_.size());
    for (std::size_t i = h & mask_;; i = (i + 1) & mask_) {
      auto &s = slots_[i];
      if (s.second == 0) {
        s = {h, std::uint32_t(l + 1)};
        ++used_;
        return -1;
      }
      if (s.first == h && same_name(loci[s.second - 1].name, loci[l].name)) return long(s.second - 1);
    }
  }

 private:
  void grow(std::size_t n) {
    std::size_t size = 16;
    while (size < 2 * n + 2) size *= 2;
    std::vector<std::pair<std::uint64_t, std::uint32_t>> old;
    old.swap(slots_);
    slots_.assign(size, {0, 0});
    mask_ = size - 1;
    for (const auto &s : old)
      if (s.second) {
        std::size_t i = s.first & mask_;
        while (slots_[i].second) i = (i + 1) & mask_;
        slots_[i] = s;
      }
  }
  std::vector<std::pair<std::uint64_t, std::uint32_t>> slots_;
  std::size_t mask_ = 0, used_ = 0;
};

// The pieces of the body joined in file order: names checked, groups placed, lines counted.
class body_builder {
 public:
  body_builder(cross &c, const std::string &file, long first_line, std::vector<std::string> pending,
               std::size_t expected)
      : c_(c), file_(file), start_(first_line), carried_(std::move(pending)), names_(expected) {}

  void add(piece &p) {
    const std::size_t base = c_.loci.size();
    for (std::size_t k = 0; k < p.loci.size(); ++k) {
      locus &l = p.loci[k];
      l.line += start_;
      c_.loci.push_back(std::move(l));
      long twin = names_.add(c_.loci, base + k, p.hashes[k]);
      if (twin >= 0)
        fail(file_, c_.loci.back().line, "locus \"" + c_.loci.back().name + "\" stands twice (also at line " +
                                             std::to_string(c_.loci[std::size_t(twin)].line) + ")");
    }
    if (p.failed) fail(file_, start_ + p.error.line, p.error.what);
    // the headings at the end of the piece before, then this piece's own groups
    for (const std::string &t : carried_) {
      group g;
      if (parse_heading(t, g)) c_.groups.push_back(g);
    }
    if (c_.groups.empty() && !p.loci.empty() && c_.loci[base].group < 0) c_.groups.push_back(group{});
    const int before = int(c_.groups.size()) - 1;
    c_.groups.insert(c_.groups.end(), p.groups.begin(), p.groups.end());
    for (std::size_t k = base; k < c_.loci.size(); ++k) {
      locus &l = c_.loci[k];
      l.group = l.group < 0 ? before : before + 1 + l.group;
    }
    if (!p.loci.empty()) {
      std::vector<std::string> &pre = c_.loci[base].pre;
      carried_.insert(carried_.end(), pre.begin(), pre.end());
      pre.swap(carried_);
      carried_.clear();
    }
    carried_.insert(carried_.end(), p.trailing.begin(), p.trailing.end());
    c_.geno.insert(c_.geno.end(), p.geno.begin(), p.geno.end());
    start_ += p.lines;
  }

  std::vector<std::string> &carried() { return carried_; }

 private:
  cross &c_;
  const std::string &file_;
  long start_;
  std::vector<std::string> carried_;
  name_index names_;
};

bool record_start(char ch) { return !blank(ch) && ch != '\n' && ch != ';'; }

// The body from the first record's name line on, in pieces of whole records parsed on
// `threads` threads and joined in file order.
void read_body(cross &c, line_reader &in, const std::string &first, long first_line,
               std::vector<std::string> pending, std::size_t expected, unsigned threads) {
  constexpr std::size_t piece_size = std::size_t(4) << 20;
  body_builder body(c, in.name(), first_line, std::move(pending), expected);
  const bool two = c.two_letter();
  const std::size_t nind = c.nind;
  std::string carry = first + "\n";
  bool more = true, last_read = false;
  // the next piece: whole records of about piece_size bytes (one record longer than that whole)
  auto next_piece = [&](std::string &text) {
    if (last_read) return false;
    text = std::move(carry);
    carry.clear();
    std::size_t want = piece_size, cut = 0;
    while (more) {
      while (more && text.size() < want) more = in.read_raw(text, want - text.size()) > 0;
      if (!more) break;
      for (std::size_t i = text.size() - 1; i > 0 && !cut; --i)
        if (text[i - 1] == '\n' && record_start(text[i])) cut = i;
      if (cut) break;
      want *= 2;
    }
    if (cut) {
      carry.assign(text, cut, std::string::npos);
      text.resize(cut);
    }
    last_read = !more;
    return true;
  };
  struct item {
    std::string text;
    piece p;
  };
  // a piece a thread being parsed and one being read: the memory of the text in flight
  pipeline::ordered<item>(
      threads, std::size_t(threads) + 1, [&](item &it) { return next_piece(it.text); },
      [&](item &it) {
        it.p = piece{};
        parse_piece(it.text, two, nind, it.p);
      },
      [&](item &it) {
        body.add(it.p);
        it.p = piece{};
      });
  c.tail.swap(body.carried());
}

}  // namespace

namespace {

// A header that claims more than the text can hold is refused before anything is made for it:
// every genotype takes a byte at least (two in the two-letter codes), every record a name and a
// line end. `bytes` is the size of the text, 0 when not known (a stream, a compressed file).
void check_claims(const cross &c, const header_values &h, std::uint64_t bytes, const std::string &file) {
  if (bytes == 0) return;
  const std::uint64_t per_locus = std::uint64_t(c.nind) * (c.two_letter() ? 2 : 1) + 2;
  if (c.nind > bytes || h.loci > bytes / per_locus) {
    const bool ind = c.nind > bytes;
    fail(file, ind ? h.nind_line : h.nloc_line,
         "the header claims nloc = " + std::to_string(h.loci) + " loci of nind = " + std::to_string(c.nind) +
             " individuals, more than the file's " + std::to_string(bytes) + " bytes can hold");
  }
}

cross read_loc_text(line_reader &in, unsigned threads, std::uint64_t bytes);

}  // namespace

cross read_loc(const std::string &path, unsigned threads) {
  std::uint64_t bytes = 0;
  std::unique_ptr<line_reader> input = open_text(path, &bytes);
  return read_loc_text(*input, threads, bytes);
}

cross read_loc(line_reader &in, unsigned threads) { return read_loc_text(in, threads, 0); }

namespace {

cross read_loc_text(line_reader &in, unsigned threads, std::uint64_t bytes) {
  cross c;
  const std::string &file = in.name();
  std::string line;
  header_values h;
  std::vector<std::string> pending;  // comment lines not yet placed
  bool instructions = false;
  long lineno = 0;
  // the header: comment lines, then the instructions
  for (;;) {
    if (!in.next(line)) fail(file, in.line_number(), "the file ends before its first locus");
    lineno = in.line_number();
    if (is_comment(line)) {
      pending.push_back(line);
      continue;
    }
    if (read_instruction(c, h, line, file, lineno)) {
      c.top.insert(c.top.end(), pending.begin(), pending.end());
      pending.clear();
      instructions = true;
      continue;
    }
    if (!instructions) fail(file, lineno, "no header: the file must start with its instructions (name, popt, nloc, nind)");
    break;
  }
  for (auto [given, key] : {std::pair{h.popt, "popt"}, {h.nloc, "nloc"}, {h.nind, "nind"}})
    if (!given) fail(file, lineno, std::string("the header has no ") + key + " instruction");
  check_claims(c, h, bytes, file);
  read_ids(c, file);
  read_sexes(c, file);
  // a header can claim what the body does not hold (the size of a stream is not known): the
  // tables grow with what is read
  const std::size_t likely = std::min<std::size_t>(h.loci, bytes ? std::size_t(1) << 24 : std::size_t(1) << 16);
  c.loci.reserve(likely);
  const std::size_t room = bytes ? std::size_t(1) << 32 : std::size_t(1) << 26;
  if (c.nind && likely <= room / c.nind) c.geno.reserve(likely * c.nind);
  read_body(c, in, line, lineno, std::move(pending), likely, threads ? threads : default_threads());
  if (c.loci.size() != h.loci)
    fail(file, 0, "nloc = " + std::to_string(h.loci) + ", but the file holds " + std::to_string(c.loci.size()) + " loci");
  count_groups(c);
  return c;
}

void put_record(std::string &o, const cross &c, std::size_t l) {
  const locus &lc = c.loci[l];
  for (const std::string &p : lc.pre) o.append(p).push_back('\n');
  o.append(lc.name);
  if (lc.name.size() < 20) o.append(20 - lc.name.size(), ' ');
  if (!lc.seg.empty()) o.append(" <").append(lc.seg).push_back('>');
  if (!lc.phase.empty()) o.append(" {").append(lc.phase).push_back('}');
  if (!lc.clas.empty()) o.append(" (").append(lc.clas).push_back(')');
  const std::uint8_t *r = c.row(l);
  const bool two = c.two_letter();
  if (!two) {
    // one letter a genotype: 50 a line after two blanks, a blank between groups of five
    static const std::string letters = [] {
      std::string t(256, '?');
      for (int k = 0; k < 256; ++k) t[std::size_t(k)] = genotype_text(false, std::uint8_t(k))[0];
      return t;
    }();
    std::size_t at = o.size();
    o.resize(at + c.nind + c.nind / 5 + 3 * (c.nind / 50) + 8);
    char *p = &o[at];
    for (std::size_t k = 0; k < c.nind; ++k) {
      if (k % 50 == 0) {
        *p++ = '\n';
        *p++ = ' ';
        *p++ = ' ';
      } else if (k % 5 == 0) {
        *p++ = ' ';
      }
      *p++ = letters[r[k]];
    }
    *p++ = '\n';
    o.resize(std::size_t(p - o.data()));
    return;
  }
  for (std::size_t k = 0; k < c.nind; ++k) {
    if (two) {
      if (k % 25 == 0)
        o.push_back('\n');
      else if (k % 5 == 0)
        o.push_back(' ');
      o.push_back(' ');
    } else if (k % 50 == 0) {
      o.append("\n  ");
    } else if (k % 5 == 0) {
      o.push_back(' ');
    }
    o.append(genotype_text(two, r[k]));
  }
  o.push_back('\n');
}

void put_top(std::string &o, const cross &c) {
  auto put = [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) o.append(c.top[i]).push_back('\n');
  };
  if (c.ids == c.ids_read && c.sexes == c.sexes_read) {
    put(0, c.top.size());
    return;
  }
  // the old blocks go; the new ones stand above the removals they already reflect
  put(0, c.id_anchor);
  for (std::size_t j = 0; j < c.ids.size(); ++j) o.append(id_line(j + 1, c.ids[j])).push_back('\n');
  if (!c.sexes.empty()) o.append(x_coding_line(c.type)).push_back('\n');
  for (std::size_t j = 0; j < c.sexes.size(); ++j)
    o.append(sex_line(j + 1, c.sexes[j], c.type == pop::F2)).push_back('\n');
  for (std::size_t i = c.id_anchor; i < c.top.size(); ++i)
    if ((i < c.id_begin || i >= c.id_end) && (i < c.sex_begin || i >= c.sex_end)) o.append(c.top[i]).push_back('\n');
}

// The whole file through `flush`, which takes the text made so far (about a megabyte at a time).
void put_head(std::string &o, const cross &c, std::size_t nloc) {
  put_top(o, c);
  o.append("name = ").append(c.popname).push_back('\n');
  o.append("popt = ").append(pop_text(c.type, c.generation)).push_back('\n');
  o.append("nloc = ").append(std::to_string(nloc)).push_back('\n');
  o.append("nind = ").append(std::to_string(c.nind)).push_back('\n');
}

// The records of all loci through `flush`, after the text already in o.
template <class Flush>
void emit_records(const cross &c, Flush flush, unsigned threads, std::string &o) {
  constexpr std::size_t chunk = 2048;  // loci whose records one thread makes at a time
  if (threads > 1 && c.nloc() > chunk) {
    // the records in file order, two chunks per thread made or waiting at once
    flush(o);
    o.clear();
    struct item {
      std::size_t from = 0;
      std::string text;
    };
    std::size_t next = 0;
    pipeline::ordered<item>(
        threads, 2 * std::size_t(threads),
        [&](item &it) {
          it.from = next;
          next += chunk;
          return it.from < c.nloc();
        },
        [&](item &it) {
          it.text.clear();
          for (std::size_t l = it.from; l < std::min(c.nloc(), it.from + chunk); ++l) put_record(it.text, c, l);
        },
        [&](item &it) { flush(it.text); });
  } else {
    for (std::size_t l = 0; l < c.nloc(); ++l) {
      put_record(o, c, l);
      if (o.size() > (1u << 20)) {
        flush(o);
        o.clear();
      }
    }
  }
}

template <class Flush>
void emit(const cross &c, Flush flush, unsigned threads = 1) {
  std::string o;
  put_head(o, c, c.nloc());
  emit_records(c, flush, threads, o);
  for (const std::string &t : c.tail) o.append(t).push_back('\n');
  flush(o);
}

}  // namespace

void write_loc(output_file &out, const cross &c, unsigned threads) {
  emit(c, [&](const std::string &o) { out.write(o); }, threads);
}

void write_loc_head(output_file &out, const cross &c, std::size_t nloc) {
  std::string o;
  put_head(o, c, nloc);
  out.write(o);
}

void append_loc_records(std::string &o, const cross &c) {
  for (std::size_t l = 0; l < c.nloc(); ++l) put_record(o, c, l);
}

std::string loc_text(const cross &c) {
  std::string all;
  emit(c, [&](const std::string &o) { all += o; });
  return all;
}

std::string sorting_map_name(const cross &c) {
  constexpr std::string_view start = "; map file for sorting:";
  for (const std::string &t : c.top) {
    std::string_view s = trim(t);
    if (s.substr(0, start.size()) == start) return std::string(trim(s.substr(start.size())));
  }
  return "";
}

}  // namespace gx
