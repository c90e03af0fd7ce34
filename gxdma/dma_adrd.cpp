// The locus-row reader: the body of a locus genotype file in the ordinary layout.
#include "gxdma/dma_adrd.h"

#include <cstring>

#include "gxdma/dma_glob.h"
#include "gxdma/dma_misc.h"
#include "gxdma/dma_pard.h"
#include "gxdma/dma_rdtr.h"
#include "gxdma/dma_runs.h"
#include "mg/mg.h"
#include "mg/mgcoding.h"

namespace gx {

// Reads the loci of a genotype file one after another: a name, optional bracketed annotations,
// then one genotype for each individual. adjusted_read_loci drives it, and read_record handles one
// locus, taking runs of fixed-width genotypes by a fast path and the remaining characters one at a
// time. Names, annotations and genotypes land in the program-wide tables, indexed by locus.
// Problems are reported through at_locus, which shows the locus number from 1 and ends the run
// when its flag is set.
void at_locus(int l, int stop_flag) {
  if (l < 0 || l >= nloc) {
    msg("loc=%d error in at_locus()", l);
    stop();
  }
  msg("at locus  %d  (%s)\n", l + 1, locname[std::size_t(l)].c_str());
  if (stop_flag) stop();
}

// A NUL byte ends a name, as it ends every text the program shows (names are C texts).
void check_name_length(const std::string &name) {
  if (std::strlen(name.c_str()) > locname_max) fatal(longlocname, int(locname_max), name.c_str());
}

// The slot is made before the name is stored and compared, so locname[l] exists. Storing through
// c_str cuts the name at a NUL byte, and the message gives both positions counted from 1.
void store_name(int l, const std::string &name) {
  add_locus(l);
  locname[std::size_t(l)] = name.c_str();
  int earlier = double_name(l);
  if (earlier >= 0) fatal(doublepresence, name.c_str(), earlier + 1, l + 1);
}

void read_translated_genotype(int c, std::string &g, const std::string &context) {
  g.assign(1, char(c));
  if (in_fmt_len == 1) return;
  // In word mode the code ends at white space, at a ; comment, at the end of the file or at 10
  // characters. Table codes have at most 9, so a text that reaches 10 is already too long to
  // match, and reading on is pointless.
  if (in_fmt_len == 10) {
    for (;;) {
      if (g.size() == 10) return;
      int d = getc_in();
      if (d == EOF || is_white(d)) return;
      if (d == ';') {
        skip_eol();
        return;
      }
      g += char(d);
    }
  }
  // In fixed-width mode each character counts, blanks and ; included, and a file that ends inside
  // a code stops the run.
  for (int k = 1; k < in_fmt_len; ++k) {
    int d = getc_in();
    if (d == EOF) eof_exit(context);
    g += char(d);
  }
}

namespace {

// One annotation kind: its brackets, its table, its messages and where it is stored.
struct annotation_kind {
  char open, close;
  std::size_t max_len;
  const code_text *table;
  int rows;
  int none, error;
  std::vector<int> *store;
  const char *nallow, *multiple, *before, *end, *error_text;
};

// The position in this table is also the index into record_state::given.
const annotation_kind annotation_kinds[] = {
    {'<', '>', 5, segtype_s, int(std::size(segtype_s)), segtype_none, segtype_error, &segtype, segnallow,
     segmultiple, segbefore, segend, segerror},
    {'{', '}', 2, phasetype_s, int(std::size(phasetype_s)), phasetype_none, phasetype_error, &phasetype,
     phasnallow, phasmultiple, phasbefore, phasend, phaserror},
    {'(', ')', 11, clastype_s, int(std::size(clastype_s)), clastype_none, clastype_error, &clastype, clasnallow,
     clasmultiple, clasbefore, clasend, claserror},
};

bool kind_allowed(const annotation_kind &k) {
  const poptype_record &p = poptype_info(poptype);
  return k.open == '<' ? p.has_segtype : k.open == '{' ? p.has_phasetype : p.has_clastype;
}

// Progress within one locus: l counts from 0, and ngeno is both the number of genotypes stored and
// the index of the next individual.
struct record_state {
  int l = 0;
  int ngeno = 0;
  bool given[3] = {false, false, false};
  std::string context;
};

void read_annotation(const annotation_kind &k, int kind, record_state &r) {
  std::size_t l = std::size_t(r.l);
  if (!kind_allowed(k)) {
    msg("%s\n\t", k.nallow);
    at_locus(r.l, 1);
  }
  // A repeated or late annotation draws a warning and is still read, so the last one given
  // replaces the earlier value.
  if (r.given[kind]) {
    msg("%s", k.multiple);
    at_locus(r.l, 0);
  }
  if (r.ngeno > 0) {
    msg("%s", k.before);
    at_locus(r.l, 0);
  }
  std::string content;
  int c;
  // The size is tested before reading, so a text of full length leaves the next character in the
  // stream. A closing bracket found earlier is put back, and in both cases the code below reads
  // it, after any blanks.
  while (content.size() < k.max_len && (c = getc_in()) != EOF) {
    if (c == k.close) {
      ungetc_in(c);
      break;
    }
    content += char(c);
  }
  (*k.store)[l] = content.empty() ? k.none : k.error;
  do c = getc_in();
  while (c != EOF && is_white(c));
  if (c == EOF) eof_exit(r.context);
  if (c != k.close) {
    msg(k.end, c);
    at_locus(r.l, 1);
  }
  // For a non-empty text the table already holds the error value, which a known code replaces.
  // Empty brackets leave the value for none.
  if (!content.empty()) {
    int code = lookup_code(k.table, k.rows, content.c_str());
    if (code >= 0) {
      (*k.store)[l] = code;
    } else {
      msg(k.error_text, content.c_str());
      at_locus(r.l, 0);
    }
  }
  r.given[kind] = true;
}

void read_genotype(int c, record_state &r) {
  int code;
  std::string g;  // the genotype as read, kept for the warning
  if (translate) {
    read_translated_genotype(c, g, r.context);
    code = translated_code(g);
  } else if (poptype == pop_cp) {
    int d = getc_in();
    if (d == EOF) eof_exit(r.context);
    code = lookup_genotype2(char(c), char(d));
    if (code < 0) g = {char(c), char(d)};
  } else {
    code = lookup_genotype1(char(c));
    if (code < 0) g.assign(1, char(c));
  }
  // An unknown genotype is stored as an error and still counted; otherwise the genotypes after it
  // would shift to the wrong individuals.
  if (code < 0) {
    msg(generror, r.ngeno + 1, g.c_str());
    at_locus(r.l, 0);
    code = genotype_error;
  }
  geno_slot(r.l, r.ngeno) = int8_t(code);
  ++r.ngeno;
}

run_codes record_fast;  // the codes of genotypes of one width in this file, or none

void read_record(int l) {
  record_state r;
  r.l = l;
  // For locus 0 nothing is read here: its name must already be in buf when the call is made.
  if (l > 0) {
    r.context = "at locus  " + std::to_string(l + 1) + "  (after  " + locname[std::size_t(l - 1)] + ")";
    skip_comment(r.context);
    read_word(buf, locname_max + 1);
  }
  check_name_length(buf);
  store_name(l, buf);
  r.context = "at locus  " + std::to_string(l + 1) + "  (" + buf + ")";
  // Genotypes of one width go straight into the store; any other character takes the general
  // way below.
  const run_codes &fast = record_fast;
  while (r.ngeno < nind) {
    if (fast) {
      int run;
      // A run ends at the edge of a storage block, so one locus may take several turns. With
      // 100000 individuals and blocks of 65536 slots, locus 0 is read as 65536 and then 34464
      // genotypes.
      int8_t *g = geno_run(l, r.ngeno, run);
      int done = read_genotype_run(fast, g, run);
      r.ngeno += done;
      if (done == run) continue;
    }
    int c = getc_in();
    while (c != EOF && is_white(c)) c = getc_in();
    // After white space or a comment, a character the fast table knows is put back and the fast
    // path takes over again. It will accept that character, so the loop moves on.
    if (fast.width == 1 && c != EOF && fast.table[c & 255] >= 0) {  // the next run of genotypes
      ungetc_in(c);
      continue;
    }
    if (c == EOF) eof_exit(r.context);
    if (c == ';') {
      skip_eol();
      continue;
    }
    bool annotation = false;
    for (int kind = 0; kind < 3; ++kind)
      if (c == annotation_kinds[kind].open) {
        read_annotation(annotation_kinds[kind], kind, r);
        annotation = true;
      }
    if (!annotation) read_genotype(c, r);
  }
}

void trailing_data() {
  std::string word;
  // Comments after the last locus are passed over, and the first other word gives the one warning.
  while (read_word(word, locname_max + 1)) {
    if (word[0] == ';') {
      skip_eol();
      continue;
    }
    msg("warning: more data found (%s) after last locus (%s)\n", word.c_str(), locname[std::size_t(nloc - 1)].c_str());
    return;
  }
}

}  // namespace

void adjusted_read_loci() {
  open_body("adjusted_read_loci");
  record_fast = fixed_width_codes(true, false);
  read_record(0);
  // Locus 0 goes through read_record because its name is waiting in buf. The piecewise reader
  // returns the locus at which the loop must carry on; without a fast table that is locus 1.
  int l = record_fast ? read_records_in_pieces(1, record_fast) : 1;
  for (; l < nloc; ++l) read_record(l);
  trailing_data();
  close_in();
}

}  // namespace gx
