// Cleaning a whole cross: pieces of linkage groups judged on a few threads, taken in file order.
#include "gentrax/methods/clean.h"

#include <atomic>
#include <algorithm>
#include <cmath>
#include <mutex>
#include <memory>

#include "common/pipeline.h"
#include "gentrax/methods/cleantables.h"
#include "gentrax/base/io.h"
#include "gentrax/formats/xchrom.h"

namespace gx {

namespace {

// One piece of work: loci [from, to) of group g.
struct piece {
  // The group is an index into c.groups; from and to count loci over the whole cross, not from the
  // start of the group.
  std::size_t group, from, to;
};

// Removals stand in order of locus, then individual, so taking the pieces in order gives the whole
// list in file order.
struct piece_result {
  std::vector<removal> removed;
  group_summary counts;  // loci, points, removed and would of this piece
  std::string rows;      // the score table's rows
};

// Pieces follow the order of the groups and their loci. With smooth, a group with first 100 and
// count 600 at block 256 gives [100, 356), [356, 612) and [612, 700); the model methods take a
// group whole.
std::vector<piece> cut(const cross &c, const clean_options &o) {
  std::vector<piece> pieces;
  for (std::size_t gi = 0; gi < c.groups.size(); ++gi) {
    const group &g = c.groups[gi];
    if (!smoothed(g) || is_x_group(c, int(gi))) continue;  // the models know no hemizygous males
    // At least 1: a step of 0 would keep the loop below at the same locus forever.
    std::size_t step = o.method == clean_method::smooth ? std::max<std::size_t>(o.block, 1) : g.count;
    for (std::size_t l = g.first; l < g.first + g.count; l += step)
      pieces.push_back({gi, l, std::min(l + step, g.first + g.count)});
  }
  return pieces;
}

// Judges one piece at a time in scratch tables that the next piece reuses, so two threads must not
// share a judge. It holds references: the cross, options and rates have to outlive it.
class judge {
 public:
  judge(const cross &c, const value_coding &v, const clean_options &o, const learned_rates &rates, double cut)
      : c_(c), v_(v), o_(o), rates_(rates), cut_(cut) {}

  // Fills a table with a row per locus and a column per individual, then reads it in file order.
  // Smooth comes this way, and so do the model methods when their score table is wanted.
  std::unique_ptr<piece_result> run(const piece &p) {
    if (o_.method != clean_method::smooth && !o_.scores) return run_by_individual(p);
    auto r = std::make_unique<piece_result>();
    const group &g = c_.groups[p.group];
    const std::size_t n = c_.nind;
    const bool smooth = o_.method == clean_method::smooth;
    value_.resize((p.to - p.from) * n);
    const bool hmm = o_.method == clean_method::hmm;
    const run_rates &rates = rates_.all;  // the overall rates judge every group
    if (smooth) {
      score_loci(c_, v_, g, p.from, p.to, rows_, sum_, value_.data());
    } else if (hmm) {
      // The model fills the whole group from its first locus. That fits these tables because a
      // piece of a model method starts at g.first.
      wrong_.resize(value_.size());
      lone_.resize(value_.size());
      runhmm_group(c_, g, o_.hmm, rates, wrong_.data(), lone_.data());
      for (std::size_t k = 0; k < value_.size(); ++k)
        value_[k] = std::isnan(wrong_[k]) ? NAN : error_lod(wrong_[k], rates);
    } else {
      // The table still holds the values of the piece before.
      std::fill(value_.begin(), value_.end(), NAN);  // a point the model leaves out is not judged
      errorlod_group(c_, g, o_.lod, value_.data());
    }
    const auto &limits = smooth ? summary_thresholds : summary_lods;
    const double limit = smooth ? o_.threshold : o_.lod.lod;
    // hmm without --lod: a point goes when its posterior of an error is above the cut
    const bool by_posterior = hmm && !o_.hmm_lod;
    // The lowest limit that matters. With a LOD limit of 3 and summary limits from 2, low is 2: a
    // LOD of 1.5 is passed over, while 2.5 is counted in would[0] but not removed.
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
        if (!smooth && s > r->counts.max_lod) r->counts.max_lod = s;
        // Decided before the test against low, since a posterior above the cut may belong to a LOD
        // below every limit. A NaN posterior compares false and removes nothing.
        if (by_posterior) {
          const std::size_t k = (l - p.from) * n + j;
          if (wrong_[k] > cut_) r->removed.push_back({l, j, geno[j], x[j], wrong_[k], lone_[k] > 0.5});
        }
        // Written as a negation so that a NaN score is passed over too.
        if (!(s > low)) continue;
        // Adds 1 for each limit exceeded: a LOD of 4.5 counts at 2, 3 and 4. A LOD equal to a
        // limit does not count.
        for (std::size_t k = 0; k < limits.size(); ++k) r->counts.would[k] += s > limits[k];
        if (by_posterior) continue;
        if (s > limit) {
          // The value keeps the sign it has in the table: a smooth score of -0.9 is tested as 0.9
          // but recorded as -0.9.
          r->removed.push_back({l, j, geno[j], x[j]});
          if (hmm) {
            const std::size_t k = (l - p.from) * n + j;
            r->removed.back().posterior = wrong_[k];
            r->removed.back().lone = lone_[k] > 0.5;
          }
        }
      }
      if (o_.scores) put_score_row(r->rows, label, c_.loci[l].name, x, n);
    }
    r->counts.removed = r->removed.size();
    return r;
  }

