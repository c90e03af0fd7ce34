// The data-file header and its check, the tables, the validation report and the name
// comparison for sorting.
#include "gxdma/dma_misc.h"

#include <cstring>
#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>
#include <new>
#include <utility>

#include <sys/mman.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/pipeline.h"
#include "gxdma/dma_glob.h"
#include "mg/mg.h"
#include "mg/mgcoding.h"
#include "mg/mgrdmap.h"

namespace gx {

// ---------------------------------------------------------------- header

namespace {

// Skips to the "=" that must follow a keyword, and past the blanks and comments after it.
void expect_equals(const char *what) {
  std::string where = std::string("reading ") + what + "-instruction";
  skip_comment(where);
  if (getc_in() != '=') fatal("'=' missing in %s-instruction\n", what);
  skip_comment(where);
}

int read_popt() {
  expect_equals("popt");
  std::string word;
  read_word(word, popname_max);
  if (strnicmp(word.c_str(), "RI", 2) == 0 || strnicmp(word.c_str(), "IM", 2) == 0) {
    poptype = strnicmp(word.c_str(), "RI", 2) == 0 ? pop_ri : pop_im;
    if (!parse_int(word.c_str() + 2, generation)) fatal_line("error in generation of popt-instruction");
    return 2;
  }
  for (const poptype_record &r : poptype_s) {
    if (r.has_generation) continue;
    if (stricmp(word.c_str(), r.text) == 0) {
      poptype = r.code;
      return 2;
    }
  }
  fatal("error in population type  %s\n", word.c_str());
}

int read_number(const char *what, int &value, const char *fault, int result) {
  expect_equals(what);
  if (!read_int(value)) fatal_line(fault);
  return result;
}

// The first data word: up to 21 characters, or 100 where columns are skipped.
int read_first_word() {
  std::size_t limit = nskip == 0 ? locname_max + 1 : title_max + 1;
  while (buf.size() < limit) {
    int c = getc_in();
    if (c == EOF || is_white(c)) break;
    if (c == ';') {
      skip_eol();
      break;
    }
    buf += char(c);
  }
  return 128;
}

}  // namespace

int interpret_header() {
  skip_comment("while reading file header");
  read_word(buf, 4);
  const char *w = buf.c_str();
  if (stricmp(w, "tran") == 0) {
    char rest[6] = {0};
    std::size_t n = 0;
    for (int c; n < 5 && (c = getc_in()) != EOF;) rest[n++] = char(c);
    if (n == 5 && stricmp(rest, "spose") == 0) {
      transpose = 1;
      return 32;
    }
    if (n < 5 || stricmp(rest, "slate") != 0) fatal_line("error in transpose- or translate-instruction");
    translate = 1;
    if (skip_comment("reading translate-instruction") == '=') {
      getc_in();
      skip_comment("reading translate-instruction");
      read_word(trans_file, std::string::npos);
    }
    return 64;
  }
  if (stricmp(w, "name") == 0) {
    expect_equals("name");
    std::string word;
    read_word(word, popname_max + 1);
    if (word.size() > popname_max) fatal("name in name-instruction too long (>%d)  %s\n", int(popname_max), word.c_str());
    popname = word;
    return 1;
  }
  if (stricmp(w, "popt") == 0) return read_popt();
  if (stricmp(w, "nind") == 0) return read_number("nind", nind, "error in number of individuals", 4);
  if (stricmp(w, "nloc") == 0) return read_number("nloc", nloc, "error in number of loci", 8);
  if (stricmp(w, "skip") == 0) return read_number("skip", nskip, "error in number of data columns to skip", 16);
  return read_first_word();
}

namespace {

// What the first reading of the header found and the body reader relies on.
struct header_facts {
  int poptype, generation, nind, nloc, nskip, transpose, translate;
  bool operator==(const header_facts &o) const {
    return poptype == o.poptype && generation == o.generation && nind == o.nind && nloc == o.nloc &&
           nskip == o.nskip && transpose == o.transpose && translate == o.translate;
  }
};

header_facts facts_now() { return {poptype, generation, nind, nloc, nskip, transpose, translate}; }

}  // namespace

void open_body(const char *who) {
  open_in(who, data_file);
  // A translation file named on the command line or in the dialogue stays, although the
  // header names another.
  std::string kept = trans_file;
  const header_facts checked = facts_now();
  // an instruction the second reading lacks leaves a value no header gives
  poptype = nind = nloc = -1;
  nskip = transpose = translate = 0;
  for (int flags = 0; !(flags & 128);) flags |= interpret_header();
  if (translate) trans_file = kept;
  if (!(facts_now() == checked)) {
    fatal("data file  %s  changed while it was read (other counts or type in its header)\n", data_file.c_str());
  }
}

void check_datatype() {
  open_in("check_datatype", data_file);
  int flags = 0;
  while (!(flags & 128)) flags |= interpret_header();
  static const struct {
    int flag;
    const char *message;
  } required[] = {{1, "name-instruction missing"},
                  {2, "popt-instruction missing"},
                  {4, "nind-instruction missing"},
                  {8, "nloc-instruction missing"}};
  bool missing = false;
  for (const auto &r : required)
    if (!(flags & r.flag)) {
      msg("%s\n", r.message);
      missing = true;
    }
  if (missing) stop();
  if (nskip != 0 && transpose == 0) fatal_line("skip-instruction not allowed");
  if (nind == 0 || nloc == 0) fatal_line("0 loci, or 0 individuals");
  if (nind < 0) fatal_line("negative number of individuals");
  if (nloc < 0) fatal_line("negative number of loci");
  if (nskip < 0) fatal_line("negative number of data to skip");
  close_in();
}

void header_check_phase() {
  if (!silent) msg("\tchecking type of data in  %s\n", data_file.c_str());
  check_datatype();
  if (silent) {
    // The written form is taken all the same, so that a generation above 999 stops the run
    // here, before anything is written, as it does when the summary is shown.
    spoptype(poptype, generation);
    return;
  }
  msg("\t%d loci, %d individuals\n", nloc, nind);
  const char *type = spoptype(poptype, generation);
  msg("\tpopulation: %s,  type: %s\n", popname.c_str(), type);
  if (transpose) msg("\tdata to be transposed\n");
  if (translate) msg("\tdata to be translated\n");
  if (nskip != 0) {
    msg("\t%d data column%s to skip\n", nskip, nskip == 1 ? "" : "s");
    msg("\tfirst data column to skip: \"%s\"\n", buf.c_str());
  } else {
    msg("\tfirst locus: \"%s\"\n", buf.c_str());
  }
  flush_stdout();
}

// ---------------------------------------------------------------- tables

std::size_t name_compares = 0;

namespace {

[[noreturn]] void short_of_memory(const char *table) {
  msg("short of memory for marker data\n");
  fatal_line(table);
}

}  // namespace

std::uint64_t name_hash(const char *s, std::size_t n) {
  std::uint64_t h = 1469598103934665603ULL;  // FNV-1a over the case-folded bytes
  for (std::size_t k = 0; k < n; ++k) h = (h ^ uint8_t(fold(s[k]))) * 1099511628211ULL;
  return h ^ (h >> 29);
}

namespace {

// Locus numbers by name without regard to case: open addressing over the names in
// `locname`, at most half full, so a look-up costs one hash and a compare or two. Beside each
// slot a byte of the name's hash: a probe compares the names only when that byte agrees.
std::vector<int> name_slots;     // -1: empty
std::vector<uint8_t> name_tags;  // the top byte of the hash of the name in the slot
std::size_t names_held = 0;

uint8_t tag_of(std::uint64_t h) { return uint8_t(h >> 56); }

// The slot of the name, or the empty slot where it would go.
std::size_t name_slot(const char *name, std::uint64_t h) {
  std::size_t mask = name_slots.size() - 1;
  std::size_t i = std::size_t(h) & mask;
  const uint8_t tag = tag_of(h);
  while (name_slots[i] >= 0) {
    if (name_tags[i] == tag) {
      ++name_compares;
      if (stricmp(locname[std::size_t(name_slots[i])].c_str(), name) == 0) break;
    }
    i = (i + 1) & mask;
  }
  return i;
}

void grow_name_slots(std::size_t least = 0) {
  std::vector<int> old;
  old.swap(name_slots);
  try {
    std::size_t size = old.empty() ? 1024 : old.size() * 2;
    while (size < least) size *= 2;
    name_slots.assign(size, -1);
    name_tags.assign(size, 0);
  } catch (const std::bad_alloc &) {
    short_of_memory("  (locname)");
  }
  for (int l : old)
    if (l >= 0) {
      const char *name = locname[std::size_t(l)].c_str();
      std::uint64_t h = name_hash(name, std::strlen(name));
      std::size_t i = name_slot(name, h);
      name_slots[i] = l;
      name_tags[i] = tag_of(h);
    }
}

}  // namespace

void allocate_memory() {
  // The tables grow locus by locus as the readers fill them (add_locus, geno_slot), so a
  // header that claims more than the file holds costs no memory.
  locname.clear();
  segtype.clear();
  clastype.clear();
  phasetype.clear();
  geno_release();
  name_slots.clear();
  name_tags.clear();
  names_held = 0;
  geno_by_individual = transpose != 0;
}

void add_locus(int l) {
  const poptype_record &p = poptype_info(poptype);
  if (std::size_t(l) < locname.size()) return;
  try {
    locname.emplace_back();
  } catch (const std::bad_alloc &) {
    short_of_memory("  (locname)");
  }
  try {
    if (p.has_clastype) clastype.push_back(clastype_none);
  } catch (const std::bad_alloc &) {
    short_of_memory("  (clastype)");
  }
  try {
    if (p.has_segtype) segtype.push_back(segtype_none);
  } catch (const std::bad_alloc &) {
    short_of_memory("  (segtype)");
  }
  try {
    if (p.has_phasetype) phasetype.push_back(phasetype_none);
  } catch (const std::bad_alloc &) {
    short_of_memory("  (phasetype)");
  }
}

void expect_loci(std::size_t n) {
  const poptype_record &p = poptype_info(poptype);
  try {
    locname.reserve(n);
    if (p.has_clastype) clastype.reserve(n);
    if (p.has_segtype) segtype.reserve(n);
    if (p.has_phasetype) phasetype.reserve(n);
  } catch (const std::bad_alloc &) {
    return;  // the tables grow one locus at a time as before
  }
  if (2 * n > name_slots.size()) grow_name_slots(2 * n);
}

namespace {

constexpr std::size_t geno_block_size = std::size_t(1) << geno_block_bits;
int8_t *geno_reserved = nullptr;  // the reservation, or null
std::size_t geno_reserved_size = 0;
bool geno_reservation_tried = false;
std::vector<std::unique_ptr<int8_t[]>> geno_owned;  // blocks allocated on their own

// Fewer page faults for a small store. A large one takes ordinary pages: asking for many huge
// pages at once can stall a run for seconds while the system makes them.
void huge_pages(void *p, std::size_t size) {
  if (size <= (std::size_t(64) << 20)) madvise(p, size, MADV_HUGEPAGE);  // a hint only
}

void reserve_geno() {
  geno_reservation_tried = true;
  uint64_t bytes = uint64_t(nloc) * uint64_t(nind);
  uint64_t blocks = (bytes + geno_block_size - 1) / geno_block_size;
  if (blocks == 0 || blocks > (uint64_t(1) << 40) / geno_block_size) return;  // more than a TiB: no
  std::size_t size = std::size_t(blocks) * geno_block_size;
  void *p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p == MAP_FAILED) return;
  huge_pages(p, size);
  geno_reserved = static_cast<int8_t *>(p);
  geno_reserved_size = size;
}

}  // namespace

