// The VCF/BCF reader on htslib (text VCF is read line by line, so messages can name the line)
// and BGZF blocks for compressed text outputs.
#include "gentrax/formats/vcfio.h"

#include <htslib/bgzf.h>
#include <htslib/hts.h>
#include <htslib/hts_log.h>
#include <htslib/kstring.h>
#include <htslib/vcf.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "common/pipeline.h"
#include "gentrax/base/error.h"

namespace gx {

namespace {

// What parsing one record needs: a header (each thread its own copy, since htslib adds the
// contigs and tags a record names without a header line) and the buffers htslib fills.
struct parser {
  bcf_hdr_t *hdr = nullptr;
  bool own_hdr = false;
  bcf1_t *rec = bcf_init();
  kstring_t line = {0, 0, nullptr};
  int *gt = nullptr, *ival = nullptr;
  float *fval = nullptr;
  int ngt = 0, nival = 0, nfval = 0;
  parser() = default;
  parser(const parser &) = delete;
  parser &operator=(const parser &) = delete;
  ~parser() {
    std::free(gt);
    std::free(ival);
    std::free(fval);
    std::free(line.s);
    if (rec) bcf_destroy(rec);
    if (own_hdr && hdr) bcf_hdr_destroy(hdr);
  }
};

}  // namespace

struct vcf_reader::impl {
  htsFile *fp = nullptr;
  bcf_hdr_t *hdr = nullptr;
  bool text = true;  // VCF read line by line; else BCF
  kstring_t line = {0, 0, nullptr};
  long lineno = 0, records = 0;
  std::vector<std::unique_ptr<parser>> parsers;  // [0] uses hdr; the others their own copies
  // text VCF on several threads: a batch of lines parsed at once, handed out in order
  std::vector<std::string> batch;
  std::vector<long> batch_line;
  std::vector<vcf_record> batch_rec;
  std::vector<std::string> batch_error;
  std::size_t batch_pos = 0;
  ~impl() {
    parsers.clear();
    std::free(line.s);
    if (hdr) bcf_hdr_destroy(hdr);
    if (fp) hts_close(fp);
  }
};

vcf_reader::vcf_reader(const std::string &path, unsigned threads) : p_(new impl), path_(path == "-" ? "(standard input)" : path) {
  hts_set_log_level(HTS_LOG_OFF);  // our own messages name the file and line
  p_->fp = hts_open(path == "-" ? "-" : path.c_str(), "r");
  if (!p_->fp) fail(path_, 0, "cannot open as VCF or BCF");
  const htsFormat *f = hts_get_format(p_->fp);
  if (f->format != vcf && f->format != bcf) fail(path_, 0, "is no VCF or BCF file");
  p_->text = f->format == vcf;
  if (threads > 1 && f->compression == bgzf) hts_set_threads(p_->fp, int(threads));  // plain text needs no pool
  if (p_->text) {
    kstring_t head = {0, 0, nullptr};
    bool chrom = false;
    while (!chrom && hts_getline(p_->fp, '\n', &p_->line) >= 0) {
      ++p_->lineno;
      if (p_->line.l == 0 || p_->line.s[0] != '#') {
        std::free(head.s);
        fail(path, p_->lineno, "the header ends without its \"#CHROM\" line");
      }
      chrom = std::strncmp(p_->line.s, "#CHROM", 6) == 0;
      kputsn(p_->line.s, p_->line.l, &head);
      kputc('\n', &head);
    }
    if (!chrom) {
      std::free(head.s);
      fail(path, p_->lineno, p_->lineno ? "the header ends without its \"#CHROM\" line" : "is empty");
    }
    p_->hdr = bcf_hdr_init("r");
    int bad = !p_->hdr || bcf_hdr_parse(p_->hdr, head.s) != 0;
    std::free(head.s);
    if (bad) fail(path, p_->lineno, "htslib cannot parse the header");
  } else {
    p_->hdr = bcf_hdr_read(p_->fp);
    if (!p_->hdr) fail(path, 0, "htslib cannot read the BCF header");
  }
  for (int i = 0; i < bcf_hdr_nsamples(p_->hdr); ++i) samples_.emplace_back(p_->hdr->samples[i]);
  const unsigned workers = p_->text ? std::max(1u, std::min(threads, 64u)) : 1;
  for (unsigned t = 0; t < workers; ++t) {
    p_->parsers.emplace_back(new parser);
    parser &w = *p_->parsers.back();
    w.hdr = t == 0 ? p_->hdr : bcf_hdr_dup(p_->hdr);
    w.own_hdr = t > 0;
    if (!w.hdr) fail(path, 0, "out of memory for the header");
  }
}

vcf_reader::~vcf_reader() = default;

std::string vcf_reader::where() const {
  if (p_->text) return path_ + ":" + std::to_string(p_->batch.empty() ? p_->lineno : p_->batch_line[p_->batch_pos - 1]);
  return path_ + ": record " + std::to_string(p_->records);
}

namespace {

// Values of an integer FORMAT field (GQ, DP; some callers declare GQ as Float), one per sample.
void format_values(parser &w, const char *tag, std::size_t ns, std::vector<int> &out) {
  bcf_hdr_t *hdr = w.hdr;
  bcf1_t *rec = w.rec;
  int *&ival = w.ival, &nival = w.nival;
  float *&fval = w.fval;
  int &nfval = w.nfval;
  out.assign(ns, value_absent);
  int n = bcf_get_format_int32(hdr, rec, tag, &ival, &nival);
  if (n >= int(ns) && ns > 0) {
    int per = n / int(ns);
    for (std::size_t j = 0; j < ns; ++j) {
      int v = ival[j * std::size_t(per)];
      if (v != bcf_int32_missing && v != bcf_int32_vector_end) out[j] = v;
    }
    return;
  }
  if (n != -2) return;  // absent
  n = bcf_get_format_float(hdr, rec, tag, &fval, &nfval);
  if (n < int(ns) || ns == 0) return;
  int per = n / int(ns);
  for (std::size_t j = 0; j < ns; ++j) {
    float v = fval[j * std::size_t(per)];
    if (!bcf_float_is_missing(v) && !bcf_float_is_vector_end(v)) out[j] = int(v);
  }
}


// The fields of the record in w.rec; `where` names it in messages.
void extract(parser &w, const std::string &where, const std::vector<std::string> &samples, bool want_gq, bool want_dp,
             vcf_record &r) {
  const std::size_t ns = samples.size();
  bcf1_t *rec = w.rec;
  if (rec->pos < 0) fail(where + ": POS is no position");
  if (bcf_unpack(rec, BCF_UN_STR) != 0) fail(where + ": htslib cannot unpack this record");
  r.chrom = bcf_seqname_safe(w.hdr, rec);
  r.pos = long(rec->pos) + 1;
  r.id = rec->d.id ? rec->d.id : ".";
  r.ref = rec->n_allele > 0 ? rec->d.allele[0] : "";
  r.alt.clear();
  for (int k = 1; k < rec->n_allele; ++k)
    if (std::strcmp(rec->d.allele[k], ".") != 0) r.alt.emplace_back(rec->d.allele[k]);
  r.allele.assign(2 * ns, allele_missing);
  int n = bcf_get_genotypes(w.hdr, rec, &w.gt, &w.ngt);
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
  if (want_gq) format_values(w, "GQ", ns, r.gq);
  if (want_dp) format_values(w, "DP", ns, r.dp);
}

// One line of a text VCF: its columns counted against the samples, then htslib's parse.
void parse_line(parser &w, const std::string &path, long lineno, const std::vector<std::string> &samples,
                bool want_gq, bool want_dp, vcf_record &r) {
  const std::size_t ns = samples.size();
  const std::size_t tabs = std::size_t(std::count(w.line.s, w.line.s + w.line.l, '\t'));
  const std::size_t want = ns ? 9 + ns : 8;
  if (tabs + 1 < want || (ns && tabs + 1 > want))
    fail(path, lineno, std::to_string(tabs + 1) + " columns where the header gives " + std::to_string(want) +
                           (ns ? " (" + std::to_string(ns) + " samples)" : ""));
  if (vcf_parse(&w.line, w.hdr, w.rec) != 0) fail(path, lineno, "htslib cannot parse this record");
  extract(w, path + ":" + std::to_string(lineno), samples, want_gq, want_dp, r);
}

}  // namespace

bool vcf_reader::fill_batch(bool want_gq, bool want_dp) {
  impl &p = *p_;
  constexpr std::size_t batch_lines = 4096;
  p.batch.clear();
  p.batch_line.clear();
  while (p.batch.size() < batch_lines) {
    int got = hts_getline(p.fp, '\n', &p.line);
    if (got < -1) fail(path_, p.lineno, "read error after this line");
    if (got < 0) break;
    ++p.lineno;
    if (p.line.l == 0) continue;
    p.batch.emplace_back(p.line.s, p.line.l);
    p.batch_line.push_back(p.lineno);
  }
  const std::size_t n = p.batch.size();
  if (n == 0) return false;
  p.batch_rec.resize(n);
  p.batch_error.assign(n, std::string());
  const std::size_t workers = std::min(p.parsers.size(), (n + 255) / 256);
  auto work = [&](std::size_t t) {
    parser &w = *p.parsers[t];
    for (std::size_t i = n * t / workers; i < n * (t + 1) / workers; ++i) {
      try {
        w.line.l = 0;
        kputsn(p.batch[i].data(), p.batch[i].size(), &w.line);
        parse_line(w, path_, p.batch_line[i], samples_, want_gq, want_dp, p.batch_rec[i]);
      } catch (const input_error &e) {
        p.batch_error[i] = e.what();
        return;  // the lines after an error are not needed
      }
    }
  };
  // one parser a thread, each over its share of the lines
  pipeline::for_ranges(workers, unsigned(workers), [&](std::size_t from, std::size_t to) {
    for (std::size_t t = from; t < to; ++t) work(t);
  });
  p.batch_pos = 0;
  return true;
}

bool vcf_reader::next(vcf_record &r, bool want_gq, bool want_dp) {
  impl &p = *p_;
  if (p.text) {
    if (p.batch_pos == p.batch.size() && !fill_batch(want_gq, want_dp)) return false;
    std::size_t i = p.batch_pos++;
    ++p.records;
    if (!p.batch_error[i].empty()) throw input_error(p.batch_error[i]);
    std::swap(r, p.batch_rec[i]);
    return true;
  }
  parser &w = *p.parsers[0];
  int got = bcf_read(p.fp, p.hdr, w.rec);
  if (got == -1) return false;
  ++p.records;
  if (got < -1) fail(where() + ": htslib cannot read this record");
  extract(w, where(), samples_, want_gq, want_dp, r);
  return true;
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
