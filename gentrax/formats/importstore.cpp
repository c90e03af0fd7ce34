// The compact store of imported loci and its writer in pieces.
#include "gentrax/formats/importstore.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <exception>
#include <numeric>

#include "common/pipeline.h"
#include "gentrax/base/text.h"
#include "gentrax/formats/importer.h"
#include "gentrax/formats/locfile.h"
#include "gentrax/formats/mapfile.h"
#include "gentrax/formats/nametable.h"

namespace gx {

namespace {

// Names are compared as lower() compares them: ASCII letters without case.
inline std::uint8_t fold(char ch) {
  const std::uint8_t u = std::uint8_t(ch);
  // Characters below 'A' wrap round to huge unsigned values, so one comparison tests both ends of
  // the range: 'Q' (81) gives 16 and becomes 113, while '@' (64) gives 4294967295 and stays.
  return unsigned(u - 'A') < 26u ? std::uint8_t(u + 32) : u;
}

// Must stay in step with same_lower(): names that it holds equal have to hash alike, or find()
// misses them. The last step mixes high bits into the low ones, which choose the slot.
std::uint64_t lower_hash(std::string_view s) {
  std::uint64_t h = 1469598103934665603ull;
  for (char ch : s) h = (h ^ fold(ch)) * 1099511628211ull;
  return h ^ (h >> 29);
}

bool same_lower(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k)
    if (fold(a[k]) != fold(b[k])) return false;
  return true;
}

}  // namespace

// Valid only for a locus already added: rows_per_block_ is 0 until the first add().
const std::uint8_t *import_store::genotypes(std::size_t l) const {
  return blocks_[l / rows_per_block_].data() + (l % rows_per_block_) * nind_;
}

std::uint64_t import_store::hash_name(std::string_view name) { return lower_hash(name); }

// Walks from the slot of the hash's low bits to the first empty one. take() keeps at least half of
// the slots empty, so the walk ends. The stored upper half of the hash spares comparing the text
// of names where it differs.
long import_store::find(std::string_view name, std::uint64_t h) const {
  if (slots_.empty()) return -1;
  const std::size_t mask = slots_.size() - 1;
  const std::uint64_t tag = h >> 32 << 32;
  for (std::size_t s = h & mask;; s = (s + 1) & mask) {
    const std::uint64_t v = slots_[s];
    if (v == 0) return -1;
    const std::size_t l = std::size_t(v & 0xffffffffu) - 1;
    if ((v & ~std::uint64_t(0xffffffffu)) == tag && same_lower(this->name(l), name)) return long(l);
  }
}

// Compares nothing, so it expects a name not yet in the table and a free slot; take() sees to
// both.
void import_store::place(std::size_t l, std::uint64_t h) {
  const std::size_t mask = slots_.size() - 1;
  std::size_t s = h & mask;
  while (slots_[s]) s = (s + 1) & mask;
  slots_[s] = (h >> 32 << 32) | std::uint64_t(l + 1);
}

// Takes the name for the locus about to be added; false when a locus has it already.
bool import_store::take(const std::string &name, std::uint64_t h, long line) {
  if (find(name, h) >= 0) return false;
  locus_entry e{};
  e.name_at = names_.size();
  e.name_len = std::uint8_t(name.size());
  e.line = line;
  names_.append(name);
  loci_.push_back(e);
  // The new locus is already in loci_, so the refill places it too. The first locus makes 1024
  // slots, the 513th (1026 > 1024) makes 2048. The slots lack the hash's low half, hence the
  // hashing from the text.
  if (2 * loci_.size() > slots_.size()) {  // a table twice as large, the names hashed again in order
    slots_.assign(std::max<std::size_t>(1024, 2 * slots_.size()), 0);
    for (std::size_t l = 0; l < loci_.size(); ++l) place(l, lower_hash(this->name(l)));
  } else {
    place(loci_.size() - 1, h);
  }
  return true;
}