void geno_release() {
  geno_blocks.clear();
  geno_owned.clear();
  if (geno_reserved) munmap(geno_reserved, geno_reserved_size);
  geno_reserved = nullptr;
  geno_reserved_size = 0;
  geno_reservation_tried = false;
}

namespace {

// A square of 16 x 16 genotypes turned: row k of `from` becomes column k of `to`.
void turn16(const int8_t *from, std::size_t from_stride, int8_t *to, std::size_t to_stride) {
#if defined(__SSE2__)
  __m128i a[16], b[16], c[16];
  for (int k = 0; k < 16; ++k) a[k] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + k * from_stride));
  for (int k = 0; k < 8; ++k) {  // pairs of rows, byte by byte
    b[2 * k] = _mm_unpacklo_epi8(a[2 * k], a[2 * k + 1]);
    b[2 * k + 1] = _mm_unpackhi_epi8(a[2 * k], a[2 * k + 1]);
  }
  for (int m = 0; m < 4; ++m) {  // fours of rows
    c[4 * m] = _mm_unpacklo_epi16(b[4 * m], b[4 * m + 2]);
    c[4 * m + 1] = _mm_unpackhi_epi16(b[4 * m], b[4 * m + 2]);
    c[4 * m + 2] = _mm_unpacklo_epi16(b[4 * m + 1], b[4 * m + 3]);
    c[4 * m + 3] = _mm_unpackhi_epi16(b[4 * m + 1], b[4 * m + 3]);
  }
  for (int h = 0; h < 2; ++h)  // eights of rows, then the two halves side by side
    for (int q = 0; q < 4; ++q) {
      b[8 * h + 2 * q] = _mm_unpacklo_epi32(c[8 * h + q], c[8 * h + 4 + q]);
      b[8 * h + 2 * q + 1] = _mm_unpackhi_epi32(c[8 * h + q], c[8 * h + 4 + q]);
    }
  for (int p = 0; p < 8; ++p) {
    _mm_storeu_si128(reinterpret_cast<__m128i *>(to + 2 * p * to_stride), _mm_unpacklo_epi64(b[p], b[8 + p]));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(to + (2 * p + 1) * to_stride), _mm_unpackhi_epi64(b[p], b[8 + p]));
  }
