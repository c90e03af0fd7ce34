// Cleaning a whole cross: pieces of linkage groups judged on a few threads, taken in file order.
#include "gentrax/methods/clean.h"

#include <atomic>
#include <algorithm>
#include <cmath>
#include <memory>

#include "common/pipeline.h"
#include "gentrax/methods/cleantables.h"
#include "gentrax/formats/xchrom.h"

namespace gx {

namespace {

// One piece of work: loci [from, to) of group g.
struct piece {
  std::size_t group, from, to;
};

struct piece_result {
  std::vector<removal> removed;
  group_summary counts;  // loci, points, removed and would of this piece
  std::string rows;      // the score table's rows
};

std::vector<piece> cut(const cross &c, const clean_options &o) {
  std::vector<piece> pieces;
  for (std::size_t gi = 0; gi < c.groups.size(); ++gi) {
    const group &g = c.groups[gi];
    if (!smoothed(g) || is_x_group(c, int(gi))) continue;  // the models know no hemizygous males
    std::size_t step = o.method == clean_method::smooth ? std::max<std::size_t>(o.block, 1) : g.count;
    for (std::size_t l = g.first; l < g.first + g.count; l += step)
      pieces.push_back({gi, l, std::min(l + step, g.first + g.count)});
  }
  return pieces;
}

class judge {
 public:
  judge(const cross &c, const value_coding &v, const clean_options &o) : c_(c), v_(v), o_(o) {}

  std::unique_ptr<piece_result> run(const piece &p) {
    auto r = std::make_unique<piece_result>();
    const group &g = c_.groups[p.group];
    const std::size_t n = c_.nind;
    const bool smooth = o_.method == clean_method::smooth;
    value_.resize((p.to - p.from) * n);
    if (smooth) {
      score_loci(c_, v_, g, p.from, p.to, rows_, sum_, value_.data());
    } else {
      std::fill(value_.begin(), value_.end(), NAN);  // a point the model leaves out is not judged
      errorlod_group(c_, g, o_.lod, value_.data());
    }
    const auto &limits = smooth ? summary_thresholds : summary_lods;
    const double limit = smooth ? o_.threshold : o_.lod.lod;
    const double low = std::min(limit, *std::min_element(limits.begin(), limits.end()));
    const std::uint8_t missing = c_.missing();
    r->counts.loci = p.to - p.from;
    const std::string label = o_.scores ? group_label(g) : std::string();
    for (std::size_t l = p.from; l < p.to; ++l) {
      const std::uint8_t *geno = c_.row(l);
      const double *x = value_.data() + (l - p.from) * n;
      for (std::size_t j = 0; j < n; ++j) {
        if (geno[j] == missing || geno[j] == g_error) continue;  // not judged
        ++r->counts.points;
        // a score for the neighbourhood method, otherwise an error LOD; most points pass every limit
        const double s = smooth ? -x[j] : x[j];
        if (!(s > low)) continue;
        for (std::size_t k = 0; k < limits.size(); ++k) r->counts.would[k] += s > limits[k];
        if (s > limit) r->removed.push_back({l, j, geno[j], x[j]});
      }
      if (o_.scores) put_score_row(r->rows, label, c_.loci[l].name, x, n);
    }
    r->counts.removed = r->removed.size();
    return r;
  }

 private:
  const cross &c_;
  const value_coding &v_;
  const clean_options &o_;
  std::vector<double> value_, rows_, sum_;
};

void add(group_summary &to, const group_summary &from) {
  to.loci += from.loci;
  to.points += from.points;
  to.removed += from.removed;
  for (std::size_t k = 0; k < to.would.size(); ++k) to.would[k] += from.would[k];
}

}  // namespace

clean_result judge_cross(const cross &c, const value_coding &v, const clean_options &o,
                         const std::function<void(const std::string &)> &sink) {
  const std::vector<piece> pieces = cut(c, o);
  clean_result res;
  res.groups.resize(c.groups.size());
  const std::size_t threads = std::max<std::size_t>(1, std::min<std::size_t>(o.threads, pieces.size()));
  // each worker keeps its scratch rows; at most two pieces a thread are held at once
  std::vector<std::unique_ptr<judge>> judges(threads);
  struct item {
    std::size_t index = 0;
    std::unique_ptr<piece_result> result;
  };
  std::size_t next = 0;
  pipeline::ordered<item>(
      unsigned(threads), 2 * threads,
      [&](item &it) {
        it.index = next;
        return next++ < pieces.size();
      },
      [&](item &it, unsigned w) {
        if (!judges[w]) judges[w] = std::make_unique<judge>(c, v, o);
        it.result = judges[w]->run(pieces[it.index]);
      },
      [&](item &it) {
        const piece_result &r = *it.result;
        if (o.scores) sink(r.rows);
        add(res.groups[pieces[it.index].group], r.counts);
        res.removed.insert(res.removed.end(), r.removed.begin(), r.removed.end());
        it.result.reset();
      });
  return res;
}

void apply_removals(cross &c, const std::vector<removal> &removed) {
  const std::uint8_t missing = c.missing();
  for (const removal &r : removed) c.row(r.locus)[r.individual] = missing;
}

}  // namespace gx