 private:
  // The model methods without a score table: one individual at a time on each thread, so that
  // no table of the group's points is held; the removals are put back in file order.
  std::unique_ptr<piece_result> run_by_individual(const piece &p) {
    // Gives the counts and removals that run() would, but each thread holds only the values of the
    // individual at hand.
    auto r = std::make_unique<piece_result>();
    const group &g = c_.groups[p.group];
    const std::size_t nind = c_.nind, n = g.count;
    const run_rates &rates = rates_.all;
    r->counts.loci = n;
    if (n == 0 || nind == 0) return r;
    const std::uint8_t missing = c_.missing();
    const bool hmm = o_.method == clean_method::hmm, by_posterior = hmm && !o_.hmm_lod;
    const std::uint8_t *base = c_.row(g.first);
    struct part {
      std::size_t from = 0;
      group_summary counts;
      std::vector<removal> removed;
    };
    // Filled in the order the threads finish, which differs from run to run.
    std::vector<part> parts;
    std::mutex m;
    // the calls of individual j: LOD, and for hmm the posterior and its share of lone errors
    auto take = [&](part &mine, std::size_t j, const double *lod, const double *wrong, const double *lone) {
      // A point without a LOD still counts among the points judged, as in run(). For errorlod,
      // wrong and lone are null; they are read only under hmm.
      for (std::size_t l = 0; l < n; ++l) {
        const std::uint8_t code = base[l * nind + j];
        if (code == missing || code == g_error) continue;  // not judged
        ++mine.counts.points;
        const double s = lod[l];
        if (std::isnan(s)) continue;
        if (s > mine.counts.max_lod) mine.counts.max_lod = s;
        for (std::size_t k = 0; k < summary_lods.size(); ++k) mine.counts.would[k] += s > summary_lods[k];
        if (by_posterior ? wrong[l] > cut_ : s > o_.lod.lod) {
          mine.removed.push_back({g.first + l, j, code, s});
          if (hmm) mine.removed.back().posterior = wrong[l], mine.removed.back().lone = lone[l] > 0.5;
        }
      }
    };
    // The lock is taken once per range of individuals, as counting goes on in the thread's own
    // part.
    auto keep = [&](part &&mine) {
      std::lock_guard<std::mutex> lock(m);
      parts.push_back(std::move(mine));
    };
    if (hmm) {
      run_chain ch = run_chain_of(c_, g, o_.hmm.ri_sib ? ri_mating::sib : ri_mating::selfing);
      set_distances(ch, c_, g, o_.hmm.mapfn, o_.hmm.spacing);
      for_ranges(nind, o_.hmm.threads, [&](std::size_t j0, std::size_t j1) {
        part mine;
        mine.from = j0;
        run_hmm h;
        // With fewer than two loci the model is not run; these stay NaN and no point is removed.
        std::vector<double> wrong(n, NAN), lone(n, NAN), lod(n, NAN);
        run_outputs out;
        out.wrong = wrong.data();
        out.lone = lone.data();
        for (std::size_t j = j0; j < j1; ++j) {
          // The calls of one individual lie nind apart, starting at base + j.
          if (n >= 2) h.run(ch, rates, base + j, nind, out);
          for (std::size_t l = 0; l < n; ++l) lod[l] = std::isnan(wrong[l]) ? NAN : error_lod(wrong[l], rates);
          take(mine, j, lod.data(), wrong.data(), lone.data());
        }
        keep(std::move(mine));
      });
    } else {
      errorlod_individuals(c_, g, o_.lod, [&](std::size_t j0, std::size_t, const std::function<void(const lod_sink &)> &pass) {
        part mine;
        mine.from = j0;
        pass([&](std::size_t j, const double *lod) { take(mine, j, lod, nullptr, nullptr); });
        keep(std::move(mine));
      });
    }
    std::sort(parts.begin(), parts.end(), [](const part &a, const part &b) { return a.from < b.from; });
    for (part &x : parts) {
      r->counts.points += x.counts.points;
      r->counts.max_lod = std::max(r->counts.max_lod, x.counts.max_lod);
      for (std::size_t k = 0; k < r->counts.would.size(); ++k) r->counts.would[k] += x.counts.would[k];
      r->removed.insert(r->removed.end(), x.removed.begin(), x.removed.end());
    }
    // The parts list their removals individual by individual; file order goes by locus first.
    // Individual 0 at loci 5 and 9 and individual 1 at locus 5 become (5, 0), (5, 1), (9, 0).
    std::sort(r->removed.begin(), r->removed.end(), [](const removal &a, const removal &b) {
      return a.locus != b.locus ? a.locus < b.locus : a.individual < b.individual;
    });
    r->counts.removed = r->removed.size();
    return r;
  }