#else
  for (std::size_t j = 0; j < 16; ++j)
    for (std::size_t k = 0; k < 16; ++k) to[j * to_stride + k] = from[k * from_stride + j];
#endif
}

}  // namespace

void geno_locus_major() {
  if (!geno_by_individual || !geno_reserved) return;
  void *p = mmap(nullptr, geno_reserved_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                 -1, 0);
  if (p == MAP_FAILED) return;
  huge_pages(p, geno_reserved_size);
  int8_t *to = static_cast<int8_t *>(p);
  const int8_t *from = geno_reserved;
  const std::size_t loci = std::size_t(nloc), people = std::size_t(nind);
  constexpr std::size_t tile = 64;  // squares of the matrix, so both sides stay in the cache
  // each thread turns a range of loci: the rows it writes are its own
  auto turn = [&](std::size_t first, std::size_t last) {
    for (std::size_t l0 = first; l0 < last; l0 += tile) {
      const std::size_t l1 = std::min(last, l0 + tile);
      for (std::size_t i0 = 0; i0 < people; i0 += tile) {
        const std::size_t i1 = std::min(people, i0 + tile);
        for (std::size_t l = l0; l < l1; l += 16)
          for (std::size_t i = i0; i < i1; i += 16) {
            if (l + 16 <= l1 && i + 16 <= i1) {
              turn16(from + i * loci + l, loci, to + l * people + i, people);
              continue;
            }
            for (std::size_t ll = l; ll < std::min(l1, l + 16); ++ll)
              for (std::size_t ii = i; ii < std::min(i1, i + 16); ++ii) to[ll * people + ii] = from[ii * loci + ll];
          }
      }
    }
  };
  // the turn is a pass over memory and nothing else: a thread for every 256 Ki genotypes
  pipeline::for_ranges(loci, unsigned(threads_for(8 * uint64_t(loci) * people, 16)), turn);
  std::size_t size = geno_reserved_size;
  munmap(geno_reserved, size);
  geno_reserved = to;
  geno_by_individual = false;
  try {
    geno_blocks.assign(size / geno_block_size, nullptr);
  } catch (const std::bad_alloc &) {
    short_of_memory("  (geno)");
  }
  for (std::size_t b = 0; b < geno_blocks.size(); ++b) geno_blocks[b] = to + b * geno_block_size;
}

