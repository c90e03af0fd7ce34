// The run of gxdma and the output locus genotype file.
#include "gxdma/dma_main.h"

#include <cstring>
#include <iterator>
#include <new>
#include <vector>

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

std::string record;             // the name and annotations of one record
std::vector<char> record_room;  // the whole record, written at once
std::size_t record_length = 0;

// The written form of every stored genotype byte: " ab" or " ??" for CP, "a" or "?" for the
// other population types. A byte that is no code is looked up when it is met, which ends
// the run as a fault.
struct genotype_form {
  char text[4];
  int length;  // 0: not a code
};
genotype_form genotype_forms[256];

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
}

void append_annotations(int h) {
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

std::vector<char> kept_texts;  // the written forms of one locus's kept genotypes, in order

// Every written form of a population type has the same width, so the genotypes are first
// put side by side and then laid out in lines and groups of five.
void append_genotypes(int h) {
  const bool cp = poptype == pop_cp;
  const std::size_t width = cp ? 3 : 1;
  const int per_line = cp ? 25 : 50;
  const int *removed = rmvind.empty() ? nullptr : rmvind.data();
  if (kept_texts.size() < width * std::size_t(nind) + 4) kept_texts.resize(width * std::size_t(nind) + 4);
  char *t = kept_texts.data();
  int kept = 0;
  for (int i = 0, run; i < nind; i += run) {
    const int8_t *g = geno_run(h, i, run);
    for (int e = 0; e < run; ++e) {
      if (removed && removed[i + e]) continue;
      const genotype_form &f = genotype_forms[uint8_t(g[e])];
      if (!f.length) cp ? sgenotype2(g[e]) : sgenotype1(g[e]);  // a fault: ends the run
      std::memcpy(t + width * std::size_t(kept++), f.text, 4);
    }
  }
  const char *line_start = cp ? "\n" : "\n  ";
  const std::size_t line_start_length = cp ? 1 : 3;
  std::size_t at = record.size();
  std::size_t most = at + (width + 1) * std::size_t(kept) + 3 * std::size_t(kept / 5 + 1) + 1;
  if (record_room.size() < most) record_room.resize(most);
  std::memcpy(record_room.data(), record.data(), at);
  char *o = record_room.data() + at;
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
  record_length = std::size_t(o - record_room.data());
}

void write_record(int h) {
  record.assign(locname[std::size_t(h)]);
  if (record.size() < locname_max) record.append(locname_max - record.size(), ' ');
  append_annotations(h);
  append_genotypes(h);
  record_room[record_length++] = '\n';
  out_put(record_room.data(), record_length);
}

// Walks past the ends of linkage groups, writing the heading of each group it enters.
int enter_groups(int h, int &g) {
  while (h == chain_end) {
    ++g;
    h = chromndx[std::size_t(g - 1)];
    out_printf("; linkage group  %d", g);
    if (!chromname[std::size_t(g - 1)].empty()) out_printf(" (%s)", chromname[std::size_t(g - 1)].c_str());
    out_printf(":\n");
    if (h == no_locus) h = chain_end;
  }
  return h;
}

void locus_records() {
  int mode = sort;
  int h = 0, g = 0;
  if ((sort == sort_map && unmappedndx != no_locus) || sort == sort_map_alpha) out_printf("; unmapped loci:\n");
  if (sort == sort_map) h = unmappedndx == no_locus ? chain_end : unmappedndx;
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
    if (mode == sort_map) h = enter_groups(h, g);
    write_record(h);
    if (mode == sort_map) h = nextloc[std::size_t(h)];
  }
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
