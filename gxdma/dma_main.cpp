// The run of gxdma and the output locus genotype file.
#include "gxdma/dma_main.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <new>
#include <vector>

#include "common/pipeline.h"
#include "gxdma/dma_glob.h"
#include "gxdma/dma_in.h"
#include "gxdma/dma_misc.h"
#include "gxdma/gxos.h"
#include "mg/mg.h"
#include "mg/mgcoding.h"

namespace gx {

namespace {

// ---------------------------------------------------------------- the parts of the file

void comment_header() {
  out_printf("; %s\n\n; original file:          %s\n", date_text.c_str(), data_file.c_str());
  if (translate) out_printf("; translation file:       %s\n", trans_file.c_str());
  switch (sort) {
    case sort_none: out_printf("; no sorting\n"); break;
    case sort_map: out_printf("; map file for sorting:   %s\n", map_file.c_str()); break;
    case sort_alpha: out_printf("; loci alphabetized\n"); break;
    default: out_printf("; map file for sorting:   %s\n; unmapped loci alphabetized\n", map_file.c_str());
  }
  if (nrmv == 0) {
    out_printf("; no individuals removed");
  } else {
    out_printf("; %d removed individual%s: ", nrmv, nrmv == 1 ? "" : "s");
    write_removed_list(out);
  }
  out_printf("\n\n");
}

// The comment lines at the top of the data file, trimmed, without empty lines. They are
// read before the output file is opened, so that an output file that replaces the data
// file still gets them.
bool top_comments_read = false;
std::vector<std::string> top_comments;

void read_top_comments() {
  if (in) fatal_line("FILE \"*in\" already opened in write_output()");
  in = std::fopen(data_file.c_str(), "r");
  forget_in();
  top_comments_read = in != nullptr;
  if (!in) {
    msg("error opening  %s; cannot copy top comment lines\n", data_file.c_str());
    return;
  }
  char line[buf_size];
  while (read_line_in(line, sizeof line)) {
    rmvtrailingspaces(line);
    rmvleadingspaces(line);
    if (!*line) continue;
    if (*line != ';') break;
    top_comments.emplace_back(line);
  }
  close_in();
}

void copy_top_comments() {
  if (!top_comments_read) return;
  for (const std::string &line : top_comments) {
    out_put(line);
    out_put("\n", 1);
  }
  out_put("\n", 1);
}

void header_instructions() {
  out_printf("name = %s\n", popname.c_str());
  out_printf("popt = %s\n", spoptype(poptype, generation));
  out_printf("nloc = %d\n", nloc);
  out_printf("nind = %d\n\n", nind - nrmv);
}

// ---------------------------------------------------------------- locus records

// The written form of every stored genotype byte: " ab" or " ??" for CP, "a" or "?" for the
// other population types. A byte that is no code is looked up when it is met, which ends
// the run as a fault.
struct genotype_form {
  char text[4];
  int length;  // 0: not a code
};
genotype_form genotype_forms[256];
char genotype_letters[256];  // the written letter of a one-letter code, 0 for a byte that is none

void make_genotype_forms() {
  bool cp = poptype == pop_cp;
  const genotype_text *table = cp ? genotype2_s : genotype1_s;
  int rows = cp ? int(std::size(genotype2_s)) : int(std::size(genotype1_s));
  for (genotype_form &f : genotype_forms) f = genotype_form{};
  for (int r = 0; r < rows; ++r) {
    genotype_form &f = genotype_forms[uint8_t(table[r].code)];
    if (f.length) continue;  // the first row of a code is its written form
    const char *text = cp ? sgenotype2(table[r].code) : sgenotype1(table[r].code);
    std::snprintf(f.text, sizeof f.text, cp ? " %s" : "%s", text);
    f.length = int(std::strlen(f.text));
  }
  genotype_form &e = genotype_forms[uint8_t(genotype_error)];
  std::snprintf(e.text, sizeof e.text, "%s", cp ? " ??" : "?");
  e.length = int(std::strlen(e.text));
  for (int b = 0; b < 256; ++b) genotype_letters[b] = genotype_forms[b].length ? genotype_forms[b].text[0] : 0;
}

// A piece of the output in memory; its room grows, and is kept, as pieces are made in it.
struct piece_text {
  std::vector<char> data;
  std::size_t used = 0;

