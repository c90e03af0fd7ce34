// The translation file: the user's own genotype codes and the standard codes they stand for.
#include "gxdma/dma_rdtr.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

#include "gxdma/dma_glob.h"
#include "gxdma/dma_misc.h"
#include "mg/mg.h"
#include "mg/mgcoding.h"

namespace gx {

namespace {

constexpr std::size_t from_max = sizeof(trans_entry::from) - 1;  // 9
constexpr char gxdir_name[] = "GXDIR";

int case_sensitive_compare(const char *a, const char *b) { return std::strcmp(a, b); }


// One line of the file (at most 999 characters), stripped at both
// ends; false at the end of the file.
bool read_line(std::string &line) {
  char text[buf_size];
  if (!read_line_in(text, sizeof text)) return false;
  line = text;
  rmvleadingspaces(line);
  rmvtrailingspaces(line);
  return true;
}

enum class line_kind { ignored, case_sensitive, instruction };

line_kind kind_of(const std::string &line) {
  if (line.empty() || line[0] == ';') return line_kind::ignored;
  if (is_case_sensitive_line(line)) return line_kind::case_sensitive;
  return line_kind::instruction;
}

// First pass: the number of instruction lines, and room for exactly that many entries.
void count_instructions() {
  ntrans = 0;
  for (std::string line; read_line(line);)
    if (kind_of(line) == line_kind::instruction) ++ntrans;
  if (ntrans == 0) fatal_line("no translation-instructions in translation file");
  try {
    genotrans.clear();
    genotrans.reserve(std::size_t(ntrans));
  } catch (const std::bad_alloc &) {
    fatal_line("short of memory for translation");
  }
}

// The structure of one instruction line: arrow, to field, from field.
trans_entry parse_instruction(const std::string &line) {
  std::size_t arrow = line.find("->");
  if (arrow == std::string::npos) fatal("\"->\" missing in translation-instruction \"%s\"\n", line.c_str());
  std::size_t to_max = poptype == pop_cp ? 2 : 1;
  std::size_t k = arrow + 2;
  while (k < line.size() && is_white((unsigned char)line[k])) ++k;
  trans_entry e{};
  for (std::size_t n = 0; n < to_max && k < line.size() && !is_white((unsigned char)line[k]); ++n, ++k)
    e.to[n] = line[k];
  if (!e.to[0]) fatal("no 'to'-field in translation-instruction \"%s\"\n", line.c_str());
  std::string from = line.substr(0, arrow);
  rmvtrailingspaces(from);
  if (from.empty()) fatal("no 'from'-field in translation-instruction \"%s\"\n", from.c_str());
  if (from.size() > from_max)
    fatal("'from'-field too large (>%d) in translation-instruction \"%s\"\n", int(from_max), from.c_str());
  std::memcpy(e.from, from.c_str(), from.size() + 1);
  return e;
}

// Second pass: every line again from the start, now filling the table.
void fill_table() {
  rewind_in();
  for (std::string line; read_line(line);) {
    line_kind kind = kind_of(line);
    if (kind == line_kind::case_sensitive) trans_strcmp = case_sensitive_compare;
    if (kind == line_kind::instruction) genotrans.push_back(parse_instruction(line));
  }
  // A file that changed between the passes is taken as the second pass saw it.
  ntrans = int(genotrans.size());
  if (ntrans == 0) fatal_line("no translation-instructions in translation file");
}

// The to fields, once the whole file is read: each must be a genotype of the population
// type. The width of the codes is found on the way.
void check_to_fields() {
  bool cp = poptype == pop_cp;
  in_fmt_len = int(std::strlen(genotrans[0].from));
  for (trans_entry &e : genotrans) {
    e.to[0] = dotted_to_dash(e.to[0]);
    if (cp) e.to[1] = dotted_to_dash(e.to[1]);
    int code = cp ? lookup_genotype2(e.to[0], e.to[1]) : lookup_genotype1(e.to[0]);
    if (code < 0) fatal("unknown 'to'-field in translation-instruction \"%s\"\n", e.to);
    e.code = int8_t(code);
    if (int(std::strlen(e.from)) != in_fmt_len) in_fmt_len = 10;
  }
}

// The index of the from fields: for codes of one or two characters a table over every byte
// or pair of bytes, else a hash of the texts; case-blind tables hold the folded texts.
std::vector<int8_t> code_by_bytes;
std::unordered_map<std::string, int8_t> code_by_text;
bool folded_index = true;

std::string index_key(const char *g) {
  std::string k = g;
  if (folded_index) strlwr(k);
  return k;
}

std::size_t pair_key(const char *g) {  // g holds at least one character and its NUL
  unsigned char a = (unsigned char)(folded_index ? fold(g[0]) : g[0]);
  unsigned char b = a ? (unsigned char)(folded_index ? fold(g[1]) : g[1]) : 0;
  return std::size_t(a) << 8 | b;
}

void index_translation() {
  folded_index = trans_strcmp != case_sensitive_compare;
  code_by_bytes.clear();
  code_by_text.clear();
  if (in_fmt_len <= 2) code_by_bytes.assign(std::size_t(1) << 16, -1);
  for (const trans_entry &e : genotrans) {  // the first equal from field wins
    if (in_fmt_len <= 2) {
      int8_t &c = code_by_bytes[pair_key(e.from)];
      if (c < 0) c = e.code;
    } else {
      code_by_text.emplace(index_key(e.from), e.code);
    }
  }
}

}  // namespace

int translated_code(const std::string &g) {
  if (in_fmt_len <= 2) return code_by_bytes.empty() ? -1 : code_by_bytes[pair_key(g.c_str())];
  auto it = code_by_text.find(index_key(g.c_str()));
  return it == code_by_text.end() ? -1 : it->second;
}

int translated_pair(char a, char b) {
  if (in_fmt_len > 2 || code_by_bytes.empty()) return -1;
  const char g[3] = {a, b, 0};
  return code_by_bytes[pair_key(g)];
}

bool is_case_sensitive_line(const std::string &line) {
  return stricmp(line.c_str(), "case-sensitive") == 0 || stricmp(line.c_str(), "case sensitive") == 0;
}

bool find_translation_file() {
  std::string found = find_input(trans_file);
  if (found.empty()) {
    const char *dir = std::getenv(gxdir_name);
    if (!dir) {
      msg("warning:  environment variable  %s  undefined\n", gxdir_name);
      return false;
    }
    found = find_input(dir + trans_file);
    if (found.empty()) return false;
  }
  trans_file = found;
  return true;
}

void read_translation() {
  if (in) fatal_line("FILE \"*in\" already opened in read_translation()");
  if (trans_file.empty()) fatal_line("no name for translation file");
  open_in("read_translation", trans_file);
  count_instructions();
  fill_table();
  close_in();
  check_to_fields();
  index_translation();
}

void show_translation() {
  msg("\ttranslation:\n");
  for (const trans_entry &e : genotrans)
    msg("\t\t%9s  ->  %s\n", e.from, poptype == pop_cp ? sgenotype2(e.code) : sgenotype1(e.code));
  if (in_fmt_len == 10) msg("\tvariable-length translation; genotypes must be separated by spaces!\n");
  flush_stdout();
}

void translation_phase(const std::string &override_name) {
  if (!override_name.empty()) trans_file = override_name;
  if (trans_file.empty()) fatal_line("translation file not specified");
  std::string named = trans_file;
  if (!find_translation_file()) fatal("can't find translation file  %s\n", named.c_str());
  if (!silent) msg("\treading translation file  %s\n", trans_file.c_str());
  read_translation();
  if (!silent) show_translation();
}

}  // namespace gx
