// The body of a data file, read in pieces on several threads: the loci of the ordinary layout, or
// the rows of individuals of a transposed file.
//
// Most records are plain: a name (or the title columns of an individual), then genotypes of one
// width, with white space and comments between them. The file is cut into pieces at the starts of
// lines that begin with neither a blank nor a comment; each piece is read on a thread of its own
// from its first line on, as if a record began there, and the pieces are taken into the tables in
// file order. A piece whose first name is not where the name after the records before it begins
// (a record cut in its middle) is read again from the right place, on this thread.
//
// The pieces stop at the first record that is not plain (an annotation, a genotype that is no code,
// a name of 21 characters or with a NUL in it, a title or a comment among the titles of 100, the
// end of the file) and at a name seen before; the reader of one record at a time goes on from
// there, so every message, and the point where the run ends, is the one it gives. The file is read
// with pread, never mapped, so a file cut short while it is read is an early end of the file, as
// for the stream.
//
// Design. Three parts, each a function below:
// - the plan (plan_pieces): where the body starts, how large a piece is, how many threads;
// - the workers (work): each takes the next piece number, finds the piece's bounds and reads its
//   records into a slot of a ring of workers + 2 slots; between pieces a worker copies the
//   genotypes of a piece already taken into the store, so that the store's pages are first
//   touched on all threads, not on one;
// - the consumer (take_piece, on the calling thread): in piece order it gives the records their
//   locus numbers and names (the double-name check needs the order), reads again what a worker
//   could not place, and hands the slot back for its copy. A slot is free for the piece `ring`
//   places on only once its genotypes are in the store, which bounds the memory in flight.
// Every worker is joined before read_in_pieces returns, on every path (a thread group of the shared
// pipeline); a worker that runs out of memory stops the reading of further pieces, and the reader
// of one record at a time goes on from the last piece taken.
//
// Why not the shared ordered pipeline (common/pipeline.h): there the consumer is the last to touch
// an item, so the genotypes would be copied into the store on this one thread, and that copy is
// where the store's fresh pages are first written; at 10^6 loci x 1,000 (a 1 GB store) a run took
// 0.13 to 0.28 s longer so (median 1.76 s against 1.48 s on 6 cores). The consumer here gives the
// copy back to the workers instead.
#include "gxdma/dma_pard.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/pipeline.h"
#include "gxdma/dma_glob.h"
#include "gxdma/dma_misc.h"
#include "mg/mg.h"