// wanted_hash must be hash_name(wanted), and row must hold nind_ codes. take() makes the entry at
// the end of loci_; the rest fills it in and appends the genotypes, so that locus l keeps row l of
// the blocks.
void import_store::add(std::string_view wanted, std::uint64_t wanted_hash, std::string_view chrom,
                       std::string_view pos, std::string_view rest, double position, std::string_view seg,
                       const std::uint8_t *row, long line, std::string &duplicate) {
  duplicate.clear();
  std::string name(wanted);
  bool ok = usable_name(name);
  // Called only for a name that take() has just refused, so find() does not return -1 here.
  auto first_at = [&](const std::string &n) { return where_(loci_[std::size_t(find(n, lower_hash(n)))].line); };
  if (ok && !take(name, wanted_hash, line)) {
    duplicate = "\"" + name + "\" stands twice (first at " + first_at(name) + ")";
    ok = false;
  }
  // An unusable name is replaced without a message unless the made name is taken too.
  if (!ok) {
    const std::string base = made_name(std::string(chrom), std::string(pos));
    name = base;
    for (int k = 2; !take(name, lower_hash(name), line); ++k) {
      std::string suffix = "_" + std::to_string(k);
      if (duplicate.empty()) duplicate = "\"" + base + "\" stands twice (first at " + first_at(base) + ")";
      // Cut from base each time, so that suffixes do not pile up and the result has at most 20
      // characters: a base of 20 keeps 18 before "_2" and 17 before "_10".
      name = base.substr(0, 20 - std::min<std::size_t>(20, suffix.size())) + suffix;
    }
    if (!duplicate.empty()) duplicate += "; this one is named \"" + name + "\"";
  }
  locus_entry &e = loci_.back();  // made by take()
  e.position = position;
  if (chroms_.empty() || chroms_[last_group_] != chrom) {  // sites of one chromosome mostly come together
    // emplace leaves a known chromosome's number alone; a new one gets the next index of chroms_.
    auto it = chrom_index_.emplace(std::string(chrom), std::uint32_t(chroms_.size()));
    if (it.second) chroms_.emplace_back(chrom);
    last_group_ = it.first->second;
  }
  e.group = last_group_;
  std::size_t s = 0;
  while (s < segs_.size() && segs_[s] != seg) ++s;
  if (s == segs_.size()) segs_.emplace_back(seg);
  e.seg = std::uint8_t(s);
  e.row_at = rows_.size();
  rows_.append(chrom).append("\t").append(pos).append("\t").append(rest);
  e.row_len = std::uint32_t(rows_.size() - e.row_at);
  // About 8 MiB a block: 1000 individuals give 8388 rows, and locus 10000 is then row 1612 of
  // block 1. The inner max avoids dividing by 0, the outer one keeps a row longer than 8 MiB in a
  // block of its own.
  if (rows_per_block_ == 0) rows_per_block_ = std::max<std::size_t>(1, (std::size_t(8) << 20) / std::max<std::size_t>(1, nind_));
  const std::size_t l = loci_.size() - 1;
  if (l % rows_per_block_ == 0) {
    blocks_.emplace_back();
    // Reserved in full, so that adding rows never moves the genotypes already held.
    blocks_.back().reserve(rows_per_block_ * nind_);
  }
  blocks_.back().insert(blocks_.back().end(), row, row + nind_);
}