int8_t &geno_make_slot(int l, int i) {
  uint64_t k = geno_by_individual ? uint64_t(i) * uint64_t(nloc) + uint64_t(l)
                                  : uint64_t(l) * uint64_t(nind) + uint64_t(i);
  std::size_t b = std::size_t(k >> geno_block_bits);
  if (!geno_reservation_tried) reserve_geno();
  try {
    if (b >= geno_blocks.size()) geno_blocks.resize(b + 1, nullptr);
  } catch (const std::bad_alloc &) {
    short_of_memory("  (geno)");
  }
  if (geno_reserved && (b + 1) * geno_block_size <= geno_reserved_size) {
    geno_blocks[b] = geno_reserved + b * geno_block_size;
  } else {
    try {
      geno_owned.emplace_back(new int8_t[geno_block_size]());
    } catch (const std::bad_alloc &) {
      msg("short of memory for marker data\n");
      fatal("  (geno[%d])\n", l);
    }
    geno_blocks[b] = geno_owned.back().get();
  }
  return geno_blocks[b][k & (geno_block_size - 1)];
}

int8_t *geno_span(int first, int count) {
  if (count <= 0) return nullptr;
  geno_by_individual ? geno_slot(0, first) : geno_slot(first, 0);  // the reservation is made at the first genotype
  const uint64_t row = uint64_t(geno_by_individual ? nloc : nind);
  const uint64_t from = uint64_t(first) * row, to = (uint64_t(first) + uint64_t(count)) * row;
  if (!geno_reserved || to > geno_reserved_size) return nullptr;
  const std::size_t last = std::size_t((to - 1) >> geno_block_bits);
  try {
    if (geno_blocks.size() <= last) geno_blocks.resize(last + 1, nullptr);
  } catch (const std::bad_alloc &) {
    short_of_memory("  (geno)");
  }
  for (std::size_t b = std::size_t(from >> geno_block_bits); b <= last; ++b)
    if (!geno_blocks[b]) geno_blocks[b] = geno_reserved + b * geno_block_size;
  return geno_reserved + from;
}

