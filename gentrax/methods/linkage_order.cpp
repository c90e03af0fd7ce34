// Ordering a linkage group. Distances are computed when needed, never held for all pairs: the
// tree keeps one best distance per bin (Prim's algorithm on the full graph), the moves look at
// neighbours only.
#include "gentrax/methods/linkage_order.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "gentrax/base/io.h"

namespace gx {

namespace {

struct ctx {
  const linkage_data &d;
  const std::vector<std::size_t> &rep;  // packed locus of each bin
  double dist(std::size_t a, std::size_t b) const {
    rf_pair p = estimate_pair(d, rep[a], rep[b], -1);  // the fraction only
    return std::isnan(p.rf) ? 0.5 : std::min(p.rf, 0.5);
  }
};

double path_cost(const ctx &c, const std::vector<std::size_t> &p) {
  double s = 0;
  for (std::size_t k = 1; k < p.size(); ++k) s += c.dist(p[k - 1], p[k]);
  return s;
}

// the tree: parent of each bin, bin 0 the root
std::vector<std::size_t> spanning_tree(const ctx &c, std::size_t m, unsigned threads) {
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<double> key(m, inf);
  std::vector<std::size_t> parent(m, SIZE_MAX);
  std::vector<char> in(m, 0);
  std::size_t u = 0;
  key[0] = 0;
  for (std::size_t step = 0; step < m; ++step) {
    in[u] = 1;
    for_ranges(
        m, threads,
        [&](std::size_t v0, std::size_t v1) {
          for (std::size_t v = v0; v < v1; ++v) {
            if (in[v]) continue;
            double w = c.dist(u, v);
            if (w < key[v]) {
              key[v] = w;
              parent[v] = u;
            }
          }
        },
        4096);
    std::size_t best = SIZE_MAX;
    for (std::size_t v = 0; v < m; ++v)
      if (!in[v] && (best == SIZE_MAX || key[v] < key[best])) best = v;
    if (best == SIZE_MAX) break;
    u = best;
  }
  return parent;
}

// the farthest bin from `from` in the tree (by summed weights), and the distances
std::size_t farthest(const std::vector<std::vector<std::pair<std::size_t, double>>> &adj, std::size_t from,
                     std::vector<double> &dist, std::vector<std::size_t> &via) {
  const std::size_t m = adj.size();
  dist.assign(m, -1);
  via.assign(m, SIZE_MAX);
  std::vector<std::size_t> stack{from};
  dist[from] = 0;
  std::size_t best = from;
  while (!stack.empty()) {
    std::size_t x = stack.back();
    stack.pop_back();
    if (dist[x] > dist[best]) best = x;
    for (auto [y, w] : adj[x])
      if (dist[y] < 0) {
        dist[y] = dist[x] + w;
        via[y] = x;
        stack.push_back(y);
      }
  }
  return best;
}

std::vector<std::size_t> tree_to_path(const ctx &c, const std::vector<std::size_t> &parent) {
  const std::size_t m = parent.size();
  std::vector<std::vector<std::pair<std::size_t, double>>> adj(m);
  for (std::size_t v = 1; v < m; ++v) {
    if (parent[v] == SIZE_MAX) continue;
    double w = c.dist(v, parent[v]);
    adj[v].push_back({parent[v], w});
    adj[parent[v]].push_back({v, w});
  }
  std::vector<double> dist;
  std::vector<std::size_t> via;
  std::size_t a = farthest(adj, 0, dist, via);
  std::size_t b = farthest(adj, a, dist, via);
  std::vector<std::size_t> path;
  std::vector<char> on(m, 0);
  for (std::size_t x = b; x != SIZE_MAX; x = via[x]) {
    path.push_back(x);
    on[x] = 1;
  }
  // the bins off the path, nearest the path first (breadth first from it), each put in beside
  // the place of its tree neighbour where it adds least
  std::vector<std::size_t> queue;
  for (std::size_t x : path) queue.push_back(x);
  for (std::size_t q = 0; q < queue.size(); ++q) {
    std::size_t x = queue[q];
    for (auto [y, w] : adj[x]) {
      if (on[y]) continue;
      on[y] = 1;
      queue.push_back(y);
      std::size_t at = std::size_t(std::find(path.begin(), path.end(), x) - path.begin());
      std::size_t lo = at >= 8 ? at - 8 : 0, hi = std::min(path.size(), at + 9);
      double best = std::numeric_limits<double>::infinity();
      std::size_t where = at;
      for (std::size_t k = lo; k <= hi; ++k) {  // before path[k]
        double add = (k > 0 ? c.dist(path[k - 1], y) : 0) + (k < path.size() ? c.dist(y, path[k]) : 0) -
                     (k > 0 && k < path.size() ? c.dist(path[k - 1], path[k]) : 0);
        if (add < best) {
          best = add;
          where = k;
        }
      }
      path.insert(path.begin() + std::ptrdiff_t(where), y);
    }
  }
  // bins the tree did not reach (none when every distance is known) go to the end
  for (std::size_t v = 0; v < m; ++v)
    if (!on[v]) path.push_back(v);
  return path;
}

// one pass of 2-opt within the window: a stretch p[a..j] reversed when that is cheaper (a
// stretch at either end has one neighbour only)
bool two_opt(const ctx &c, std::vector<std::size_t> &p, std::size_t window) {
  const std::size_t m = p.size();
  bool better = false;
  for (std::size_t a = 0; a + 1 < m; ++a)
    for (std::size_t j = a + 1; j < m && j <= a + window; ++j) {
      if (a == 0 && j + 1 == m) continue;  // the whole path: the same order
      double before = (a > 0 ? c.dist(p[a - 1], p[a]) : 0) + (j + 1 < m ? c.dist(p[j], p[j + 1]) : 0);
      double after = (a > 0 ? c.dist(p[a - 1], p[j]) : 0) + (j + 1 < m ? c.dist(p[a], p[j + 1]) : 0);
      if (after < before - 1e-12) {
        std::reverse(p.begin() + std::ptrdiff_t(a), p.begin() + std::ptrdiff_t(j + 1));
        better = true;
      }
    }
  return better;
}

// one pass of block moves: blocks of 1 to 3 bins taken out and put back within the window,
// either way round, where that is cheaper
bool block_moves(const ctx &c, std::vector<std::size_t> &p, std::size_t window) {
  const std::size_t m = p.size();
  bool better = false;
  for (std::size_t len = 1; len <= 3 && len < m; ++len)
    for (std::size_t i = 0; i + len <= m; ++i) {
      // removing p[i..i+len)
      std::size_t f = p[i], l = p[i + len - 1];
      double out = (i > 0 ? c.dist(p[i - 1], f) : 0) + (i + len < m ? c.dist(l, p[i + len]) : 0) -
                   (i > 0 && i + len < m ? c.dist(p[i - 1], p[i + len]) : 0);
      // the places in the rest, as gaps k (before the rest's element k); rest index r maps to p
      std::size_t lo = i >= window ? i - window : 0, hi = std::min(m, i + len + window);
      double best = 1e-12;
      std::size_t best_k = SIZE_MAX;
      bool best_rev = false;
      auto at = [&](std::size_t k) { return k < i ? p[k] : p[k + len]; };  // the rest without the block
      const std::size_t rm = m - len;
      std::size_t klo = lo, khi = std::min(rm, hi - len);
      for (std::size_t k = klo; k <= khi; ++k) {
        if (k == i) continue;  // where it was
        for (int rev = 0; rev < 2; ++rev) {
          std::size_t x = rev ? l : f, y = rev ? f : l;
          double in = (k > 0 ? c.dist(at(k - 1), x) : 0) + (k < rm ? c.dist(y, at(k)) : 0) -
                      (k > 0 && k < rm ? c.dist(at(k - 1), at(k)) : 0);
          double gain = out - in;
          if (gain > best) {
            best = gain;
            best_k = k;
            best_rev = rev;
          }
        }
      }
      if (best_k == SIZE_MAX) continue;
      std::vector<std::size_t> block(p.begin() + std::ptrdiff_t(i), p.begin() + std::ptrdiff_t(i + len));
      if (best_rev) std::reverse(block.begin(), block.end());
      p.erase(p.begin() + std::ptrdiff_t(i), p.begin() + std::ptrdiff_t(i + len));
      p.insert(p.begin() + std::ptrdiff_t(best_k), block.begin(), block.end());
      better = true;
    }
  return better;
}

}  // namespace

double order_cost(const linkage_data &d, const std::vector<std::size_t> &order) {
  double s = 0;
  for (std::size_t k = 1; k < order.size(); ++k) {
    rf_pair p = estimate_pair(d, order[k - 1], order[k], -1);
    s += std::isnan(p.rf) ? 0.5 : std::min(p.rf, 0.5);
  }
  return s;
}

order_result order_group(const linkage_data &d, const std::vector<std::size_t> &members, unsigned threads) {
  order_result res;
  // bins: members with identical calls (the same first locus of those calls), in the order of
  // their first member
  std::vector<std::size_t> first = identical_calls(d);
  std::vector<std::size_t> rep, bin_of(d.size(), SIZE_MAX);
  std::vector<std::vector<std::size_t>> bin_members;
  for (std::size_t x : members) {
    std::size_t &b = bin_of[first[x]];
    if (b == SIZE_MAX) {
      b = rep.size();
      rep.push_back(x);
      bin_members.emplace_back();
    }
    bin_members[b].push_back(x);
  }
  const std::size_t m = rep.size();
  res.bins = m;
  ctx c{d, rep};
  std::vector<std::size_t> path;
  if (m <= 2) {
    for (std::size_t b = 0; b < m; ++b) path.push_back(b);
  } else {
    path = tree_to_path(c, spanning_tree(c, m, threads));
    res.cost_start = path_cost(c, path);
    std::size_t window = m <= 200 ? m : 25;
    for (res.passes = 0; res.passes < 50; ++res.passes) {
      bool a = two_opt(c, path, window);
      bool b = block_moves(c, path, window);
      if (!a && !b) break;
    }
    res.cost_end = path_cost(c, path);
  }
  // the first member nearer the start
  std::size_t where0 = std::size_t(std::find(path.begin(), path.end(), 0) - path.begin());
  if (m > 1 && 2 * where0 >= m) std::reverse(path.begin(), path.end());
  for (std::size_t k = 0; k < path.size(); ++k) {
    std::size_t b = path[k];
    if (k > 0) res.gap_rf.push_back(c.dist(path[k - 1], b));
    for (std::size_t x : bin_members[b]) {
      res.order.push_back(x);
      res.bin.push_back(k);
    }
  }
  return res;
}

}  // namespace gx
