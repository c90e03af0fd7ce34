// The selections of a VCF import, spelt as bcftools spells them: regions and targets
// ("chr1", "chr1:1000", "chr1:1000-2000", "chr1:1000-"; several joined by commas; a leading "^"
// for targets excludes them), in a list or a file, and sample lists ("a,b,c"; "^" excludes).
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace gx {

inline constexpr long region_open_end = (1L << 62);  // "chr1:1000-": to the end

struct region_list {
  bool exclude = false;  // "^": every site but those named
  std::vector<std::string> chroms;  // in the order first named
  // per chromosome: its intervals (1-based, both ends in), sorted and merged
  std::unordered_map<std::string, std::vector<std::pair<long, long>>> spans;
  bool empty() const { return chroms.empty(); }
  // Is a site at this chromosome and position (1-based) selected?
  bool selects(std::string_view chrom, long pos) const;
};

// "chr1:100-200,chr2": a usage error for text that is no region.
region_list parse_regions(const std::string &text, bool allow_exclude);
// A file of regions: lines "CHROM", "CHROM<tab>POS" or "CHROM<tab>BEG<tab>END" (1-based, both
// ends in); a file named .bed holds BED's 0-based half-open spans. "#" lines are comments.
region_list read_regions(const std::string &path, bool exclude);

struct sample_list {
  bool exclude = false;
  std::vector<std::string> names;
};
// "a,b,c" or "^a,b"; a file of one name a line.
sample_list parse_samples(const std::string &text);
sample_list read_samples(const std::string &path, bool exclude);

}  // namespace gx
