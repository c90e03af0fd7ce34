// The run of gxdma and the output locus genotype file.
#include "gxdma/dma_main.h"

#include <cstdarg>
#include <cstring>
#include <vector>

#include "gxdma/dma_glob.h"
#include "gxdma/dma_in.h"
#include "gxdma/dma_misc.h"
#include "gxdma/gxos.h"
#include "mg/mg.h"
#include "mg/mgcoding.h"

namespace gx {

// ---------------------------------------------------------------- checked writes

void out_put(const char *s, std::size_t n) {
  if (n > 0 && std::fwrite(s, 1, n, out) != n) write_error_exit(out_file);
}

void out_printf(const char *fmt, ...) {
  char text[buf_size];
  va_list ap;
  va_start(ap, fmt);
  int n = std::vsnprintf(text, sizeof text, fmt, ap);
  va_end(ap);
  if (n < 0) write_error_exit(out_file);
  if (std::size_t(n) < sizeof text) {
    out_put(text, std::size_t(n));
    return;
  }
  std::vector<char> big(std::size_t(n) + 1);
  va_start(ap, fmt);
  std::vsnprintf(big.data(), big.size(), fmt, ap);
  va_end(ap);
  out_put(big.data(), std::size_t(n));
}

namespace {

void close_out() {
  bool failed = std::fflush(out) != 0 || std::ferror(out);
  failed = std::fclose(out) != 0 || failed;
  out = nullptr;
  if (failed) write_error_exit(out_file);
}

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
  top_comments_read = in != nullptr;
  if (!in) {
    msg("error opening  %s; cannot copy top comment lines\n", data_file.c_str());
    return;
  }
  char line[buf_size];
  while (std::fgets(line, sizeof line, in)) {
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

std::string record;  // one record, written at once

// sgenotype1 for the codes a reader stores, without a table search per genotype
char genotype1_letter(int g) {
  static const std::string letters = [] {
    std::string l;
    for (int code = 0; code <= genotype1_missing; ++code) l += *sgenotype1(code);
    return l;
  }();
  return g >= 0 && g <= genotype1_missing ? letters[std::size_t(g)] : *sgenotype1(g);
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

void append_genotypes(int h) {
  bool cp = poptype == pop_cp;
  int per_line = cp ? 25 : 50;
  int k = 0;
  for (int i = 0; i < nind; ++i) {
    if (!rmvind.empty() && rmvind[std::size_t(i)]) continue;
    if (k % per_line == 0)
      record += cp ? "\n" : "\n  ";
    else if (k % 5 == 0)
      record += ' ';
    int g = geno_get(h, i);
    if (cp) {
      record += ' ';
      record += g == genotype_error ? "??" : sgenotype2(g);
    } else {
      record += g == genotype_error ? '?' : genotype1_letter(g);
    }
    ++k;
  }
}

void write_record(int h) {
  record.assign(locname[std::size_t(h)]);
  if (record.size() < locname_max) record.append(locname_max - record.size(), ' ');
  append_annotations(h);
  append_genotypes(h);
  record += '\n';
  out_put(record);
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

}  // namespace

void write_output() {
  read_top_comments();
  out = std::fopen(out_file.c_str(), "w");
  if (!out) fatal("error opening %s\n", out_file.c_str());
  std::setvbuf(out, nullptr, _IOFBF, 1 << 16);
  comment_header();
  copy_top_comments();
  header_instructions();
  check_segtypes();
  check_phasetypes();
  check_clastypes();
  check_genotypes();
  locus_records();
  close_out();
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