int double_name(int l) {
  const char *name = locname[std::size_t(l)].c_str();
  return double_name(l, name_hash(name, std::strlen(name)));
}

int double_name(int l, std::uint64_t h) {
  if (2 * (names_held + 1) > name_slots.size()) grow_name_slots();
  const char *name = locname[std::size_t(l)].c_str();
  std::size_t i = name_slot(name, h);
  if (name_slots[i] >= 0) return name_slots[i];
  name_slots[i] = l;
  name_tags[i] = tag_of(h);
  ++names_held;
  return -1;
}

void prefetch_name(std::uint64_t h) {
  if (name_slots.empty()) return;
  const std::size_t i = std::size_t(h) & (name_slots.size() - 1);
  __builtin_prefetch(&name_tags[i]);
  __builtin_prefetch(&name_slots[i]);
}

int find_locus(const char *name) {
  if (names_held != std::size_t(nloc)) {  // names set without the readers, as in tests
    name_slots.clear();
    names_held = 0;
    for (int l = 0; l < nloc; ++l) double_name(l);
  }
  return name_slots.empty() ? -1 : name_slots[name_slot(name, name_hash(name, std::strlen(name)))];
}

// ---------------------------------------------------------------- validation report

namespace {

// The report block of one check: opening phrase, count, closing text.
void report(int n, const char *opening, bool genotypes, const char *closing, const char *arg1,
            const char *arg2 = "") {
  if (n <= 0) return;
  out_printf("%s", opening);
  if (n == 1)
    out_printf("%s", genotypes ? " at one individual" : " at one locus");
  else
    out_printf(genotypes ? "s at  %d  individuals" : "s at  %d  loci", n);
  out_printf(closing, arg1, arg2);
}

const char *mark() { return poptype == pop_cp ? "??" : "?"; }

bool phase_allowed(int l) {
  return in_code_set(legality(poptype, poptype == pop_cp ? segtype[l] : 0).phases, phasetype[l]);
}

// 1: cleared as the default, 2: kept, 0: illegal
int clas_verdict(int l) {
  const legality_rule &r = legality(poptype, poptype == pop_cp ? segtype[l] : 0);
  int v = clastype[l];
  return v == r.clas_default ? 1 : in_code_set(r.clas_kept, v) ? 2 : 0;
}

// Counts and marks the genotypes of one locus outside the set `allowed`. Most runs hold only
// allowed codes, which a first look finds without a branch per genotype: a table of the
// bytes, or, where the set is the codes 0 to k, their largest value.
struct genotype_rule {
  bool from_zero;     // the set is the codes 0 to `largest`
  unsigned largest;
  uint8_t refused[256];  // by stored byte: 1 = not in the set

