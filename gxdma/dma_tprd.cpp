// The transposed reader: the body of a locus genotype file with one row per individual.
#include "gxdma/dma_tprd.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "gxdma/dma_adrd.h"
#include "gxdma/dma_glob.h"
#include "gxdma/dma_misc.h"
#include "gxdma/dma_pard.h"
#include "gxdma/dma_rdtr.h"
#include "gxdma/dma_runs.h"
#include "mg/mg.h"
#include "mg/mgcoding.h"

namespace gx {

namespace {

constexpr std::size_t field_max = title_max + 1;  // words of the skip columns are read this far

// One kind of annotation row: its brackets, its table, its messages and where it is stored.
// The row messages differ from those of the locus-row reader (start, no locus line).
struct row_kind {
  char open, close;
  std::size_t max_len;
  const code_text *table;
  int rows;
  int none, error;
  std::vector<int> *store;
  const char *nallow, *multiple, *start, *end, *error_text, *reading;
};

const row_kind row_kinds[] = {
    {'<', '>', 5, segtype_s, int(std::size(segtype_s)), segtype_none, segtype_error, &segtype, segnallow,
     segmultiple, segstart, segend, segerror, readingseg},
    {'{', '}', 2, phasetype_s, int(std::size(phasetype_s)), phasetype_none, phasetype_error, &phasetype,
     phasnallow, phasmultiple, phasstart, phasend, phaserror, readingphas},
    {'(', ')', 11, clastype_s, int(std::size(clastype_s)), clastype_none, clastype_error, &clastype,
     clasnallow, clasmultiple, classtart, clasend, claserror, readingclas},
};

bool kind_allowed(const row_kind &k) {
  const poptype_record &p = poptype_info(poptype);
  return k.open == '<' ? p.has_segtype : k.open == '{' ? p.has_phasetype : p.has_clastype;
}

int next_significant() {
  int c;
  do c = getc_in();
  while (c != EOF && is_white(c));
  return c;
}

// The column titles: the first data word is the first of them.
void read_titles() {
  if (buf.size() > title_max) fatal(longtitle, buf.c_str());
  std::string word;
  for (int counted = 1; counted < nskip;) {
    if (!read_word(word, field_max)) eof_exit("skipping column titles");
    if (word[0] == ';') {
      skip_eol();
      continue;
    }
    if (word.size() > title_max) fatal(longtitle, word.c_str());
    ++counted;
  }
}

// read_word over the bytes the input buffer holds, a run of them at a time.
bool read_name_word(std::string &word, std::size_t max) {
  word.clear();
  int c;
  do c = getc_in();
  while (c != EOF && is_white(c));
  if (c == EOF) return false;
  word += char(c);
  while (word.size() < max) {
    if (inbuf.pos < inbuf.len && inbuf.owner == in) {
      const unsigned char *p = inbuf.data + inbuf.pos, *end = inbuf.data + inbuf.len, *q = p;
      const std::size_t room = max - word.size();
      while (q < end && std::size_t(q - p) < room && !is_white(*q)) ++q;
      word.append(reinterpret_cast<const char *>(p), std::size_t(q - p));
      inbuf.pos += std::size_t(q - p);
      if (q < end) return true;  // at white space, left unread, or at the most
      continue;
    }
    c = getc_in();  // the buffer is refilled
    if (c == EOF) return true;
    if (is_white(c)) {
      ungetc_in(c);
      return true;
    }
    word += char(c);
  }
  return true;
}

void read_locus_names() {
  int q = 0;
  if (nskip == 0) {  // the first data word is the first name
    check_name_length(buf);
    store_name(q++, buf);
  }
  std::string word;
  while (q < nloc) {
    if (!read_name_word(word, locname_max + 1)) eof_exit("reading locus names");
    if (word[0] == ';') {
      skip_eol();
      continue;
    }
    check_name_length(word);
    store_name(q++, word);
  }
}

void read_annotation_item(const row_kind &k, int q) {
  int c;
  while ((c = next_significant()) == ';') skip_eol();
  if (c == EOF) eof_exit(k.reading);
  if (c != k.open) fatal(k.start, c);
  std::string content;
  while (content.size() < k.max_len) {
    c = getc_in();
    if (c == EOF) break;
    if (c == k.close) {
      ungetc_in(c);
      break;
    }
    content += char(c);
  }
  std::vector<int> &store = *k.store;
  store[std::size_t(q)] = content.empty() ? k.none : k.error;
  c = next_significant();
  if (c == EOF) eof_exit(k.reading);
  if (c != k.close) fatal(k.end, c);
  if (content.empty()) return;
  int code = lookup_code(k.table, k.rows, content.c_str());
  if (code >= 0) {
    store[std::size_t(q)] = code;
  } else {
    msg(k.error_text, content.c_str());
    at_locus(q, 0);
  }
}

// Rows of annotations, in any order, until a word that opens none of them.
void read_annotation_rows() {
  bool seen[std::size(row_kinds)] = {};
  for (;;) {
    int c = skip_comment("reading segregation, phase, or classification types");
    std::size_t kind = 0;
    while (kind < std::size(row_kinds) && row_kinds[kind].open != c) ++kind;
    if (kind == std::size(row_kinds)) return;
    const row_kind &k = row_kinds[kind];
    if (!kind_allowed(k)) fatal_line(k.nallow);
    if (seen[kind]) msg("%s\n", k.multiple);
    for (int q = 0; q < nloc; ++q) read_annotation_item(k, q);
    seen[kind] = true;
  }
}

void skip_columns(const std::string &context) {
  std::string word;
  for (int counted = 0; counted < nskip;) {
    if (!read_word(word, field_max)) eof_exit(context);
    if (word[0] == ';')
      skip_eol();
    else
      ++counted;
    if (word.size() > title_max) fatal("field too long (>99)  %s\n", word.c_str());
  }
}

// Characters of one genotype word: two-letter codes for CP, else one; with translation the
// width of the table, or a whole word of up to 10 characters for codes of varying length.
std::size_t genotype_width() {
  if (translate) return std::size_t(in_fmt_len);
  return poptype == pop_cp ? 2 : 1;
}

int genotype_code(const std::string &g) {
  if (translate) return translated_code(g);
  if (poptype == pop_cp) return lookup_genotype2(g[0], g[1]);  // g[1] is the NUL of a lone letter
  return lookup_genotype1(g[0]);
}

// The store holds an individual's genotypes side by side while the file is read, so a row of
// genotypes of one width goes into it in runs.
void read_individual(int n, std::size_t width, const run_codes &fast) {
  std::string context = "at individual " + std::to_string(n + 1);
  skip_columns(context);
  std::string g;
  for (int q = 0; q < nloc;) {
    if (fast) {
      uint64_t k = uint64_t(n) * uint64_t(nloc) + uint64_t(q);
      uint64_t room = (uint64_t(1) << geno_block_bits) - (k & ((uint64_t(1) << geno_block_bits) - 1));
      int run = int(std::min<uint64_t>(room, uint64_t(nloc - q)));
      int done = read_genotype_run(fast, &geno_slot(q, n), run);
      q += done;
      if (done == run) continue;
    }
    if (!read_word(g, width)) eof_exit(context);
    if (g[0] == ';') {
      skip_eol();
      continue;
    }
    int code = genotype_code(g);
    if (code < 0) {
      msg(generror, n + 1, g.c_str());
      at_locus(q, 0);
      code = genotype_error;
    }
    geno_slot(q, n) = int8_t(code);
    ++q;
  }
}

void trailing_data() {
  std::string word;
  while (read_word(word, field_max)) {
    if (word[0] == ';') {
      skip_eol();
      continue;
    }
    msg("warning: more data found (%s) after last individual\n", word.c_str());
    return;
  }
}

}  // namespace

void transposed_read_loci() {
  open_body("transposed_read_loci");
  if (nskip != 0) read_titles();
  struct stat st;  // room for the names the file can hold, two bytes each at least, made at once
  if (fstat(fileno(in), &st) == 0 && S_ISREG(st.st_mode))
    expect_loci(std::size_t(std::min<uint64_t>(uint64_t(nloc), uint64_t(st.st_size) / 2 + 1)));
  read_locus_names();
  read_annotation_rows();
  std::size_t width = genotype_width();
  const run_codes fast = fixed_width_codes(false, true);
  read_individual(0, width, fast);
  int n = fast ? read_rows_in_pieces(1, fast) : 1;
  for (; n < nind; ++n) read_individual(n, width, fast);
  trailing_data();
  close_in();
  geno_locus_major();
}

}  // namespace gx
