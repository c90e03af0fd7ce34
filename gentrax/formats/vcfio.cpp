// The VCF/BCF reader and BGZF blocks for compressed text outputs. Text VCF (plain, gzip or
// BGZF, decompressed by htslib's BGZF reader on its own threads) is cut into pieces of whole
// lines that threads parse at once, reading only what a caller needs of a record (CHROM, POS, ID,
// REF, ALT and the GT, GQ and DP of each call) rather than building htslib's whole record; the
// header goes through htslib. BCF is read record by record by htslib.
#include "gentrax/formats/vcfio.h"

#include <htslib/bgzf.h>
#include <htslib/hfile.h>
#include <htslib/hts.h>
#include <htslib/hts_log.h>
#include <htslib/kstring.h>
#include <htslib/tbx.h>
#include <htslib/vcf.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "common/pipeline.h"
#include "gentrax/base/error.h"

namespace gx {

namespace {

constexpr char bom[] = "\xEF\xBB\xBF";

std::string corrupt_text() { return "the compressed data cannot be read (a BGZF block is corrupt)"; }

// A growing byte buffer that, unlike a string, does not clear what it is about to be read into.
struct bytes {
  std::unique_ptr<char[]> data;
  std::size_t size = 0, cap = 0;
  void reserve(std::size_t n) {
    if (n <= cap) return;
    std::size_t c = std::max(n, 2 * cap);
    std::unique_ptr<char[]> d(new char[c]);
    if (size) std::memcpy(d.get(), data.get(), size);
    data.swap(d);
    cap = c;
  }
  void append(const char *p, std::size_t n) {
    if (n == 0) return;
    reserve(size + n);
    std::memcpy(data.get() + size, p, n);
    size += n;
  }
};

// Complete lines of a text VCF as read, and whether the data after them could not be read.
struct text_batch {
  bytes text;
  bool corrupt = false, last = false;
};

// What the records of a file are checked against.
struct line_context {
  const std::vector<std::string> *samples;
  bool want_gq, want_dp;
};

struct field {
  const char *b, *e;
  std::string_view view() const { return std::string_view(b, std::size_t(e - b)); }
};

std::string columns_error(std::size_t columns, std::size_t ns) {
  const std::size_t want = ns ? 9 + ns : 8;
  return std::to_string(columns) + " columns where the header gives " + std::to_string(want) +
         (ns ? " (" + std::to_string(ns) + " samples)" : "");
}

// One allele of a call: digits or "."; p moves past it. False for anything else.
inline bool parse_allele(const char *&p, const char *e, int &a) {
  if (p < e && *p == '.') {
    ++p;
    a = allele_missing;
    return true;
  }
  if (p == e || unsigned(*p - '0') > 9) return false;
  long v = 0;
  while (p < e && unsigned(*p - '0') <= 9) {
    v = v * 10 + (*p++ - '0');
    if (v > 1000000000) v = 1000000000;
  }
  a = int(v);
  return true;
}

// GQ or DP of one call: an integer (or a number, of which the integer part is taken), "." or
// nothing for absent. False for text that is no number.
bool parse_value(field f, int &v) {
  v = value_absent;
  if (f.b == f.e || (f.e - f.b == 1 && *f.b == '.')) return true;
  const char *p = f.b;
  bool neg = *p == '-';
  if (neg || *p == '+') ++p;
  long x = 0;
  const char *digits = p;
  while (p < f.e && unsigned(*p - '0') <= 9 && x < 1000000000) x = x * 10 + (*p++ - '0');
  if (p == f.e && p > digits) {
    v = int(neg ? -x : x);
    return true;
  }
  std::string t(f.b, f.e);
  char *end = nullptr;
  double d = std::strtod(t.c_str(), &end);
  if (end == t.c_str() || *end != '\0' || !(d > -2e9 && d < 2e9)) return false;
  v = int(d);
  return true;
}

// The fixed columns of a record (9, or 8 without samples) into f; false when the line has fewer.
bool split_fixed(const char *s, const char *e, std::size_t fixed, field f[9]) {
  const char *p = s;
  for (std::size_t k = 0; k < fixed; ++k) {
    const char *t = static_cast<const char *>(std::memchr(p, '\t', std::size_t(e - p)));
    if (!t && k + 1 < fixed) return false;
    f[k] = {p, t ? t : e};
    p = t ? t + 1 : e;
    if (!t) break;
  }
  return true;
}

// POS: a whole number from 1; 0 for anything else.
long parse_pos(field f) {
  long pos = 0;
  for (const char *q = f.b; q < f.e; ++q) {
    if (unsigned(*q - '0') > 9) return 0;
    pos = pos * 10 + (*q - '0');
    if (pos > (1L << 40)) break;
  }
  return pos;
}

// ALT: the alleles joined by commas, "." for none (the strings of r reused).
void parse_alts(field f, vcf_record &r) {
  std::size_t nalt = 0;
  for (const char *a = f.b; a <= f.e;) {
    const char *c = static_cast<const char *>(std::memchr(a, ',', std::size_t(f.e - a)));
    if (!c) c = f.e;
    if (!(c - a == 1 && *a == '.') && c > a) {
      if (r.alt.size() <= nalt) r.alt.emplace_back();
      r.alt[nalt++].assign(a, c);
    }
    a = c + 1;
  }
  r.alt.resize(nalt);
}

// Where GT, GQ and DP stand among the FORMAT keys of each call (-1: not there or not wanted).
struct format_keys {
  int gt = -1, gq = -1, dp = -1, count = 0;
};

format_keys find_keys(field f, const line_context &cx) {
  format_keys k;
  for (const char *a = f.b; a <= f.e; ++k.count) {
    const char *c = static_cast<const char *>(std::memchr(a, ':', std::size_t(f.e - a)));
    if (!c) c = f.e;
    std::string_view key(a, std::size_t(c - a));
    if (key == "GT") k.gt = k.count;
    else if (key == "GQ" && cx.want_gq) k.gq = k.count;
    else if (key == "DP" && cx.want_dp) k.dp = k.count;
    a = c + 1;
  }
  return k;
}

// A GT subfield at p: alleles joined by "/" or "|", of which the first two are kept; p moves to
// its end. False for text that is no call.
bool parse_gt(const char *&p, const char *e, int &a1, int &a2) {
  if (p == e || *p == '\t' || *p == ':') return true;  // empty: missing
  if (!parse_allele(p, e, a1)) return false;
  if (p < e && (*p == '/' || *p == '|')) {
    ++p;
    if (!parse_allele(p, e, a2)) return false;
    while (p < e && (*p == '/' || *p == '|')) {
      int more;
      ++p;
      if (!parse_allele(p, e, more)) return false;
    }
  }
  return p == e || *p == '\t' || *p == ':';
}

// The call of sample j, from the tab before it at p; p moves to the tab after it (or the end).
bool parse_call(const char *&p, const char *e, const format_keys &keys, std::size_t j, int nallele,
                const line_context &cx, vcf_record &r, std::string &err) {
  const std::string &sample = (*cx.samples)[j];
  const char *b = ++p;  // past the tab
  int a1 = allele_missing, a2 = keys.gt < 0 ? allele_missing : allele_none;
  for (int k = 0; p <= e; ++k) {
    const char *sub = p;
    if (k == keys.gt) {
      if (!parse_gt(p, e, a1, a2)) {
        while (p < e && *p != '\t') ++p;
        err = "sample \"" + sample + "\": \"" + std::string(b, p) + "\" holds no genotype call (GT) that can be read";
        return false;
      }
    } else {
      while (p < e && *p != '\t' && *p != ':') ++p;
      if (k == keys.gq || k == keys.dp) {
        int v;
        if (!parse_value({sub, p}, v)) {
          err = "sample \"" + sample + "\": " + (k == keys.gq ? "GQ" : "DP") + " \"" + std::string(sub, p) +
                "\" is no number";
          return false;
        }
        (k == keys.gq ? r.gq : r.dp)[j] = v;
      }
    }
    if (p == e || *p == '\t') break;
    ++p;  // the colon
  }
  if (a1 >= nallele || a2 >= nallele) {
    err = "sample \"" + sample + "\" names allele " + std::to_string(a1 >= nallele ? a1 : a2) + " of " +
          std::to_string(nallele);
    return false;
  }
  r.allele[2 * j] = a1;
  r.allele[2 * j + 1] = a2;
  return true;
}

// The common call at p (the tab before it): FORMAT "GT" alone and a diploid call of one-digit
// alleles ("0/1", "./."), read at once; false for any other, which parse_call then reads.
inline bool quick_call(const char *&p, const char *e, int nallele, int *al) {
  if (e - p < 4 || (p + 4 != e && p[4] != '\t') || (p[2] != '/' && p[2] != '|')) return false;
  const unsigned x = unsigned(p[1] - '0'), y = unsigned(p[3] - '0');
  if ((x > 9 && p[1] != '.') || (y > 9 && p[3] != '.')) return false;
  const int a1 = x <= 9 ? int(x) : allele_missing, a2 = y <= 9 ? int(y) : allele_missing;
  if (a1 >= nallele || a2 >= nallele) return false;
  al[0] = a1;
  al[1] = a2;
  p += 4;
  return true;
}

// One line of a text VCF (without its line end) into r; false with `err` set for a line that
// cannot be read.
bool parse_text_record(const char *s, std::size_t n, const line_context &cx, vcf_record &r, std::string &err) {
  const std::size_t ns = cx.samples->size();
  const char *e = s + n;
  auto columns = [&] {
    err = columns_error(std::size_t(std::count(s, e, '\t')) + 1, ns);
    return false;
  };
  if (const void *nul = std::memchr(s, '\0', n)) {
    const char *z = static_cast<const char *>(nul);
    err = "a NUL byte in the record (column " + std::to_string(1 + std::count(s, z, '\t')) + ")";
    return false;
  }
  field f[9];
  const std::size_t fixed = ns ? 9 : 8;
  if (!split_fixed(s, e, fixed, f)) return columns();
  r.pos = parse_pos(f[1]);
  if (r.pos <= 0) {
    err = "POS is no position";
    return false;
  }
  r.chrom.assign(f[0].b, f[0].e);
  r.id.assign(f[2].b, f[2].e);
  if (r.id.empty()) r.id = ".";
  r.ref.assign(f[3].b, f[3].e);
  parse_alts(f[4], r);
  const int nallele = int(r.nallele());
  r.allele.assign(2 * ns, allele_missing);
  if (cx.want_gq) r.gq.assign(ns, value_absent);
  if (cx.want_dp) r.dp.assign(ns, value_absent);
  if (ns == 0) return true;
  const format_keys keys = find_keys(f[8], cx);
  const bool gt_only = keys.gt == 0 && keys.count == 1;
  const char *p = f[8].e;  // at the tab after the fixed columns, or the end
  for (std::size_t j = 0; j < ns; ++j) {
    if (gt_only && quick_call(p, e, nallele, r.allele.data() + 2 * j)) continue;
    if (p == e) return columns();
    if (!parse_call(p, e, keys, j, nallele, cx, r, err)) return false;
  }
  return p == e || columns();
}

// What reading a BCF record needs: htslib's record and the buffers it fills.
struct bcf_parser {
  bcf1_t *rec = bcf_init();
  int *gt = nullptr, *ival = nullptr;
  float *fval = nullptr;
  int ngt = 0, nival = 0, nfval = 0;
  bcf_parser() = default;
  bcf_parser(const bcf_parser &) = delete;
  bcf_parser &operator=(const bcf_parser &) = delete;
  ~bcf_parser() {
    std::free(gt);
    std::free(ival);
    std::free(fval);
    if (rec) bcf_destroy(rec);
  }
};

// Values of an integer FORMAT field (GQ, DP; some callers declare GQ as Float), one per sample.
void format_values(bcf_hdr_t *hdr, bcf_parser &w, const char *tag, std::size_t ns, std::vector<int> &out) {
  out.assign(ns, value_absent);
  int n = bcf_get_format_int32(hdr, w.rec, tag, &w.ival, &w.nival);
  if (n >= int(ns) && ns > 0) {
    int per = n / int(ns);
    for (std::size_t j = 0; j < ns; ++j) {
      int v = w.ival[j * std::size_t(per)];
      if (v != bcf_int32_missing && v != bcf_int32_vector_end) out[j] = v;
    }
    return;
  }
  if (n != -2) return;  // absent
  n = bcf_get_format_float(hdr, w.rec, tag, &w.fval, &w.nfval);
  if (n < int(ns) || ns == 0) return;
  int per = n / int(ns);
  for (std::size_t j = 0; j < ns; ++j) {
    float v = w.fval[j * std::size_t(per)];
    if (!bcf_float_is_missing(v) && !bcf_float_is_vector_end(v)) out[j] = int(v);
  }
}

// The fields of the BCF record in w.rec; `where` names it in messages.
void extract(bcf_hdr_t *hdr, bcf_parser &w, const std::string &where, const std::vector<std::string> &samples,
             bool want_gq, bool want_dp, vcf_record &r) {
  const std::size_t ns = samples.size();
  bcf1_t *rec = w.rec;
  if (rec->pos < 0) fail(where + ": POS is no position");
  if (bcf_unpack(rec, BCF_UN_STR) != 0) fail(where + ": htslib cannot unpack this record");
  r.chrom = bcf_seqname_safe(hdr, rec);
  r.pos = long(rec->pos) + 1;
  r.id = rec->d.id ? rec->d.id : ".";
  r.ref = rec->n_allele > 0 ? rec->d.allele[0] : "";
  r.alt.clear();
  for (int k = 1; k < rec->n_allele; ++k)
    if (std::strcmp(rec->d.allele[k], ".") != 0) r.alt.emplace_back(rec->d.allele[k]);
  r.allele.assign(2 * ns, allele_missing);
  int n = bcf_get_genotypes(hdr, rec, &w.gt, &w.ngt);
  if (n >= int(ns) && ns > 0) {
    const int ploidy = n / int(ns), nallele = int(r.nallele());
    for (std::size_t j = 0; j < ns; ++j) {
      const int *g = w.gt + j * std::size_t(ploidy);
      for (int k = 0; k < 2; ++k) {
        int &a = r.allele[2 * j + std::size_t(k)];
        if (k >= ploidy || g[k] == bcf_int32_vector_end)
          a = k == 0 ? allele_missing : allele_none;
        else if (bcf_gt_is_missing(g[k]))
          a = allele_missing;
        else
          a = bcf_gt_allele(g[k]);
        if (a >= nallele)
          fail(where + ": sample \"" + samples[j] + "\" names allele " + std::to_string(a) + " of " +
               std::to_string(nallele));
      }
    }
  } else if (n < -1 && n != -3) {
    fail(where + ": htslib cannot read the genotypes (GT) of this record");
  }
  if (want_gq) format_values(hdr, w, "GQ", ns, r.gq);
  if (want_dp) format_values(hdr, w, "DP", ns, r.dp);
}

}  // namespace

struct vcf_reader::impl {
  BGZF *bg = nullptr;     // text VCF
  htsFile *fp = nullptr;  // BCF
  bcf_hdr_t *hdr = nullptr;
  bool text = true;
  long lineno = 0;   // lines of a text VCF handed out so far; records of a BCF
  long last = 0;     // the line (or record) of the record read last
  bytes carry;       // the start of a line read but not yet whole
  bool eof = false, corrupt = false;
  text_batch one;    // next(): the lines read and not yet given out
  std::size_t one_pos = 0;
  long one_line = 0;  // the line of one.text[one_pos]
  bcf_parser bp;
  // --regions: the index, the spans still to read and the iterator over the current one
  bool regions = false, stdin_ = false;
  tbx_t *tbx = nullptr;
  hts_idx_t *idx = nullptr;
  std::vector<std::pair<std::string, std::pair<long, long>>> spans;
  std::size_t span = 0;
  hts_itr_t *itr = nullptr;
  long done_to = 0;  // the end of the span read before on the same chromosome (0: none)
  kstring_t ks = {0, 0, nullptr};
  ~impl() {
    std::free(ks.s);
    if (itr) hts_itr_destroy(itr);
    if (tbx) tbx_destroy(tbx);
    if (idx) hts_idx_destroy(idx);
    if (hdr) bcf_hdr_destroy(hdr);
    if (fp) hts_close(fp);
    if (bg) bgzf_close(bg);
  }
  // Reads whole lines into b, about `want` bytes (all that is left at the end of the file).
  void fill(text_batch &b, std::size_t want);
};

void vcf_reader::impl::fill(text_batch &b, std::size_t want) {
  b.text.size = 0;
  b.corrupt = false;
  b.text.append(carry.data.get(), carry.size);
  carry.size = 0;
  // a block at a time, so that the lines before a block that cannot be read are all kept; on
  // past `want` until a line is whole (a line longer than a batch)
  bool whole = b.text.size && std::memchr(b.text.data.get(), '\n', b.text.size) != nullptr;
  while (!eof && (b.text.size < want || !whole)) {
    if (bg->block_offset >= bg->block_length) {
      if (bgzf_read_block(bg) != 0) {
        eof = corrupt = true;
        break;
      }
      if (bg->block_length == 0) {
        eof = true;
        break;
      }
    }
    const std::size_t n = std::size_t(bg->block_length - bg->block_offset);
    b.text.reserve(std::max(b.text.size + n, want + (1 << 16)));
    ssize_t got = bgzf_read(bg, b.text.data.get() + b.text.size, n);
    if (got < 0) {
      eof = corrupt = true;
      break;
    }
    whole = whole || std::memchr(b.text.data.get() + b.text.size, '\n', std::size_t(got)) != nullptr;
    b.text.size += std::size_t(got);
  }
  char *d = b.text.data.get();
  if (!eof || corrupt) {  // the part after the last line end waits for the rest of its line
    std::size_t keep = b.text.size;
    while (keep > 0 && d[keep - 1] != '\n') --keep;
    if (!corrupt) carry.append(d + keep, b.text.size - keep);
    b.text.size = keep;
  } else if (b.text.size && d[b.text.size - 1] != '\n') {
    b.text.append("\n", 1);
  }
  b.corrupt = corrupt;
  b.last = eof;
}

vcf_reader::vcf_reader(const std::string &path, unsigned threads)
    : p_(new impl), path_(path == "-" ? "(standard input)" : path) {
  p_->stdin_ = path == "-";
  hts_set_log_level(HTS_LOG_OFF);  // our own messages name the file and line
  hFILE *h = hopen(path == "-" ? "-" : path.c_str(), "r");
  if (!h) fail(path_, 0, "cannot open as VCF or BCF");
  htsFormat f;
  if (hts_detect_format(h, &f) < 0) {
    hclose_abruptly(h);
    fail(path_, 0, "cannot open as VCF or BCF");
  }
  if (f.format == bcf) {
    p_->text = false;
    p_->fp = hts_hopen(h, path_.c_str(), "rb");
    if (!p_->fp) fail(path_, 0, "cannot open as VCF or BCF");
    if (threads > 1) hts_set_threads(p_->fp, int(threads));
    p_->hdr = bcf_hdr_read(p_->fp);
    if (!p_->hdr) fail(path_, 0, "htslib cannot read the BCF header");
  } else {
    // text: VCF, or text that may be one once a byte-order mark is passed over
    if (f.format != vcf && f.format != text_format && f.format != empty_format) {
      hclose_abruptly(h);
      fail(path_, 0, "is no VCF or BCF file");
    }
    p_->bg = bgzf_hopen(h, "r");
    if (!p_->bg) fail(path_, 0, "cannot open as VCF or BCF");
    if (threads > 1 && f.compression == bgzf) bgzf_mt(p_->bg, int(threads), 256);
    kstring_t line = {0, 0, nullptr}, head = {0, 0, nullptr};
    bool chrom = false;
    std::string problem;
    int got;
    while (!chrom && (got = bgzf_getline(p_->bg, '\n', &line)) >= 0) {
      ++p_->lineno;
      std::string_view l(line.s, line.l);
      if (p_->lineno == 1 && l.substr(0, 3) == bom) l.remove_prefix(3);
      if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
      if (p_->lineno == 1 && f.format != vcf && l.substr(0, 16) != "##fileformat=VCF" && l.substr(0, 6) != "#CHROM") {
        problem = "is no VCF or BCF file";
        break;
      }
      if (l.empty() || l[0] != '#') {
        problem = "the header ends without its \"#CHROM\" line";
        break;
      }
      chrom = l.substr(0, 6) == "#CHROM";
      header_.emplace_back(l);
      kputsn(l.data(), l.size(), &head);
      kputc('\n', &head);
    }
    std::free(line.s);
    if (problem.empty() && !chrom) {
      problem = got < -1 ? "the compressed data cannot be read (a BGZF block is corrupt)"
                : p_->lineno ? "the header ends without its \"#CHROM\" line"
                             : "is empty";
      if (got < -1) ++p_->lineno;
    }
    if (!problem.empty()) {
      std::free(head.s);
      fail(path_, problem == "is no VCF or BCF file" || problem == "is empty" ? 0 : p_->lineno, problem);
    }
    p_->hdr = bcf_hdr_init("r");
    int bad = !p_->hdr || bcf_hdr_parse(p_->hdr, head.s) != 0;
    std::free(head.s);
    if (bad) fail(path_, p_->lineno, "htslib cannot parse the header");
  }
  for (int i = 0; i < bcf_hdr_nsamples(p_->hdr); ++i) samples_.emplace_back(p_->hdr->samples[i]);
  if (!p_->text) {
    kstring_t s = {0, 0, nullptr};
    if (bcf_hdr_format(p_->hdr, 0, &s) == 0) {
      std::string_view all(s.s, s.l);
      while (!all.empty()) {
        std::size_t nl = all.find('\n');
        header_.emplace_back(all.substr(0, nl));
        all.remove_prefix(nl == std::string_view::npos ? all.size() : nl + 1);
      }
    }
    std::free(s.s);
  }
}

vcf_reader::~vcf_reader() = default;

void vcf_reader::set_regions(const region_list &r) {
  impl &p = *p_;
  const std::string hint = p.text ? " (make one with: tabix -p vcf " + path_ + ")" : " (make one with: bcftools index " + path_ + ")";
  if (p.stdin_) throw usage_error("--regions needs an indexed file, not standard input (--targets reads all)");
  if (p.text) {
    if (!p.bg->is_compressed || p.bg->is_gzip)
      fail(path_, 0, "--regions needs a bgzipped file with an index; --targets reads the file without one");
    p.tbx = tbx_index_load3(path_.c_str(), nullptr, HTS_IDX_SILENT_FAIL);
    if (!p.tbx) fail(path_, 0, "has no index (.tbi or .csi) for --regions" + hint);
  } else {
    p.idx = bcf_index_load3(path_.c_str(), nullptr, HTS_IDX_SILENT_FAIL);
    if (!p.idx) fail(path_, 0, "has no index (.csi) for --regions" + hint);
  }
  p.regions = true;
  for (const std::string &chrom : r.chroms)
    for (const auto &s : r.spans.at(chrom)) p.spans.push_back({chrom, s});
}

// The next record of the regions into r; false at their end.
bool vcf_reader::next_in_regions(vcf_record &r, bool want_gq, bool want_dp) {
  impl &p = *p_;
  const std::string &path = path_;
  const std::vector<std::string> &samples = samples_;
  const line_context cx{&samples, want_gq, want_dp};
  std::string err;
  for (;;) {
    if (!p.itr) {
      if (p.span == p.spans.size()) return false;
      const auto &s = p.spans[p.span];
      if (p.span == 0 || p.spans[p.span - 1].first != s.first) p.done_to = 0;
      const int tid = p.text ? tbx_name2id(p.tbx, s.first.c_str()) : bcf_hdr_name2id(p.hdr, s.first.c_str());
      const hts_pos_t end = s.second.second >= region_open_end ? HTS_POS_MAX : hts_pos_t(s.second.second);
      if (tid >= 0)
        p.itr = p.text ? tbx_itr_queryi(p.tbx, tid, s.second.first - 1, end)
                       : bcf_itr_queryi(p.idx, tid, s.second.first - 1, end);
      if (!p.itr) {  // a chromosome the file does not hold
        ++p.span;
        continue;
      }
    }
    int got = p.text ? hts_itr_next(p.bg, p.itr, &p.ks, p.tbx) : bcf_itr_next(p.fp, p.itr, p.bp.rec);
    if (got < -1) fail(path + ": record " + std::to_string(p.lineno + 1) + " of the regions: " + corrupt_text());
    if (got == -1) {
      hts_itr_destroy(p.itr);
      p.itr = nullptr;
      p.done_to = p.spans[p.span].second.second;
      ++p.span;
      continue;
    }
    p.last = ++p.lineno;
    const std::string where = path + ": record " + std::to_string(p.last) + " of the regions";
    if (p.text) {
      std::size_t n = p.ks.l;
      if (n && p.ks.s[n - 1] == '\r') --n;
      if (!parse_text_record(p.ks.s, n, cx, r, err)) fail(where + ": " + err);
    } else {
      extract(p.hdr, p.bp, where, samples, want_gq, want_dp, r);
    }
    r.line = p.last;
    if (p.done_to && r.pos <= p.done_to) {  // read with the span before
      --p.lineno;
      continue;
    }
    return true;
  }
}

std::string vcf_reader::where(long line) const {
  if (p_->regions) return path_ + ": record " + std::to_string(line) + " of the regions";
  if (p_->text) return path_ + ":" + std::to_string(line);
  return path_ + ": record " + std::to_string(line);
}

std::string vcf_reader::where() const { return where(p_->last); }

namespace {


// The end of the line that starts at p (the line end itself), at most e.
inline const char *line_end(const char *p, const char *e) {
  const void *nl = std::memchr(p, '\n', std::size_t(e - p));
  return nl ? static_cast<const char *>(nl) : e;
}

inline std::size_t record_length(const char *p, const char *nl) {
  std::size_t n = std::size_t(nl - p);
  if (n && p[n - 1] == '\r') --n;
  return n;
}

}  // namespace

namespace {

// Whole lines of text cut into nt pieces of about one size: piece t is [cut[t], cut[t + 1]).
std::vector<const char *> cut_pieces(const bytes &text, unsigned nt) {
  std::vector<const char *> cut(nt + 1);
  const char *b = text.data.get(), *e = b + text.size;
  cut[0] = b;
  for (unsigned t = 1; t < nt; ++t) {
    const char *at = b + text.size * t / nt;
    if (at <= cut[t - 1]) {
      cut[t] = cut[t - 1];
      continue;
    }
    const char *nl = line_end(at - 1, e);
    cut[t] = nl < e ? nl + 1 : e;
  }
  cut[nt] = e;
  return cut;
}

}  // namespace

bool vcf_reader::next(vcf_record &r, bool want_gq, bool want_dp) {
  impl &p = *p_;
  if (p.regions) return next_in_regions(r, want_gq, want_dp);
  if (!p.text) {
    int got = bcf_read(p.fp, p.hdr, p.bp.rec);
    if (got == -1) return false;
    p.last = ++p.lineno;
    r.line = p.last;
    if (got < -1) fail(where() + ": htslib cannot read this record");
    extract(p.hdr, p.bp, where(), samples_, want_gq, want_dp, r);
    return true;
  }
  const line_context cx{&samples_, want_gq, want_dp};
  std::string err;
  for (;;) {
    if (p.one_pos == p.one.text.size) {
      if (p.one.corrupt) fail(path_, p.lineno + 1, corrupt_text());
      if (p.eof) return false;
      p.fill(p.one, 1 << 20);
      p.one_pos = 0;
      continue;
    }
    const char *b = p.one.text.data.get() + p.one_pos, *e = p.one.text.data.get() + p.one.text.size;
    const char *nl = line_end(b, e);
    p.one_pos = std::size_t(nl - p.one.text.data.get()) + 1;
    p.last = ++p.lineno;
    const std::size_t n = record_length(b, nl);
    if (n == 0) continue;
    r.line = p.last;
    if (!parse_text_record(b, n, cx, r, err)) fail(path_, p.last, err);
    return true;
  }
}

void vcf_reader::scan(bool want_gq, bool want_dp, unsigned threads,
                      const std::function<void(unsigned, vcf_record &)> &work,
                      const std::function<void(unsigned, long)> &take) {
  impl &p = *p_;
  vcf_record r;
  if (!p.text || p.regions) {
    // BCF, or the records of regions: one thread, in batches so that take() runs as for text
    for (bool more = true; more;) {
      const long first = p.lineno + 1;
      std::exception_ptr failure;
      for (long k = 0; k < 4096; ++k) {
        try {
          if (!(more = next(r, want_gq, want_dp))) break;
          r.line = k;
          work(0, r);
        } catch (...) {
          failure = std::current_exception();
          break;
        }
      }
      take(0, first);
      if (failure) std::rethrow_exception(failure);
    }
    return;
  }
  // the lines read by next() and not yet given out go first, on this thread (slot 0)
  while (p.one_pos < p.one.text.size) {
    const long first = p.lineno + 1;
    if (!next(r, want_gq, want_dp)) break;
    r.line = r.line - first;
    work(0, r);
    take(0, first);
  }
  if (p.one.corrupt) fail(path_, p.lineno + 1, corrupt_text());
  const unsigned nt = std::max(1u, std::min(threads, 256u));
  constexpr std::size_t piece = 1 << 20;  // bytes of text a thread parses at a time
  struct piece_result {
    long lines = 0;       // lines of the piece gone through
    long error_line = -1;  // the line (within the piece) that failed
    std::string error;     // its message, or the exception of work()
    std::exception_ptr thrown;
    void clear() { lines = 0, error_line = -1, error.clear(), thrown = nullptr; }
  };
  // two sets of pieces: the threads parse one batch while this thread takes the one before
  std::vector<piece_result> res(2 * nt);
  std::vector<vcf_record> recs(2 * nt);
  const line_context cx{&samples_, want_gq, want_dp};
  text_batch cur, ahead;
  if (!p.eof) p.fill(cur, nt * piece);
  auto parse_piece = [&](unsigned t, const char *b, const char *e) {
    piece_result &pr = res[t];
    vcf_record &rec = recs[t];
    std::string err;
    long line = 0;
    try {
      for (const char *q = b; q < e;) {
        const char *nl = line_end(q, e);
        line = pr.lines++;
        const std::size_t n = record_length(q, nl);
        if (n) {
          if (!parse_text_record(q, n, cx, rec, err)) {
            pr.error_line = line;
            pr.error = err;
            return;
          }
          rec.line = line;
          work(t, rec);
        }
        q = nl + 1;
      }
    } catch (...) {
      pr.error_line = line;
      pr.thrown = std::current_exception();
    }
  };
  auto take_set = [&](unsigned set) {
    for (unsigned t = set * nt; t < (set + 1) * nt; ++t) {
      const long first = p.lineno + 1;
      take(t, first);
      p.last = p.lineno + res[t].error_line + 1;
      if (res[t].thrown) std::rethrow_exception(res[t].thrown);
      if (res[t].error_line >= 0) fail(path_, p.last, res[t].error);
      p.lineno += res[t].lines;
    }
  };
  bool pending = false;  // the other set holds a batch not yet taken
  unsigned set = 0;
  for (; cur.text.size > 0 || cur.corrupt; set ^= 1) {
    const std::vector<const char *> cut = cut_pieces(cur.text, nt);
    for (unsigned t = 0; t < nt; ++t) res[set * nt + t].clear();
    {
      pipeline::thread_group pool([] {});  // every thread joined on every way out
      unsigned started = 0;  // threads that could be had; this one parses the rest
      while (started < nt && pipeline::try_start(pool, [&, t = started] {
               parse_piece(set * nt + t, cut[t], cut[t + 1]);
             }))
        ++started;
      // the next batch read on a thread of its own, while this one takes the batch before
      std::exception_ptr fill_failure;
      const bool filling = !cur.last && started == nt && pipeline::try_start(pool, [&] {
        try {
          p.fill(ahead, nt * piece);
        } catch (...) {
          fill_failure = std::current_exception();
        }
      });
      if (pending) take_set(set ^ 1);
      if (!cur.last && !filling) p.fill(ahead, nt * piece);
      for (unsigned t = started; t < nt; ++t) parse_piece(set * nt + t, cut[t], cut[t + 1]);
      pool.join();
      if (fill_failure) std::rethrow_exception(fill_failure);
    }
    pending = true;
    if (cur.last || cur.corrupt) {
      take_set(set);
      pending = false;
      if (cur.corrupt) fail(path_, p.lineno + 1, corrupt_text());
      break;
    }
    std::swap(cur, ahead);
  }
  if (pending) take_set(set ^ 1);  // the batch before one that came empty
}

void bgzf_text::block(const char *p, std::size_t n) {
  char dst[BGZF_MAX_BLOCK_SIZE];
  std::size_t dlen = sizeof dst;
  if (bgzf_compress(dst, &dlen, p, n, 6) != 0) fail(out_.name(), 0, "compression failed");
  out_.write(std::string_view(dst, dlen));
}

void bgzf_text::write(std::string_view s) {
  pending_.append(s);
  std::size_t done = 0;
  while (pending_.size() - done >= BGZF_BLOCK_SIZE) {
    block(pending_.data() + done, BGZF_BLOCK_SIZE);
    done += BGZF_BLOCK_SIZE;
  }
  pending_.erase(0, done);
}

void bgzf_text::finish() {
  if (!pending_.empty()) block(pending_.data(), pending_.size());
  pending_.clear();
  static const char eof[28] = {'\037', '\213', '\010', '\4', 0, 0, 0, 0, 0, '\377', '\6', 0, '\102', '\103',
                               '\2',   0,      '\033', 0,    '\3', 0, 0, 0, 0, 0, 0, 0, 0, 0};
  out_.write(std::string_view(eof, sizeof eof));
}

}  // namespace gx