  explicit genotype_rule(uint32_t allowed)
      : from_zero((allowed & (allowed + 1)) == 0),
        largest(from_zero ? unsigned(__builtin_popcount(allowed)) - 1 : 0) {
    for (int b = 0; b < 256; ++b) refused[b] = !in_code_set(allowed, int(int8_t(b)));
  }
};

int mark_genotypes(int l, const genotype_rule &rule) {
  const bool from_zero = rule.from_zero;
  const unsigned largest = rule.largest;
  const uint8_t *refused = rule.refused;
  int n = 0;
  for (int i = 0, run; i < nind; i += run) {
    int8_t *g = geno_run(l, i, run);
    const uint8_t *u = reinterpret_cast<const uint8_t *>(g);
    unsigned any = 0;
    if (from_zero) {
      uint8_t top = 0;
      for (int e = 0; e < run; ++e) top = u[e] > top ? u[e] : top;
      any = top > largest;
    } else {
      for (int e = 0; e < run; ++e) any |= refused[u[e]];
    }
    if (!any) continue;
    for (int e = 0; e < run; ++e)
      if (refused[u[e]]) {
        g[e] = genotype_error;
        ++n;
      }
  }
  return n;
}

// The backcross direction: true for the A-parent, false for the B-parent.
bool backcross_to_a() {
  for (int l = 0; l < nloc; ++l)
    for (int i = 0, run; i < nind; i += run)
      for (const int8_t *g = geno_run(l, i, run), *end = g + run; g < end; ++g) {
        if (*g == 0) return true;
        if (*g == 2) return false;
      }
  msg("cannot determine type of backcross (to A- or to B-parent)\n");
  return true;
}

}  // namespace

void check_segtypes() {
  if (poptype != pop_cp) return;
  int n = 0;
  for (int l = 0; l < nloc; ++l) {
    if (segtype[l] == segtype_none) segtype[l] = segtype_error;
    if (segtype[l] == segtype_error) ++n;
  }
  report(n, "; unknown or erroneous segregation type", false,
         "; indicated with:  <%s>\n; corresponding genotypes, phase and classification type%s are not checked\n\n",
         "??x??", n == 1 ? "" : "s");
}

void check_phasetypes() {
  if (!poptype_info(poptype).has_phasetype) return;
  int n = 0;
  for (int l = 0; l < nloc; ++l) {
    int &v = phasetype[l];
    if (v == phasetype_none) continue;
    if (v != phasetype_error && !phase_allowed(l)) v = phasetype_error;
    if (v == phasetype_error) ++n;
  }
  report(n, "; erroneous or illegal phase type", false, "; indicated with:  {%s}\n\n", mark());
}