void import_store::write(output_file &dat, output_file &map, output_file &names, const cross &head,
                         const std::vector<std::string> &map_comments, unsigned threads) const {
  const std::size_t n = loci_.size();
  // Indices are sorted in place of the loci, whose numbers the name slots and genotype rows depend
  // on.
  std::vector<std::uint32_t> order(n);
  std::iota(order.begin(), order.end(), std::uint32_t(0));
  auto before = [&](std::uint32_t x, std::uint32_t y) {
    const locus_entry &a = loci_[x], &b = loci_[y];
    return a.group != b.group ? a.group < b.group : a.position < b.position;
  };
  // Loci at one position of a chromosome keep their input order, which needs the stable sort.
  if (!std::is_sorted(order.begin(), order.end(), before)) std::stable_sort(order.begin(), order.end(), before);
  cross c = head;
  c.nind = nind_;
  write_loc_head(dat, c, n);
  std::string m;
  for (const std::string &line : map_comments) m.append(line).push_back('\n');
  map.write(m);
  std::string t = name_table_header;
  names.write(t.append("\n"));
  // pieces of loci made into text on the threads, a batch at a time, while this thread writes the
  // batch before
  constexpr std::size_t piece = 2048;
  const unsigned nt = std::max(1u, threads);
  struct texts {
    std::string dat, map, names;
    cross part;
  };
  // Two sets of nt pieces: one is filled while the other goes to the files.
  std::vector<texts> out(2 * std::size_t(nt));
  auto make = [&](texts &x, std::size_t from, std::size_t to) {
    // Cleared before the return for an empty range, else an idle piece of the last batch would
    // have its older text written again.
    x.dat.clear(), x.map.clear(), x.names.clear();
    if (from >= to) return;
    cross &part = x.part;
    part.type = c.type, part.generation = c.generation, part.nind = nind_;
    part.loci.assign(to - from, locus());
    part.geno.resize((to - from) * nind_);
    // Taken from the locus before the piece, so that a chromosome running across a piece boundary
    // gets no second heading; -1 marks the start of the file.
    long last = from == 0 ? -1 : long(loci_[order[from - 1]].group);
    for (std::size_t i = from; i < to; ++i) {
      const locus_entry &e = loci_[order[i]];
      locus &lc = part.loci[i - from];
      lc.name = name(order[i]);
      lc.seg = segs_[e.seg];
      lc.position = e.position;
      if (long(e.group) != last) {
        // An empty line goes above the first heading only.
        if (last < 0) lc.pre.emplace_back();
        const std::string &chrom = chroms_[e.group];
        lc.pre.push_back("; linkage group  " + std::to_string(e.group + 1) + " (" + lower(chrom.substr(0, 20)) + "):");
        x.map.append("group ").append(chrom).push_back('\n');
        last = long(e.group);
      }
      std::memcpy(part.geno.data() + (i - from) * nind_, genotypes(order[i]), nind_);
      put_map_locus(x.map, lc.name, e.position);
      x.names.append(lc.name).append("\t").append(rows_, e.row_at, e.row_len).push_back('\n');
    }
    append_loc_records(x.dat, part);
  };
  auto put = [&](std::size_t first) {
    for (std::size_t k = first; k < first + nt; ++k) {
      dat.write(out[k].dat);
      map.write(out[k].map);
      names.write(out[k].names);
    }
  };
  const std::size_t batch = piece * nt;
  std::size_t set = 0;
  bool pending = false;
  for (std::size_t from = 0; from < n; from += batch, set ^= 1) {
    {
      pipeline::thread_group pool([] {});  // every thread joined on every way out
      std::vector<std::exception_ptr> failure(nt);
      auto one = [&](unsigned k) {
        // With 5000 loci and 2 threads the second batch starts at 4096: piece 0 takes 4096 to
        // 5000, piece 1 is clamped to an empty range.
        const std::size_t a = std::min(n, from + k * piece), b = std::min(n, a + piece);
        make(out[set * nt + k], a, b);
      };
      unsigned started = 0;  // threads that could be had; this one does the rest
      // k is a copy, as started goes on changing while the thread runs.
      while (started < nt && pipeline::try_start(pool, [&, k = started] {
               try {
                 one(k);
               } catch (...) {
                 failure[k] = std::current_exception();
               }
             }))
        ++started;
      // The other set is complete, its threads having been joined in the round before.
      if (pending) put((set ^ 1) * nt);
      for (unsigned k = started; k < nt; ++k) one(k);
      pool.join();
      // Read after the join, when no thread can still set an entry; the earliest failed piece is
      // the one reported.
      for (const std::exception_ptr &f : failure)
        if (f) std::rethrow_exception(f);
    }
    pending = true;
  }
  // The loop's step has flipped set, so set ^ 1 is the last batch made. Without loci nothing is
  // pending.
  if (pending) put((set ^ 1) * nt);
  std::string tail;
  for (const std::string &line : head.tail) tail.append(line).push_back('\n');
  dat.write(tail);
}

}  // namespace gx
