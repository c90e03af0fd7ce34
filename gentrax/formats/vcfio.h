// VCF and BCF files through htslib: a reader of records with their genotype calls, and the
// block compression that .vcf.gz outputs use. No other file of gentrax includes htslib.
#pragma once

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gentrax/base/io.h"
#include "gentrax/formats/vcfregion.h"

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
  // the line of a text VCF (1 for the first line of the file), or the number of a BCF record;
  // in vcf_reader::scan counted from the start of the piece (0 for its first line)
  long line = 0;
  std::size_t nallele() const { return 1 + alt.size(); }
  const std::string &allele_text(int k) const { return k == 0 ? ref : alt[std::size_t(k - 1)]; }
};

class vcf_reader {
 public:
  // Opens VCF (plain, gzip or BGZF) or BCF; a file that htslib cannot read as one fails with its
  // name. A UTF-8 byte-order mark before the first header line is passed over. Threads decompress
  // BGZF input and (in scan) parse the lines of text VCF.
  vcf_reader(const std::string &path, unsigned threads);
  ~vcf_reader();
  vcf_reader(const vcf_reader &) = delete;
  vcf_reader &operator=(const vcf_reader &) = delete;
  const std::vector<std::string> &samples() const { return samples_; }
  // The header lines as written (without the line ends), the "#CHROM" line last.
  const std::vector<std::string> &header_lines() const { return header_; }
  // The next record; false at the end. A record that cannot be read fails with its line.
  bool next(vcf_record &r, bool want_gq, bool want_dp);
  // Every record that follows, in batches cut into one piece per thread: work(t, r) runs for the
  // records of piece t in file order (r.line counted within the piece), and once a batch is
  // through, take(t, first) runs on the calling thread for its pieces in order, with the line
  // (BCF: record number) of the piece's first line. t is below 2 * threads: while take() has
  // the pieces of one batch, the threads work on the next batch under the other numbers. The first record that cannot be read
  // ends the scan with its error, after take() had the records before it. work may throw; the
  // first exception in file order is carried out the same way.
  void scan(bool want_gq, bool want_dp, unsigned threads, const std::function<void(unsigned, vcf_record &)> &work,
            const std::function<void(unsigned, long)> &take);
  // From here on only the records that overlap these regions, read through the file's index
  // (x.vcf.gz.tbi or .csi, x.bcf.csi): chromosome by chromosome in the order named, each in file
  // order, a record that overlaps two regions once. Lines are then not counted: r.line and
  // where() count the records read. An input without an index fails with its name.
  void set_regions(const region_list &r);
  // For messages about the record read last: "in.vcf:12" (VCF) or "in.bcf: record 12" (BCF);
  // the second form for a given line (or record number).
  std::string where() const;
  std::string where(long line) const;
  const std::string &name() const { return path_; }

 private:
  bool next_in_regions(vcf_record &r, bool want_gq, bool want_dp);
  struct impl;
  std::unique_ptr<impl> p_;
  std::string path_;
  std::vector<std::string> samples_, header_;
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

namespace gx {

// One site of a VCF being copied, as the name table of an import writes it.
struct vcf_site {
  std::string chrom, pos, id, ref, alt;  // alt: the ALT alleles joined by commas, "." for none
};

struct vcf_copy_counts {
  long sites = 0, masked_sites = 0, masked_calls = 0;  // calls that named alleles, and their sites
};

// Copies a VCF, VCF.gz or BCF (`in`) as VCF text into `out` (BGZF blocks when `gz`), through
// htslib: its header and records as htslib writes them, except that for each record
// pick(site, samples, mask) may set mask[j] (all 0 on the call) for the samples whose calls
// become missing: GT missing with its ploidy and phase kept, every other FORMAT field of the
// call missing too. A record htslib cannot read fails with its number.
vcf_copy_counts copy_vcf_masked(
    const std::string &in, unsigned threads, output_file &out, bool gz,
    const std::function<void(const vcf_site &, const std::vector<std::string> &, std::vector<char> &)> &pick);

}  // namespace gx