  char *room(std::size_t n) {  // at least n bytes past the used ones
    if (data.size() < used + n) data.resize(std::max(2 * data.size(), used + n));
    return data.data() + used;
  }
  void put(const char *s, std::size_t n) {
    std::memcpy(room(n), s, n);
    used += n;
  }
};

// The records of the loci, made by record_maker: the name, the annotations, the genotypes.
struct record_maker {
  std::string record;       // the name and annotations of one record
  std::vector<char> texts;  // the written forms of one locus's kept genotypes, in order
  int fault = -1;           // a stored byte that is no genotype code, when one was met

  void append_annotations(int h);
  bool append_genotypes(int h, piece_text &to);
  bool append_letters(int h, piece_text &to);
  bool append(int h, piece_text &to);  // false at a fault
};

void record_maker::append_annotations(int h) {
  const poptype_record &p = poptype_info(poptype);
  bool cp = poptype == pop_cp;
  if (p.has_segtype) {
    record += " <";
    record += segtype[h] == segtype_error ? "??x??" : ssegtype(segtype[h]);
    record += ">";
  }
  if (p.has_phasetype && phasetype[h] != phasetype_none) {
    record += " {";
    record += phasetype[h] == phasetype_error ? (cp ? "??" : "?") : sphasetype(phasetype[h]);
    record += "}";
  }
  if (p.has_clastype && clastype[h] != clastype_none) {
    if (clastype[h] == clastype_error) {
      record += cp ? " (??,...)" : " (?,...)";
    } else {
      record += " (";
      record += sclastype(clastype[h]);
      record += ")";
    }
  }
}

// Every written form of a population type has the same width, so the genotypes are first
// put side by side and then laid out in lines and groups of five.
bool record_maker::append_genotypes(int h, piece_text &to) {
  const bool cp = poptype == pop_cp;
  const std::size_t width = cp ? 3 : 1;
  const int per_line = cp ? 25 : 50;
  const int *removed = rmvind.empty() ? nullptr : rmvind.data();
  if (!cp && !removed) return append_letters(h, to);
  if (texts.size() < width * std::size_t(nind) + 4) texts.resize(width * std::size_t(nind) + 4);
  char *t = texts.data();
  int kept = 0;
  for (int i = 0, run; i < nind; i += run) {
    const int8_t *g = geno_run(h, i, run);
    for (int e = 0; e < run; ++e) {
      if (removed && removed[i + e]) continue;
      const genotype_form &f = genotype_forms[uint8_t(g[e])];
      if (!f.length) {
        fault = g[e];
        return false;
      }
      std::memcpy(t + width * std::size_t(kept++), f.text, 4);
    }
  }
  const char *line_start = cp ? "\n" : "\n  ";
  const std::size_t line_start_length = cp ? 1 : 3;
  std::size_t most = (width + 1) * std::size_t(kept) + 3 * std::size_t(kept / 5 + 1) + 1;
  char *start = to.room(most), *o = start;
  for (int k = 0, in_line = 0; k < kept; k += 5, in_line += 5) {
    if (in_line == per_line) in_line = 0;
    if (in_line == 0) {
      std::memcpy(o, line_start, line_start_length);
      o += line_start_length;
    } else {
      *o++ = ' ';
    }
    std::size_t n = width * std::size_t(kept - k < 5 ? kept - k : 5);
    std::memcpy(o, t + width * std::size_t(k), n);
    o += n;
  }
  to.used += std::size_t(o - start);
  return true;
}

// One-letter genotypes of every individual, laid out in groups of five, fifty to a line.
bool record_maker::append_letters(int h, piece_text &to) {
  int run;
  const int8_t *g = geno_run(h, 0, run);
  if (run < nind) {  // the locus spans two blocks of the store: its genotypes side by side first
    if (texts.size() < std::size_t(nind)) texts.resize(std::size_t(nind));
    for (int i = 0; i < nind; i += run) {
      const int8_t *from = geno_run(h, i, run);
      std::memcpy(texts.data() + i, from, std::size_t(run));
    }
    g = reinterpret_cast<const int8_t *>(texts.data());
  }
  // 8 bytes of room past the end, as a group of five is stored as 8 bytes
  char *start = to.room(std::size_t(nind) * 2 + 4 * (std::size_t(nind) / 5 + 1) + 9), *o = start;
  unsigned char none = 0;  // not 0 once a byte that is no code was met
  const unsigned char *u = reinterpret_cast<const unsigned char *>(g);
  for (int k = 0; k < nind; k += 5) {
    if (k % 50 == 0) {
      std::memcpy(o, "\n  ", 3);
      o += 3;
    } else {
      *o++ = ' ';
    }
    if (nind - k >= 5) {  // the five letters in one store; the three bytes after are written over
      const unsigned char c0 = uint8_t(genotype_letters[u[k]]), c1 = uint8_t(genotype_letters[u[k + 1]]),
                          c2 = uint8_t(genotype_letters[u[k + 2]]), c3 = uint8_t(genotype_letters[u[k + 3]]),
                          c4 = uint8_t(genotype_letters[u[k + 4]]);
      none |= !c0 | !c1 | !c2 | !c3 | !c4;
      const uint64_t w = uint64_t(c0) | uint64_t(c1) << 8 | uint64_t(c2) << 16 | uint64_t(c3) << 24 | uint64_t(c4) << 32;
      std::memcpy(o, &w, 8);  // little-endian: the first letter first
      o += 5;
      continue;
    }
    for (int e = 0; e < nind - k; ++e) {
      const char c = genotype_letters[u[k + e]];
      none |= c == 0;
      o[e] = c;
    }
    o += nind - k;
  }
  if (none) {  // the first byte that is no code
    for (int i = 0; i < nind; ++i)
      if (!genotype_letters[uint8_t(g[i])]) {
        fault = g[i];
        break;
      }
    return false;
  }
  to.used += std::size_t(o - start);
  return true;
}

bool record_maker::append(int h, piece_text &to) {
  record.assign(locname[std::size_t(h)]);
  if (record.size() < locname_max) record.append(locname_max - record.size(), ' ');
  append_annotations(h);
  to.put(record.data(), record.size());
  if (!append_genotypes(h, to)) return false;
  to.put("\n", 1);
  return true;
}

// The heading of a linkage group, written before its first record.
struct heading {
  std::size_t before;  // the place in the order of the records
  std::string text;
};

// Walks past the ends of linkage groups, noting the heading of each group it enters.
int enter_groups(int h, int &g, std::size_t before, std::vector<heading> &headings) {
  while (h == chain_end) {
    ++g;
    h = chromndx[std::size_t(g - 1)];
    std::string text = "; linkage group  " + std::to_string(g);
    if (!chromname[std::size_t(g - 1)].empty()) text += " (" + chromname[std::size_t(g - 1)] + ")";
    headings.push_back({before, text + ":\n"});
    if (h == no_locus) h = chain_end;
  }
  return h;
}

// The loci in the order they are written, with the headings between them; without sorting
// the order is that of the data and no list is made.
void plan_records(std::vector<int> &order, std::vector<heading> &headings) {
  if (sort == sort_none) return;
  int mode = sort;
  int h = 0, g = 0;
  if (sort == sort_map) h = unmappedndx == no_locus ? chain_end : unmappedndx;
  order.reserve(std::size_t(nloc));
  for (int j = 0; j < nloc; ++j) {
    if (mode == sort_none) {
      h = j;
    } else if (mode == sort_alpha) {
      h = locndx[std::size_t(j)];
    } else if (mode == sort_map_alpha) {
      if (j < unmapped_nloc) {
        h = locndx[std::size_t(j)];
      } else {
        mode = sort_map;
        h = chain_end;
      }
    }
    if (mode == sort_map) h = enter_groups(h, g, order.size(), headings);
    order.push_back(h);
    if (mode == sort_map) h = nextloc[std::size_t(h)];
  }
}

// The records are made in pieces of about 256 KiB: on one thread one piece after the other;
// on more, the workers of an ordered pipeline make them while this thread writes them in order.
struct record_pieces {
  std::vector<int> order;
  std::vector<heading> headings;
  std::size_t per_piece = 1, pieces = 0, record_bytes = 0;

