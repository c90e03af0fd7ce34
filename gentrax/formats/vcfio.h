// VCF and BCF files through htslib: a reader of records with their genotype calls, and the
// block compression that .vcf.gz outputs use. No other file of gentrax includes htslib.
#pragma once

#include <climits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gentrax/base/io.h"

namespace gx {

inline constexpr int allele_missing = -1;  // "." in a call
inline constexpr int allele_none = -2;     // the second allele of a haploid call
inline constexpr int value_absent = INT_MIN;  // GQ or DP not given for a sample

struct vcf_record {
  std::string chrom, id, ref;
  std::vector<std::string> alt;  // empty for ALT "."
  long pos = 0;                  // 1-based, as written
  // two alleles per sample (indices into ref + alt), allele_missing or allele_none
  std::vector<int> allele;
  std::vector<int> gq, dp;  // one per sample when asked for, value_absent where not given
  std::size_t nallele() const { return 1 + alt.size(); }
  const std::string &allele_text(int k) const { return k == 0 ? ref : alt[std::size_t(k - 1)]; }
};

class vcf_reader {
 public:
  // Opens VCF, bgzipped VCF or BCF; a file that htslib cannot read as one fails with its name.
  // Threads decompress bgzipped input and parse the lines of text VCF; the records come in file order.
  vcf_reader(const std::string &path, unsigned threads);
  ~vcf_reader();
  vcf_reader(const vcf_reader &) = delete;
  vcf_reader &operator=(const vcf_reader &) = delete;
  const std::vector<std::string> &samples() const { return samples_; }
  // The next record; false at the end. A record htslib cannot parse fails with its line.
  bool next(vcf_record &r, bool want_gq, bool want_dp);
  // For messages about the record read last: "in.vcf:12" (VCF) or "in.bcf: record 12" (BCF).
  std::string where() const;
  const std::string &name() const { return path_; }

 private:
  bool fill_batch(bool want_gq, bool want_dp);
  struct impl;
  std::unique_ptr<impl> p_;
  std::string path_;
  std::vector<std::string> samples_;
};

// Text written as BGZF blocks (what bgzip and tabix read) into an output file.
class bgzf_text {
 public:
  explicit bgzf_text(output_file &out) : out_(out) {}
  void write(std::string_view s);
  void finish();  // the last block and the end-of-file marker

 private:
  void block(const char *p, std::size_t n);
  output_file &out_;
  std::string pending_;
};

}  // namespace gx