void check_clastypes() {
  if (!poptype_info(poptype).has_clastype) return;
  int n = 0;
  for (int l = 0; l < nloc; ++l) {
    int &v = clastype[l];
    if (v == clastype_none) continue;
    if (v != clastype_error) {
      int verdict = clas_verdict(l);
      if (verdict == 1) v = clastype_none;
      if (verdict == 0) v = clastype_error;
    }
    if (v == clastype_error) ++n;
  }
  report(n, "; erroneous or illegal classification type", false, "; indicated with:  (%s,...)\n\n", mark());
}

void check_genotypes() {
  bool to_a = poptype != pop_bc1 || backcross_to_a();
  // the rules of the population type, for CP one for each segregation type
  std::vector<genotype_rule> rules;
  for (int seg = 0; seg < (poptype == pop_cp ? 5 : 1); ++seg) {
    const legality_rule &r = legality(poptype, seg);
    rules.emplace_back(to_a ? r.genotypes : r.genotypes_b);
  }
  // the loci are checked in ranges, one a thread; each locus is marked by one thread only
  std::atomic<int> marked{0};
  auto check_range = [&rules, &marked](std::size_t first, std::size_t last) {
    int n = 0;
    for (int l = int(first); l < int(last); ++l) {
      int seg = poptype == pop_cp ? segtype[l] : 0;
      if (seg < 0 || seg >= int(rules.size())) continue;  // an unknown segregation type: not checked
      n += mark_genotypes(l, rules[std::size_t(seg)]);
    }
    marked += n;
  };
  pipeline::for_ranges(std::size_t(nloc), unsigned(threads_for(uint64_t(nloc) * uint64_t(nind), 16)), check_range);
  report(marked, "; erroneous or illegal genotype", true, "; indicated with:  %s\n\n", mark());
}

// ---------------------------------------------------------------- map and alphabetical orders

namespace {

constexpr char short_of_sort_memory[] = "short of memory for sorting\n";

// Makes locndx n entries long; false, with the message, when memory runs out.
bool make_locndx(int n) {
  try {
    locndx.assign(std::size_t(n), 0);
    return true;
  } catch (const std::bad_alloc &) {
    locndx.clear();
    msg(short_of_sort_memory);
    return false;
  }
}

}  // namespace

// Only the mode gxdma uses exists (see read_map_file).
void read_map(int) {
  map_order o;
  read_map_file(map_file, {nloc, locname, find_locus}, o);
  nchrom = o.nchrom;
  chromname = std::move(o.chromname);
  chromndx = std::move(o.chromndx);
  nextloc = std::move(o.nextloc);
  prevloc = std::move(o.prevloc);
  mappos = std::move(o.mappos);
  unmappedndx = o.unmappedndx;
}

int alphabetize(const void *a, const void *b) {
  return stricmp(locname[std::size_t(*static_cast<const int *>(a))].c_str(),
                 locname[std::size_t(*static_cast<const int *>(b))].c_str());
}

void alphabetize_loci() {
  if (!make_locndx(nloc)) {
    sort = sort_none;
    return;
  }
  for (int l = 0; l < nloc; ++l) locndx[std::size_t(l)] = l;
  sort_by_name(locndx, locname);
  sort = sort_alpha;
}

void alphabetize_unmapped_loci() {
  unmapped_nloc = 0;
  for (int h = unmappedndx; h >= 0; h = nextloc[std::size_t(h)]) ++unmapped_nloc;
  if (!make_locndx(unmapped_nloc)) {
    sort = sort_map;
    return;
  }
  int j = 0;
  for (int h = unmappedndx; h >= 0; h = nextloc[std::size_t(h)]) locndx[std::size_t(j++)] = h;
  sort_by_name(locndx, locname);
  sort = sort_map_alpha;
}

}  // namespace gx
