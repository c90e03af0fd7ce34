// Runs of genotypes of one fixed width, turned into codes by a table over their bytes.
#include "gxdma/dma_runs.h"

#include <cstring>
#include <string>
#include <vector>

#include "gxdma/dma_glob.h"
#include "gxdma/dma_rdtr.h"
#include "mg/mg.h"
#include "mg/mgcoding.h"

namespace gx {

namespace {

const unsigned char *take_single_run(const int8_t *table, const unsigned char *p, const unsigned char *end,
                                     int8_t *to, std::size_t &done, std::size_t max) {
  std::size_t d = done;  // a local count: the stores of codes could otherwise alias it
  while (d < max && p < end) {
    // eight genotypes at a time while eight in a row are codes (a -1 among them sets the sign)
    if (end - p >= 8 && max - d >= 8) {
      int8_t c[8];
      for (int e = 0; e < 8; ++e) c[e] = table[p[e]];
      if ((c[0] | c[1] | c[2] | c[3] | c[4] | c[5] | c[6] | c[7]) >= 0) {
        std::memcpy(to + d, c, 8);
        d += 8;
        p += 8;
        continue;
      }
    }
    const int code = table[*p];
    if (code >= 0)
      to[d++] = int8_t(code);
    else if (!is_white(*p))  // white space may stand between any two genotypes
      break;
    ++p;
  }
  done = d;
  return p;
}

inline int8_t pair_code(const int8_t *table, const unsigned char *p) { return table[std::size_t(p[0]) << 8 | p[1]]; }

const unsigned char *take_pair_run(const int8_t *table, const unsigned char *p, const unsigned char *end,
                                   int8_t *to, std::size_t &done, std::size_t max) {
  std::size_t d = done;
  while (d < max) {
    while (p < end && is_white(*p)) ++p;
    // pairs side by side or one blank apart, four at a time
    if (end - p >= 12 && max - d >= 4) {
      const int step = p[2] == ' ' ? 3 : 2;
      if (step == 2 || (p[5] == ' ' && p[8] == ' ')) {
        const int8_t c[4] = {pair_code(table, p), pair_code(table, p + step), pair_code(table, p + 2 * step),
                             pair_code(table, p + 3 * step)};
        if ((c[0] | c[1] | c[2] | c[3]) >= 0) {
          std::memcpy(to + d, c, 4);
          d += 4;
          p += 4 * step - (step == 3 ? 1 : 0);  // just past the fourth
          continue;
        }
      }
    }
    if (end - p < 2) break;
    const int8_t code = pair_code(table, p);
    if (code < 0) break;
    to[d++] = code;
    p += 2;
  }
  done = d;
  return p;
}

}  // namespace

const unsigned char *take_genotype_run(const run_codes &codes, const unsigned char *p, const unsigned char *end,
                                       int8_t *to, std::size_t &done, std::size_t max) {
  if (codes.width == 2) return take_pair_run(codes.table, p, end, to, done, max);
  return take_single_run(codes.table, p, end, to, done, max);
}

int read_genotype_run(const run_codes &codes, int8_t *to, int max) {
  std::size_t done = 0;
  while (done < std::size_t(max)) {
    if (inbuf.pos >= inbuf.len || inbuf.owner != in) {
      int c = refill_in();
      if (c == EOF) break;
      --inbuf.pos;  // the byte stays in the buffer
    }
    // local copies: the stores below could otherwise alias the buffer's position
    const unsigned char *start = inbuf.data + inbuf.pos, *end = inbuf.data + inbuf.len;
    const unsigned char *p = take_genotype_run(codes, start, end, to, done, std::size_t(max));
    inbuf.pos = std::size_t(p - inbuf.data);
    if (p < end || done == std::size_t(max)) break;
  }
  return int(done);
}

run_codes fixed_width_codes(bool annotations_open, bool words) {
  static int8_t singles[2][256];
  static std::vector<int8_t> pairs;
  const int width = translate ? in_fmt_len : poptype == pop_cp ? 2 : 1;
  if (width == 1) {
    if (!translate) return {1, genotype1_codes.code};
    int8_t *t = singles[annotations_open];
    for (int b = 0; b < 256; ++b) t[b] = int8_t(translated_code(std::string(1, char(b))));
    t[';'] = -1;  // a comment
    if (annotations_open) t['<'] = t['{'] = t['('] = -1;
    return {1, t};
  }
  if (width != 2) return {};
  pairs.resize(std::size_t(1) << 16);
  for (int a = 0; a < 256; ++a) {
    const bool starts = !is_white(a) && a != ';' && !(annotations_open && (a == '<' || a == '{' || a == '('));
    for (int b = 0; b < 256; ++b) {
      int code = -1;
      if (starts && !(words && is_white(b))) code = translate ? translated_pair(char(a), char(b)) : lookup_genotype2(char(a), char(b));
      pairs[std::size_t(a) << 8 | std::size_t(b)] = int8_t(code);
    }
  }
  return {2, pairs.data()};
}

}  // namespace gx