namespace gx {

namespace {

// The call of sample j in one FORMAT field set missing: GT alleles missing (phase kept), the
// values of other fields missing (the first) and ended (the rest), so that "." is written.
void mask_call(const bcf_fmt_t &f, bool gt, std::size_t j) {
  std::uint8_t *p = f.p + j * std::size_t(f.size);
  const int n = f.n;
  switch (f.type) {
    case BCF_BT_INT8: {
      auto *v = reinterpret_cast<std::int8_t *>(p);
      for (int k = 0; k < n; ++k)
        if (gt) {
          if (v[k] != bcf_int8_vector_end) v[k] = std::int8_t(bcf_gt_missing | (v[k] & 1));
        } else {
          v[k] = k == 0 ? bcf_int8_missing : bcf_int8_vector_end;
        }
      break;
    }
    case BCF_BT_INT16: {
      std::int16_t v;
      for (int k = 0; k < n; ++k) {
        std::memcpy(&v, p + 2 * k, 2);
        if (gt) {
          if (v != bcf_int16_vector_end) v = std::int16_t(bcf_gt_missing | (v & 1));
        } else {
          v = k == 0 ? bcf_int16_missing : bcf_int16_vector_end;
        }
        std::memcpy(p + 2 * k, &v, 2);
      }
      break;
    }
    case BCF_BT_INT32: {
      std::int32_t v;
      for (int k = 0; k < n; ++k) {
        std::memcpy(&v, p + 4 * k, 4);
        if (gt) {
          if (v != bcf_int32_vector_end) v = bcf_gt_missing | (v & 1);
        } else {
          v = k == 0 ? bcf_int32_missing : bcf_int32_vector_end;
        }
        std::memcpy(p + 4 * k, &v, 4);
      }
      break;
    }
    case BCF_BT_FLOAT: {
      float v;
      for (int k = 0; k < n; ++k) {
        if (k == 0)
          bcf_float_set_missing(v);
        else
          bcf_float_set_vector_end(v);
        std::memcpy(p + 4 * k, &v, 4);
      }
      break;
    }
    case BCF_BT_CHAR:
      if (f.size > 0) {
        p[0] = '.';
        std::memset(p + 1, 0, std::size_t(f.size - 1));
      }
      break;
    default:
      break;
  }
}

// Does the GT of sample j name an allele?
bool has_call(const bcf_fmt_t &f, std::size_t j) {
  const std::uint8_t *p = f.p + j * std::size_t(f.size);
  for (int k = 0; k < f.n; ++k) {
    std::int32_t v;
    if (f.type == BCF_BT_INT8) {
      std::int8_t x = std::int8_t(p[k]);
      if (x == bcf_int8_vector_end) break;
      v = x;
    } else if (f.type == BCF_BT_INT16) {
      std::int16_t x;
      std::memcpy(&x, p + 2 * k, 2);
      if (x == bcf_int16_vector_end) break;
      v = x;
    } else if (f.type == BCF_BT_INT32) {
      std::memcpy(&v, p + 4 * k, 4);
      if (v == bcf_int32_vector_end) break;
    } else {
      return false;
    }
    if (!bcf_gt_is_missing(v)) return true;
  }
  return false;
}

}  // namespace

vcf_copy_counts copy_vcf_masked(
    const std::string &in, unsigned threads, output_file &out, bool gz,
    const std::function<void(const vcf_site &, const std::vector<std::string> &, std::vector<char> &)> &pick) {
  hts_set_log_level(HTS_LOG_OFF);
  struct handles {
    htsFile *fp = nullptr;
    bcf_hdr_t *hdr = nullptr;
    bcf1_t *rec = nullptr;
    kstring_t s = {0, 0, nullptr};
    ~handles() {
      std::free(s.s);
      if (rec) bcf_destroy(rec);
      if (hdr) bcf_hdr_destroy(hdr);
      if (fp) hts_close(fp);
    }
  } h;
  h.fp = hts_open(in.c_str(), "r");
  if (!h.fp) fail(in, 0, "cannot open as VCF or BCF");
  const htsFormat *f = hts_get_format(h.fp);
  if (f->format != vcf && f->format != bcf) fail(in, 0, "is no VCF or BCF file");
  if (threads > 1 && f->compression == bgzf) hts_set_threads(h.fp, int(threads));
  h.hdr = bcf_hdr_read(h.fp);
  if (!h.hdr) fail(in, 0, "htslib cannot read the header");
  h.rec = bcf_init();
  std::vector<std::string> samples;
  for (int i = 0; i < bcf_hdr_nsamples(h.hdr); ++i) samples.emplace_back(h.hdr->samples[i]);
  bgzf_text z(out);
  auto put = [&](const char *p, std::size_t n) { gz ? z.write(std::string_view(p, n)) : out.write(std::string_view(p, n)); };
  if (bcf_hdr_format(h.hdr, 0, &h.s) != 0) fail(in, 0, "htslib cannot write the header");
  put(h.s.s, h.s.l);
  vcf_copy_counts n;
  std::vector<char> mask(samples.size());
  vcf_site site;
  const int gt_id = bcf_hdr_id2int(h.hdr, BCF_DT_ID, "GT");
  int got;
  while ((got = bcf_read(h.fp, h.hdr, h.rec)) >= 0) {
    ++n.sites;
    const std::string where = in + ": record " + std::to_string(n.sites);
    if (bcf_unpack(h.rec, BCF_UN_ALL) != 0) fail(where + ": htslib cannot unpack this record");
    site.chrom = bcf_seqname_safe(h.hdr, h.rec);
    site.pos = std::to_string(h.rec->pos + 1);
    site.id = h.rec->d.id ? h.rec->d.id : ".";
    site.ref = h.rec->n_allele > 0 ? h.rec->d.allele[0] : "";
    site.alt.clear();
    for (int k = 1; k < h.rec->n_allele; ++k) {
      if (std::strcmp(h.rec->d.allele[k], ".") == 0) continue;
      if (!site.alt.empty()) site.alt.push_back(',');
      site.alt += h.rec->d.allele[k];
    }
    if (site.alt.empty()) site.alt = ".";
    std::fill(mask.begin(), mask.end(), 0);
    pick(site, samples, mask);
    long masked = 0;  // calls that named alleles
    for (std::size_t j = 0; j < samples.size(); ++j) {
      if (!mask[j]) continue;
      for (int i = 0; i < h.rec->n_fmt; ++i) {
        const bool gt = h.rec->d.fmt[i].id == gt_id;
        if (gt) masked += has_call(h.rec->d.fmt[i], j);
        mask_call(h.rec->d.fmt[i], gt, j);
      }
    }
    if (masked) {
      ++n.masked_sites;
      n.masked_calls += masked;
    }
    h.s.l = 0;
    if (vcf_format(h.hdr, h.rec, &h.s) != 0) fail(where + ": htslib cannot write this record");
    put(h.s.s, h.s.l);
  }
  if (got < -1) fail(in + ": record " + std::to_string(n.sites + 1) + ": htslib cannot read this record");
  if (gz) z.finish();
  return n;
}

}  // namespace gx