  const cross &c_;
  const value_coding &v_;
  const clean_options &o_;
  const learned_rates &rates_;
  double cut_;
  std::vector<double> value_, rows_, sum_, wrong_, lone_;
};

// The highest LOD is the larger of the two, not a sum; the other counts add up because the blocks
// of a group do not overlap.
void add(group_summary &to, const group_summary &from) {
  to.loci += from.loci;
  to.points += from.points;
  to.removed += from.removed;
  for (std::size_t k = 0; k < to.would.size(); ++k) to.would[k] += from.would[k];
  to.max_lod = std::max(to.max_lod, from.max_lod);
}

}  // namespace

// Cuts the cross into pieces, learns the rates if the method is hmm, then judges the pieces on the
// workers and merges their results in order.
clean_result judge_cross(const cross &c, const value_coding &v, const clean_options &o,
                         const std::function<void(const std::string &)> &sink) {
  const std::vector<piece> pieces = cut(c, o);
  clean_result res;
  // One entry for every group, so indices match c.groups; a group without pieces keeps its zero
  // counts.
  res.groups.resize(c.groups.size());
  if (o.method == clean_method::hmm) {
    // Rates are learned from just the groups that will be judged.
    std::vector<bool> modelled(c.groups.size());
    for (const piece &p : pieces) modelled[p.group] = true;
    runhmm_params learn = o.hmm;
    learn.threads = std::max(1u, o.threads);
    learn.want_cut = o.hmm_f1 && !o.hmm_lod;
    res.rates = learn_rates(c, modelled, learn);
    // Without a usable F1 cut the fixed hmm_cut serves; with a LOD cut res.cut stays NaN and is
    // not read.
    if (!o.hmm_lod) res.cut = o.hmm_f1 && !std::isnan(res.rates.f1_cut) ? res.rates.f1_cut : o.hmm_cut;
  }
  // No more threads than pieces, yet at least one: 8 threads for 3 pieces become 3, and no pieces
  // at all still give 1.
  const std::size_t threads = std::max<std::size_t>(1, std::min<std::size_t>(o.threads, pieces.size()));
  // each worker keeps its scratch rows; at most two pieces a thread are held at once
  std::vector<std::unique_ptr<judge>> judges(threads);
  struct item {
    std::size_t index = 0;
    std::unique_ptr<piece_result> result;
  };
  // Plain counter without a lock: the step that hands out pieces must be called by one thread at a
  // time.
  std::size_t next = 0;
  pipeline::ordered<item>(
      unsigned(threads), 2 * threads,
      [&](item &it) {
        it.index = next;
        return next++ < pieces.size();
      },
      [&](item &it, unsigned w) {
        // Made at the worker's first piece, after the rates and the cut are settled.
        if (!judges[w]) judges[w] = std::make_unique<judge>(c, v, o, res.rates, res.cut);
        it.result = judges[w]->run(pieces[it.index]);
      },
      [&](item &it) {
        const piece_result &r = *it.result;
        if (o.scores) sink(r.rows);
        add(res.groups[pieces[it.index].group], r.counts);
        res.removed.insert(res.removed.end(), r.removed.begin(), r.removed.end());
        // Frees the piece's rows and removals once they are merged.
        it.result.reset();
      });
  return res;
}

void apply_removals(cross &c, const std::vector<removal> &removed) {
  const std::uint8_t missing = c.missing();
  for (const removal &r : removed) c.row(r.locus)[r.individual] = missing;
}

}  // namespace gx