  record_pieces() {
    plan_records(order, headings);
    record_bytes = std::size_t(nind) * (poptype == pop_cp ? 13 : 6) / 5 + 64;
    per_piece = std::max<std::size_t>(1, (std::size_t(1) << 18) / record_bytes);
    pieces = (std::size_t(nloc) + per_piece - 1) / per_piece;
  }

  // Piece k into `to`; false, with the byte in maker.fault, at a stored byte that is no code.
  bool make(std::size_t k, record_maker &maker, piece_text &to) const {
    to.used = 0;
    std::size_t first = k * per_piece, last = std::min(std::size_t(nloc), first + per_piece);
    auto hd = std::lower_bound(headings.begin(), headings.end(), first,
                               [](const heading &x, std::size_t j) { return x.before < j; });
    for (std::size_t j = first; j < last; ++j) {
      for (; hd != headings.end() && hd->before == j; ++hd) to.put(hd->text.data(), hd->text.size());
      if (!maker.append(order.empty() ? int(j) : order[j], to)) return false;
    }
    return true;
  }
};

[[noreturn]] void genotype_fault(int byte) {
  poptype == pop_cp ? sgenotype2(byte) : sgenotype1(byte);  // ends the run as a fault
  stop();
}

// A stored byte that is no genotype code, met while a piece was made; a failed write.
struct genotype_fault_met {
  int byte;
};
struct write_failed {};

// The pieces in order, made on `workers` threads (none besides this one when it is 1) while this
// thread writes them; at most `in_flight` pieces are made or wait at once. The first piece in
// order that fails ends the run: its fault, or the write error.
void write_pieces(const record_pieces &p, int workers, std::size_t in_flight) {
  struct item {
    std::size_t k = 0;
    piece_text text;
  };
  std::vector<record_maker> makers(std::size_t(std::max(workers, 1)));
  std::size_t next = 0;
  try {
    pipeline::ordered<item>(
        unsigned(workers), in_flight,
        [&](item &it) {
          it.k = next;
          return next++ < p.pieces;
        },
        [&](item &it, unsigned w) {
          if (!p.make(it.k, makers[w], it.text)) throw genotype_fault_met{makers[w].fault};
        },
        [&](item &it) {
          if (!out_write(it.text.data.data(), it.text.used)) throw write_failed{};
        });
  } catch (const genotype_fault_met &f) {  // the run ends once every thread is joined
    genotype_fault(f.byte);
  } catch (const write_failed &) {
    write_error_exit(out_file);
  }
}

void locus_records() {
  if ((sort == sort_map && unmappedndx != no_locus) || sort == sort_map_alpha) out_printf("; unmapped loci:\n");
  record_pieces p;
  // One thread writes at the speed of about four that make the pieces. Each worker holds a piece
  // and two wait in the ring for it: where records are so long that a piece holds one, fewer
  // workers keep that within 16 MiB.
  int workers = threads_for(uint64_t(nloc) * uint64_t(nind), 4);
  const std::size_t in_flight = 3 * p.per_piece * p.record_bytes;
  workers = int(std::min<std::size_t>(std::size_t(workers), std::max<std::size_t>(1, (std::size_t(16) << 20) / in_flight)));
  write_pieces(p, workers, 3 * std::size_t(workers));
}

void write_output_file() {
  read_top_comments();
  open_out(out_file);
  comment_header();
  copy_top_comments();
  header_instructions();
  check_segtypes();
  check_phasetypes();
  check_clastypes();
  check_genotypes();
  make_genotype_forms();
  locus_records();
  close_out();
}

}  // namespace

void write_output() {
  try {
    write_output_file();
  } catch (const std::bad_alloc &) {
    msg("short of memory for output\n");
    stop();  // removes the unfinished file
  }
}

int gxdma_main(int argc, char **argv) {
  date_text = timestr();
  gx_openingscreen("GXDMA", "a", "Gentrax Data file MAnipulation module", "");
  flush_stdout();
  if (argc < 2)
    interactive();
  else
    commandline(argc, argv);
  if (!silent) msg("\n");
  write_output();
  flush_stdout();
  return 0;
}

}  // namespace gx

#ifndef GXDMA_NO_MAIN
int main(int argc, char **argv) { return gx::gxdma_main(argc, argv); }
#endif
