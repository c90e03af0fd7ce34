// Regions, targets and sample lists of a VCF import.
#include "gentrax/formats/vcfregion.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "gentrax/base/error.h"
#include "gentrax/base/io.h"
#include "gentrax/base/text.h"

namespace gx {

namespace {

// Digits alone pass, so a sign, a space or an empty text fails. The limit of 15 digits keeps v far
// below region_open_end, so a written position can neither overflow nor pass for an open end.
// After a false return v may hold a partial value.
bool whole_number(std::string_view t, long &v) {
  if (t.empty() || t.size() > 15) return false;
  v = 0;
  for (char ch : t) {
    if (ch < '0' || ch > '9') return false;
    v = v * 10 + (ch - '0');
  }
  return true;
}

// Keeps chroms in the order first named, without repeats. Spans are only appended here, so
// merge_spans must run once the whole list is in.
void add_span(region_list &r, const std::string &chrom, long beg, long end) {
  auto it = r.spans.find(chrom);
  if (it == r.spans.end()) {
    r.chroms.push_back(chrom);
    it = r.spans.emplace(chrom, std::vector<std::pair<long, long>>()).first;
  }
  it->second.emplace_back(beg, end);
}

// Sorting by start lets one sweep join spans that overlap or touch: 1-100 and 101-200 become
// 1-200. The max keeps a span nested in a longer one, as 10-20 in 1-100, from shortening it.
void merge_spans(region_list &r) {
  for (auto &kv : r.spans) {
    auto &v = kv.second;
    std::sort(v.begin(), v.end());
    std::vector<std::pair<long, long>> m;
    for (const auto &s : v)
      if (!m.empty() && s.first <= m.back().second + 1)
        m.back().second = std::max(m.back().second, s.second);
      else
        m.push_back(s);
    v.swap(m);
  }
}

// One region: "chr", "chr:pos", "chr:beg-end", "chr:beg-"; false for anything else.
bool parse_one(std::string_view t, region_list &r) {
  // The last colon parts name and span, so "a:b:5-9" is chromosome "a:b", 5 to 9.
  std::size_t colon = t.rfind(':');
  if (colon == std::string_view::npos) {
    if (t.empty()) return false;
    add_span(r, std::string(t), 1, region_open_end);
    return true;
  }
  std::string chrom(t.substr(0, colon));
  std::string_view span = t.substr(colon + 1);
  std::size_t dash = span.find('-');
  long beg, end;
  if (chrom.empty()) return false;
  if (dash == std::string_view::npos) {
    if (!whole_number(span, beg) || beg < 1) return false;
    end = beg;
  } else {
    if (!whole_number(span.substr(0, dash), beg) || beg < 1) return false;
    std::string_view e = span.substr(dash + 1);
    if (e.empty())
      end = region_open_end;
    else if (!whole_number(e, end) || end < beg)
      return false;
  }
  add_span(r, chrom, beg, end);
  return true;
}

}  // namespace

bool region_list::selects(std::string_view chrom, long pos) const {
  auto it = spans.find(std::string(chrom));
  bool in = false;
  if (it != spans.end()) {
    const auto &v = it->second;
    // Finds the last span that starts at or before pos; the second member, above every stored end,
    // puts a span starting at pos itself before the bound. With 100-200 and 300-400, pos 300 finds
    // 300-400 and is in, while 250 finds 100-200 and is out. One look is enough because the spans
    // are sorted and disjoint.
    auto s = std::upper_bound(v.begin(), v.end(), std::make_pair(pos, region_open_end + 1));
    in = s != v.begin() && std::prev(s)->second >= pos;
  }
  // With exclude set the answer flips, so a chromosome that is not listed is selected.
  return in != exclude;
}

region_list parse_regions(const std::string &text, bool allow_exclude) {
  region_list r;
  std::string_view t = text;
  if (!t.empty() && t[0] == '^') {
    if (!allow_exclude) throw usage_error("regions cannot be excluded with \"^\" (targets can: --targets ^" + text.substr(1) + ")");
    r.exclude = true;
    t.remove_prefix(1);
  }
  for (const std::string &one : split(std::string(t), ','))
    if (!parse_one(one, r))
      throw usage_error("\"" + one + "\" is no region: CHROM, CHROM:POS, CHROM:BEG-END or CHROM:BEG-");
  merge_spans(r);
  return r;
}

region_list read_regions(const std::string &path, bool exclude) {
  region_list r;
  r.exclude = exclude;
  const bool bed = path.size() > 4 && path.compare(path.size() - 4, 4, ".bed") == 0;
  line_reader in(path);
  std::string line;
  while (in.next(line)) {
    if (line.empty() || line[0] == '#' || line.compare(0, 6, "track ") == 0 || line.compare(0, 8, "browser ") == 0)
      continue;
    std::vector<std::string> f = split(line, '\t');
    long beg = 1, end = region_open_end;
    bool ok = !f[0].empty();
    if (f.size() == 2) {
      ok = ok && whole_number(f[1], beg) && beg >= 1;
      end = beg;
    } else if (f.size() >= 3) {
      ok = ok && whole_number(f[1], beg) && whole_number(f[2], end);
      if (bed) ++beg;  // BED: 0-based start, end not included
      // BED 99, 200 has become 100-200 here; an empty BED span 5, 5 has become 6-5 and is refused.
      ok = ok && beg >= 1 && end >= beg;
    }
    if (!ok) fail(path, in.line_number(), "no region: CHROM, CHROM<tab>POS or CHROM<tab>BEG<tab>END");
    add_span(r, f[0], beg, end);
  }
  merge_spans(r);
  return r;
}

sample_list parse_samples(const std::string &text) {
  sample_list s;
  std::string t = text;
  if (!t.empty() && t[0] == '^') {
    s.exclude = true;
    t.erase(0, 1);
  }
  for (const std::string &n : split(t, ','))
    if (!n.empty()) s.names.push_back(n);
  return s;
}

// A line is taken whole as a name: "^", commas and "#" have no special meaning here, and exclusion
// comes from the argument.
sample_list read_samples(const std::string &path, bool exclude) {
  sample_list s;
  s.exclude = exclude;
  line_reader in(path);
  std::string line;
  while (in.next(line))
    if (!line.empty()) s.names.push_back(line);
  return s;
}

}  // namespace gx