namespace gx {

namespace {

constexpr std::size_t name_room = 21;  // a name of 21 characters is too long

// Room that is written before it is read, so it is not cleared when a vector grows into it.
template <class T>
struct uncleared : std::allocator<T> {
  using std::allocator<T>::allocator;
  template <class U>
  struct rebind {
    using other = uncleared<U>;
  };
  template <class U>
  void construct(U *) noexcept {}
  template <class U, class... A>
  void construct(U *p, A &&...a) {
    ::new (static_cast<void *>(p)) U(std::forward<A>(a)...);
  }
};
template <class T>
using buffer = std::vector<T, uncleared<T>>;

struct plain_record {
  std::size_t name;  // the name's place in the piece's bytes
  std::size_t name_length;
  std::uint64_t hash;
  uint64_t end;  // the place in the file just past its last genotype
};

// One piece: the records whose names begin in [start, limit), read from `start` on.
struct piece {
  uint64_t start = 0, limit = 0;
  buffer<unsigned char> bytes;  // the file from `start` on, as far as the records reach
  uint64_t first_name = 0;      // where the first name begins
  uint64_t next_name = 0;       // where the name after the last record begins
  bool stopped = false;         // the record after the last is not plain, or was not read
  bool cut_short = false;       // stopped since the piece read as far past its end as it may
  std::vector<plain_record> records;
  buffer<int8_t> codes;  // nind a record
};

int body_fd = -1;
uint64_t body_size = 0;

// What a record is: a locus (its name, then nind genotypes), or an individual of a transposed file
// (`titles` words of its title columns, then nloc genotypes).
bool named = true;
int titles = 0;
std::size_t per_record = 0;

// Reads the file from `at` on into `to` (which holds `have` bytes), at least `want` bytes more
// where the file has them; false when none could be read.
bool read_more(buffer<unsigned char> &to, std::size_t have, uint64_t at, std::size_t want) {
  if (at >= body_size) return false;
  std::size_t n = std::size_t(std::min<uint64_t>(want, body_size - at));
  to.resize(have + n);
  std::size_t got = 0;
  while (got < n) {
    ssize_t r = pread(body_fd, to.data() + have + got, n - got, off_t(at + got));
    if (r <= 0) break;
    got += std::size_t(r);
  }
  to.resize(have + got);
  return got > 0;
}

// The first start of a line at or after `at` (past the body's first byte) whose first byte is
// neither white space nor the start of a comment; the end of the file when there is none.
uint64_t cut_at(uint64_t at) {
  buffer<unsigned char> b;
  uint64_t from = at - 1;  // the byte before a line start is a line feed
  // the line start is mostly near: 4 KiB first, then blocks twice as large up to 64 KiB
  for (std::size_t want = 4096;; want = std::min<std::size_t>(2 * want, std::size_t(1) << 16)) {
    b.clear();
    if (!read_more(b, 0, from, want)) return body_size;
    for (std::size_t i = 0; i < b.size(); ++i) {
      if (b[i] != '\n') continue;
      if (i + 1 == b.size()) break;  // its line starts in the next block
      unsigned char c = b[i + 1];
      if (!is_white(c) && c != ';') return from + i + 1;
    }
    from += b.size() > 1 ? b.size() - 1 : 1;
  }
}

// Room for n elements, its pages taken from the system in one go rather than one fault each.
template <class T>
void reserve(buffer<T> &v, std::size_t n) {
  if (v.capacity() >= n) return;
  v.reserve(n);
  uintptr_t from = (uintptr_t(v.data()) + 4095) & ~uintptr_t(4095);
  uintptr_t to = (uintptr_t(v.data() + n)) & ~uintptr_t(4095);
  if (to > from) madvise(reinterpret_cast<void *>(from), to - from, MADV_POPULATE_WRITE);  // a hint only
}

// Reads the records of piece p, at most `most` bytes of the file; `codes` gives the codes of the
// genotypes.
void read_piece(piece &p, const run_codes &codes, std::size_t most) {
  const std::size_t people = per_record;
  buffer<unsigned char> &b = p.bytes;
  b.clear();
  p.records.clear();
  p.codes.clear();
  p.stopped = p.cut_short = false;
  const std::size_t block = std::size_t(std::min<uint64_t>(p.limit - p.start, uint64_t(1) << 22)) + 4096;
  // room for the piece, taken at once: its genotypes are no more than its bytes
  reserve(b, block + 4096);
  reserve(p.codes, block);
  read_more(b, 0, p.start, block);
  std::size_t q = 0;
  // another block where the bytes read end; false at the end of the file
  auto more = [&] {
    if (b.size() >= most) {
      p.cut_short = true;
      return false;
    }
    return read_more(b, b.size(), p.start + b.size(), std::max(block, b.size() / 2));
  };
  // the end of the word at q, read no further than `most` characters
  auto word_end = [&](std::size_t most) {
    std::size_t w = q;
    while (w - q < most && (w < b.size() || more()) && !is_white(b[w])) ++w;
    return w;
  };
  // q at the ';' of a comment: past its line feed, reading on as far as that is
  auto past_comment = [&] {
    for (;;) {
      const void *eol = std::memchr(b.data() + q, '\n', b.size() - q);
      if (eol) {
        q = std::size_t(static_cast<const unsigned char *>(eol) - b.data()) + 1;
        return;
      }
      q = b.size();
      if (!more()) return;
    }
  };
  const std::size_t title_room = title_max + 1;  // a title of 100 characters is too long
  // White space and comments. Among title columns a comment is a word, which may be too long as any
  // other: false then.
  auto skip = [&] {
    for (;;) {
      if (q == b.size() && !more()) return true;
      unsigned char c = b[q];
      if (is_white(c)) {
        ++q;
        continue;
      }
      if (c != ';') return true;
      if (titles > 0 && !named && word_end(title_room) - q == title_room) return false;
      past_comment();
    }
  };
  bool first = true;
  for (;;) {
    const bool skipped = skip();
    const uint64_t name_at = p.start + q;
    if (first) p.first_name = name_at;
    first = false;
    p.next_name = name_at;
    if (!skipped) break;
    if (name_at >= p.limit) {
      p.stopped = false;
      return;
    }
    const std::size_t name = q;
    if (named) {
      q = word_end(name_room);
      if (q - name == name_room || std::memchr(b.data() + name, 0, q - name)) break;
    } else {
      bool plain = true;
      for (int t = 0; t < titles && plain; ++t) {
        plain = skip() && q < b.size();
        const std::size_t word = q;
        if (plain) q = word_end(title_room);
        plain = plain && q - word <= title_max;
      }
      if (!plain) break;
    }
    const std::size_t name_length = named ? q - name : 0;
    const std::size_t at = p.codes.size();
    p.codes.resize(at + people);
    int8_t *out = p.codes.data() + at;
    std::size_t got = 0;
    bool plain = true;
    while (got < people) {
      if (q == b.size() && !more()) {
        plain = false;
        break;
      }
      q = std::size_t(take_genotype_run(codes, b.data() + q, b.data() + b.size(), out, got, people) - b.data());
      if (got == people || q == b.size()) continue;
      if (q + 1 == b.size() && codes.width == 2 && more()) continue;  // a pair cut by the end of the bytes
      if (b[q] != ';') {  // an annotation, or a genotype that is no code
        plain = false;
        break;
      }
      past_comment();
    }
    if (!plain) {
      p.codes.resize(at);
      break;
    }
    const char *text = reinterpret_cast<const char *>(b.data() + name);
    p.records.push_back({name, name_length, named ? name_hash(text, name_length) : 0, p.start + q});
  }
  p.stopped = true;
}

// Takes the names of the records of p into the tables as loci l, l + 1, ... (stopping at nloc), and
// notes the place of the last; false at a name seen before, whose locus is left to the other
// reader. Their genotypes are copied afterwards.
bool take_names(const piece &p, int &l, std::size_t &records, uint64_t &last_end) {
  const char *text = reinterpret_cast<const char *>(p.bytes.data());
  const int total = named ? nloc : nind;
  constexpr std::size_t ahead = 8;  // the slots of names a few records on are fetched meanwhile
  for (records = 0; records < p.records.size() && l < total; ++records) {
    const plain_record &rec = p.records[records];
    if (named && records + ahead < p.records.size()) prefetch_name(p.records[records + ahead].hash);
    if (named) {
      add_locus(l);
      locname[std::size_t(l)].assign(text + rec.name, rec.name_length);
      if (double_name(l, rec.hash) >= 0) return false;
    }
    last_end = rec.end;
    ++l;
  }
  return true;
}

// The genotypes of the first `records` records of p, taken as loci from `first` on.
void copy_genotypes(const piece &p, int first, std::size_t records) {
  for (std::size_t r = 0; r < records; ++r) {
    const int8_t *from = p.codes.data() + r * per_record;
    if (!named) {
      for (int q = 0; q < nloc; ++q) geno_slot(q, first + int(r)) = from[q];
      continue;
    }
    for (int i = 0, run; i < nind; i += run) {
      int8_t *to = geno_run(first + int(r), i, run);
      std::memcpy(to, from + i, std::size_t(run));
    }
  }
}

// ---------------------------------------------------------------- the plan

struct plan {
  uint64_t base = 0;        // where the body to read begins in the file
  uint64_t size = 0;        // bytes of a piece
  std::size_t pieces = 0;
  std::size_t ring = 0;     // slots: pieces in memory at once
  int workers = 0;
};

// The plan for the body from `in`'s place on; false when it is not read in pieces (one thread, no
// regular file, a small body).
bool plan_pieces(plan &pl) {
  int workers = std::min(thread_count(), 16);
  if (workers < 2 || !in) return false;
  struct stat st;
  body_fd = fileno(in);
  if (fstat(body_fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const off_t at = ftello(in);
  if (at < 0 || inbuf.owner != in || std::size_t(at) < inbuf.len - inbuf.pos) return false;
  pl.base = uint64_t(at) - (inbuf.len - inbuf.pos);
  body_size = uint64_t(st.st_size);
  if (body_size <= pl.base) return false;
  const uint64_t body = body_size - pl.base;
  // a thread for every 2 MiB at most, as the start of threads and their waking cost time too
  pl.workers = int(std::min<uint64_t>(uint64_t(workers), body >> 21));
  if (pl.workers < 2) return false;
  // The pieces in memory at once, their bytes and codes, take no more than 4 MiB or a 64th of the
  // genotypes the file can hold, in pieces of 32 KiB to 1 MiB.
  pl.ring = std::size_t(pl.workers) + 2;
  const uint64_t most = std::max<uint64_t>(uint64_t(4) << 20, std::min(uint64_t(nloc) * uint64_t(nind), body) / 64);
  pl.size = std::clamp<uint64_t>(most / (2 * pl.ring), uint64_t(1) << 15, uint64_t(1) << 20);
  pl.pieces = std::size_t((body + pl.size - 1) / pl.size);
  return true;
}

// ---------------------------------------------------------------- the workers

// A slot holds a piece from its reading until its genotypes are in the store.
struct slot {
  piece data;
  std::size_t held = SIZE_MAX;  // the piece the slot holds, read
  int8_t *to = nullptr;         // where its genotypes go
  std::size_t records = 0;      // how many of its records were taken
};

// What the workers and the consumer share, under `m`.
struct ring_state {
  const plan &pl;
  const run_codes &codes;
  std::vector<slot> slots;
  std::vector<std::size_t> copies;  // the slots whose genotypes wait to be copied
  std::vector<bool> slot_free;      // the piece ring places before is done with it
  std::size_t next = 0;             // pieces given to a worker
  bool no_more = false;             // nothing is read any more: the workers finish the copies and end
  std::mutex m;
  std::condition_variable work_changed, piece_read;

  ring_state(const plan &p, const run_codes &c) : pl(p), codes(c), slots(p.ring), slot_free(p.ring, true) {}
  bool may_read() const { return !no_more && next < pl.pieces && slot_free[next % pl.ring]; }
  void copy(std::size_t s) { std::memcpy(slots[s].to, slots[s].data.codes.data(), slots[s].records * per_record); }
  void stop_reading() {  // with `m` held
    no_more = true;
    work_changed.notify_all();
    piece_read.notify_one();
  }
};

// Reads piece k into its slot; false when memory ran out.
bool read_numbered_piece(ring_state &r, std::size_t k) {
  piece &p = r.slots[k % r.pl.ring].data;
  try {
    p.start = cut_at(r.pl.base + k * r.pl.size);
    p.limit = k + 1 == r.pl.pieces ? body_size : cut_at(r.pl.base + (k + 1) * r.pl.size);
    if (p.limit < p.start) p.limit = p.start;
    // A piece that begins inside a long record would read to its end: a worker reads no more than
    // twice its piece, and the consumer reads on from there.
    read_piece(p, r.codes, std::size_t(2 * (p.limit - p.start)) + (std::size_t(64) << 10));
    return true;
  } catch (const std::bad_alloc &) {  // the other reader goes on from the last piece taken
    return false;
  }
}

// One worker: copies the genotypes of taken pieces first, then reads the next piece, until
// nothing is left to read and no copy waits.
void work(ring_state &r) {
  std::unique_lock<std::mutex> lock(r.m);
  for (;;) {
    r.work_changed.wait(lock, [&] { return !r.copies.empty() || r.may_read() || r.no_more; });
    if (!r.copies.empty()) {
      std::size_t s = r.copies.back();
      r.copies.pop_back();
      lock.unlock();
      r.copy(s);
      lock.lock();
      r.slot_free[s] = true;
      r.work_changed.notify_one();
      continue;
    }
    if (!r.may_read()) break;  // no_more, and no copies left
    const std::size_t k = r.next++;
    r.slot_free[k % r.pl.ring] = false;  // this worker's until it is read
    lock.unlock();
    const bool read = read_numbered_piece(r, k);
    lock.lock();
    if (!read) {
      r.stop_reading();
      continue;
    }
    r.slots[k % r.pl.ring].held = k;
    r.piece_read.notify_one();
  }
}

// ---------------------------------------------------------------- the consumer

// Where the consumer stands: the next record number, the place just past the last genotype
// taken, and where the next piece's first name must begin.
struct consumer {
  int l = 0;
  int total = 0;
  uint64_t last_end = 0, expected = 0;
  piece again;  // what is read again on this thread
};

// The records of `p` from the right place on, read again on this thread, their genotypes copied at
// once; false where the records stop (or memory ran out).
bool take_again(consumer &c, const run_codes &codes, uint64_t limit) {
  c.again.start = c.last_end;
  c.again.limit = std::max(limit, c.last_end);
  try {
    read_piece(c.again, codes, SIZE_MAX);
  } catch (const std::bad_alloc &) {
    return false;
  }
  const int at_locus = c.l;
  std::size_t records = 0;
  const bool names_taken = take_names(c.again, c.l, records, c.last_end);
  c.expected = c.again.next_name;
  copy_genotypes(c.again, at_locus, records);
  return names_taken && !c.again.stopped;
}

// The records of the piece in slot s as read by its worker; the slot goes back for the copy of its
// genotypes. `read_on`: the worker cut the piece short, and the consumer reads its rest.
bool take_read(ring_state &r, std::size_t s, consumer &c, bool &read_on) {
  slot &sl = r.slots[s];
  const int at_locus = c.l;
  std::size_t records = 0;
  const bool names_taken = take_names(sl.data, c.l, records, c.last_end);
  c.expected = sl.data.next_name;
  int8_t *to = geno_span(at_locus, int(records));
  if (!to) copy_genotypes(sl.data, at_locus, records);
  read_on = names_taken && sl.data.cut_short && c.l < c.total;
  std::lock_guard<std::mutex> lock(r.m);
  sl.held = SIZE_MAX;
  if (to) {
    sl.to = to;
    sl.records = records;
    r.copies.push_back(s);
  } else {
    r.slot_free[s] = true;
  }
  r.work_changed.notify_one();
  return names_taken && !sl.data.stopped;
}

// Piece k, once read, into the tables; false when the records stop in it or no more pieces come.
// A piece cut in the middle of a record is read again here from the right place, as is the rest of
// one that a worker cut short; this thread copies their genotypes itself, and the slot is free at
// once, so that no slot keeps the room of a long record.
bool take_piece(ring_state &r, std::size_t k, consumer &c) {
  const std::size_t s = k % r.pl.ring;
  {
    std::unique_lock<std::mutex> lock(r.m);
    r.piece_read.wait(lock, [&] { return r.no_more || r.slots[s].held == k; });
    if (r.slots[s].held != k) return false;
  }
  const uint64_t piece_limit = r.slots[s].data.limit;
  bool went_on;
  if (k > 0 && r.slots[s].data.first_name != c.expected) {  // misplaced
    went_on = take_again(c, r.codes, piece_limit);
    std::lock_guard<std::mutex> lock(r.m);
    r.slots[s].held = SIZE_MAX;
    r.slot_free[s] = true;
    r.work_changed.notify_one();
  } else {
    bool read_on = false;
    went_on = take_read(r, s, c, read_on);
    if (read_on) went_on = take_again(c, r.codes, piece_limit);
  }
  if (!went_on) {
    std::lock_guard<std::mutex> lock(r.m);
    r.no_more = true;
    r.work_changed.notify_all();
  }
  return went_on;
}

// ---------------------------------------------------------------- the whole

// Ends the reading: the workers are to finish the copies given to them and end.
void stop_reading(ring_state &r) {
  std::lock_guard<std::mutex> lock(r.m);
  r.no_more = true;
  r.work_changed.notify_all();
}

// Starts the workers in `group`, as many as can be had; none, and then nothing is read by them,
// when no thread can be had.
void start_workers(ring_state &r, pipeline::thread_group &group) {
  int started = 0;
  while (started < r.pl.workers && pipeline::try_start(group, [&r] { work(r); })) ++started;
  if (started == 0) stop_reading(r);
}

// Records first, first + 1, ... of the form set above; the number of the first not read.
int read_in_pieces(int first, const run_codes &codes) {
  const int total = named ? nloc : nind;
  plan pl;
  if (first >= total || !plan_pieces(pl)) return first;
  // every record holds a name, a blank and nind genotypes, a byte each at least
  if (named) expect_loci(std::min<uint64_t>(uint64_t(nloc), (body_size - pl.base) / (uint64_t(nind) + 2) + uint64_t(first) + 1));

  ring_state r(pl, codes);
  // this thread reads the first piece while the workers start on the others
  r.next = 1;
  r.slot_free[0] = false;
  // the workers are joined on every way out of this function
  pipeline::thread_group group([&r] { stop_reading(r); });
  start_workers(r, group);
  bool first_read = true;
  try {
    r.slots[0].data.start = pl.base;
    r.slots[0].data.limit = pl.pieces == 1 ? body_size : cut_at(pl.base + pl.size);
    read_piece(r.slots[0].data, codes, SIZE_MAX);
    r.slots[0].held = 0;
  } catch (const std::bad_alloc &) {
    first_read = false;
  }

  consumer c;
  c.l = first;
  c.total = total;
  c.last_end = pl.base;
  for (std::size_t k = 0; first_read && k < pl.pieces && c.l < total; ++k)
    if (!take_piece(r, k, c)) break;
  group.stop_and_join();
  for (std::size_t s : r.copies) r.copy(s);  // left when the workers ended early
  if (named && c.l > 0) buf = locname[std::size_t(c.l - 1)];
  // the stream goes on just past the last genotype taken
  if (fseeko(in, off_t(c.last_end), SEEK_SET) != 0) fatal_line("unknown error in read_in_pieces()");
  forget_in();
  return c.l;
}

}  // namespace

int read_records_in_pieces(int first, const run_codes &codes) {
  named = true;
  titles = 0;
  per_record = std::size_t(nind);
  return read_in_pieces(first, codes);
}

int read_rows_in_pieces(int first, const run_codes &codes) {
  named = false;
  titles = nskip;
  per_record = std::size_t(nloc);
  return read_in_pieces(first, codes);
}

}  // namespace gx
