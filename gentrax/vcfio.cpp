// The VCF/BCF reader on htslib (text VCF is read line by line, so messages can name the line)
// and BGZF blocks for compressed text outputs.
#include "gentrax/vcfio.h"

#include <htslib/bgzf.h>
#include <htslib/hts.h>
#include <htslib/hts_log.h>
#include <htslib/kstring.h>
#include <htslib/vcf.h>

#include <cstdlib>
#include <cstring>

#include "gentrax/error.h"

namespace gx {

// Reads VCF or BCF through htslib into vcf_record values, and packs text output into BGZF blocks.
// The constructor opens the file and reads the header; each call of next then gives one record
// until it returns false. Text goes line by line and BCF record by record, and both end in the
// same bcf1_t, so the decoding that follows is shared. The impl keeps the handles and the value
// arrays, which htslib enlarges as needed and successive records reuse. bgzf_text is separate: it
// gathers written text into full blocks, and finish must come last.
struct vcf_reader::impl {
  htsFile *fp = nullptr;
  bcf_hdr_t *hdr = nullptr;
  bcf1_t *rec = nullptr;
  bool text = true;  // VCF read line by line; else BCF
  kstring_t line = {0, 0, nullptr};
  long lineno = 0, records = 0;
  int *gt = nullptr, *ival = nullptr;
  float *fval = nullptr;
  int ngt = 0, nival = 0, nfval = 0;
  ~impl() {
    std::free(gt);
    std::free(ival);
    std::free(fval);
    std::free(line.s);
    if (rec) bcf_destroy(rec);
    if (hdr) bcf_hdr_destroy(hdr);
    if (fp) hts_close(fp);
  }
};

vcf_reader::vcf_reader(const std::string &path, unsigned threads) : p_(new impl), path_(path) {
  hts_set_log_level(HTS_LOG_OFF);  // our own messages name the file and line
  p_->fp = hts_open(path == "-" ? "-" : path.c_str(), "r");
  if (!p_->fp) fail(path, 0, "cannot open as VCF or BCF");
  const htsFormat *f = hts_get_format(p_->fp);
  if (f->format != vcf && f->format != bcf) fail(path, 0, "is no VCF or BCF file");
  p_->text = f->format == vcf;
  if (threads > 1) hts_set_threads(p_->fp, int(threads));
  if (p_->text) {
    // A kstring_t has no destructor, so every way out of this block frees head.s by hand.
    kstring_t head = {0, 0, nullptr};
    bool chrom = false;
    while (!chrom && hts_getline(p_->fp, '\n', &p_->line) >= 0) {
      ++p_->lineno;
      // A line without a leading # before #CHROM means the header is broken off. The length is
      // tested first, so an empty line is caught without looking at its text.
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
      // A line count still at 0 means that not even one line could be read, which is reported as
      // an empty file.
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
  p_->rec = bcf_init();
  for (int i = 0; i < bcf_hdr_nsamples(p_->hdr); ++i) samples_.emplace_back(p_->hdr->samples[i]);
}

vcf_reader::~vcf_reader() = default;

// Text input is located by its line, BCF by the count of records, as it has no lines.
std::string vcf_reader::where() const {
  if (p_->text) return path_ + ":" + std::to_string(p_->lineno);
  return path_ + ": record " + std::to_string(p_->records);
}

namespace {

// Values of an integer FORMAT field (GQ, DP; some callers declare GQ as Float), one per sample.
void format_values(bcf_hdr_t *hdr, bcf1_t *rec, const char *tag, std::size_t ns, int *&ival, int &nival,
                   float *&fval, int &nfval, std::vector<int> &out) {
  // Every sample starts as absent, so each early return below leaves a full-length vector.
  out.assign(ns, value_absent);
  int n = bcf_get_format_int32(hdr, rec, tag, &ival, &nival);
  if (n >= int(ns) && ns > 0) {
    // htslib returns the same number of slots for each sample, and the first one is used. With 3
    // samples and n = 6, per is 2 and the third sample's value is ival[4].
    int per = n / int(ns);
    for (std::size_t j = 0; j < ns; ++j) {
      int v = ival[j * std::size_t(per)];
      if (v != bcf_int32_missing && v != bcf_int32_vector_end) out[j] = v;
    }
    return;
  }
  // -2 is htslib's code for a type other than the one asked for, which is the case of a Float
  // declaration. Other failures leave the values absent.
  if (n != -2) return;  // absent
  n = bcf_get_format_float(hdr, rec, tag, &fval, &nfval);
  if (n < int(ns) || ns == 0) return;
  int per = n / int(ns);
  for (std::size_t j = 0; j < ns; ++j) {
    float v = fval[j * std::size_t(per)];
    // The conversion cuts the fraction off: 29.7 becomes 29.
    if (!bcf_float_is_missing(v) && !bcf_float_is_vector_end(v)) out[j] = int(v);
  }
}

}  // namespace

bool vcf_reader::next(vcf_record &r, bool want_gq, bool want_dp) {
  impl &p = *p_;
  const std::size_t ns = samples_.size();
  if (p.text) {
    int got;
    do {
      got = hts_getline(p.fp, '\n', &p.line);
      // hts_getline gives -1 at the end of the file and lower values for errors, so a damaged file
      // is not taken for a finished one.
      if (got < -1) fail(path_, p.lineno, "read error after this line");
      if (got < 0) return false;
      ++p.lineno;
    } while (p.line.l == 0);
    std::size_t tabs = 0;
    for (const char *c = p.line.s; (c = static_cast<const char *>(std::memchr(c, '\t', p.line.s + p.line.l - c)));
         ++c)
      ++tabs;
    // Eight fixed columns, then FORMAT and one column per sample: 3 samples need 12 columns, or 11
    // tabs. Without samples, columns past the eighth are accepted.
    std::size_t want = ns ? 9 + ns : 8;
    if (tabs + 1 < want || (ns && tabs + 1 > want))
      fail(path_, p.lineno, std::to_string(tabs + 1) + " columns where the header gives " + std::to_string(want) +
                                (ns ? " (" + std::to_string(ns) + " samples)" : ""));
    if (vcf_parse(&p.line, p.hdr, p.rec) != 0) fail(path_, p.lineno, "htslib cannot parse this record");
    ++p.records;
  } else {
    int got = bcf_read(p.fp, p.hdr, p.rec);
    if (got == -1) return false;
    // Counted before the error test, so that where() names the record that failed.
    ++p.records;
    if (got < -1) fail(where() + ": " + std::string("htslib cannot read this record"));
  }
  bcf1_t *rec = p.rec;
  if (rec->pos < 0) fail(where() + ": POS is no position");
  if (bcf_unpack(rec, BCF_UN_STR) != 0) fail(where() + ": " + std::string("htslib cannot unpack this record"));
  r.chrom = bcf_seqname_safe(p.hdr, rec);
  // htslib counts positions from 0, VCF from 1.
  r.pos = long(rec->pos) + 1;
  r.id = rec->d.id ? rec->d.id : ".";
  r.ref = rec->n_allele > 0 ? rec->d.allele[0] : "";
  r.alt.clear();
  // A "." in ALT means no alternative allele, so it must not add to the allele count checked
  // below.
  for (int k = 1; k < rec->n_allele; ++k)
    if (std::strcmp(rec->d.allele[k], ".") != 0) r.alt.emplace_back(rec->d.allele[k]);
  // Two slots per sample, all missing at first; they stay so when the record has no GT.
  r.allele.assign(2 * ns, allele_missing);
  int n = bcf_get_genotypes(p.hdr, rec, &p.gt, &p.ngt);
  if (n >= int(ns) && ns > 0) {
    // The slots per sample follow the highest ploidy in the record, and shorter genotypes are
    // filled up with vector_end. A haploid 1 thus becomes the pair 1 and allele_none, while an
    // empty first slot becomes missing. Alleles past the second are not read.
    int ploidy = n / int(ns);
    for (std::size_t j = 0; j < ns; ++j) {
      const int *g = p.gt + j * std::size_t(ploidy);
      for (int k = 0; k < 2; ++k) {
        int &a = r.allele[2 * j + std::size_t(k)];
        if (k >= ploidy || g[k] == bcf_int32_vector_end)
          a = k == 0 ? allele_missing : allele_none;
        else if (bcf_gt_is_missing(g[k]))
          a = allele_missing;
        else
          a = bcf_gt_allele(g[k]);
        if (a >= int(r.nallele())) fail(where() + ": " + "sample \"" + samples_[j] + "\" names allele " + std::to_string(a) +
                                                     " of " + std::to_string(r.nallele()));
      }
    }
  } else if (n < -1 && n != -3) {
    fail(where() + ": " + std::string("htslib cannot read the genotypes (GT) of this record"));
  }
  if (want_gq) format_values(p.hdr, rec, "GQ", ns, p.ival, p.nival, p.fval, p.nfval, r.gq);
  if (want_dp) format_values(p.hdr, rec, "DP", ns, p.ival, p.nival, p.fval, p.nfval, r.dp);
  return true;
}

void bgzf_text::block(const char *p, std::size_t n) {
  char dst[BGZF_MAX_BLOCK_SIZE];
  // dlen goes in as the room in dst and comes back as the compressed size.
  std::size_t dlen = sizeof dst;
  if (bgzf_compress(dst, &dlen, p, n, 6) != 0) fail(out_.name(), 0, "compression failed");
  out_.write(std::string_view(dst, dlen));
}

// Compresses full blocks and keeps the remainder for the next call. Moving `done` along and
// erasing once at the end avoids shifting the text after each block.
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
  // write leaves less than one full block behind, so a single call is enough for the rest. Text
  // written after finish would land behind the closing bytes.
  if (!pending_.empty()) block(pending_.data(), pending_.size());
  pending_.clear();
  static const char eof[28] = {'\037', '\213', '\010', '\4', 0, 0, 0, 0, 0, '\377', '\6', 0, '\102', '\103',
                               '\2',   0,      '\033', 0,    '\3', 0, 0, 0, 0, 0, 0, 0, 0, 0};
  out_.write(std::string_view(eof, sizeof eof));
}

}  // namespace gx
