// The body of a data file, read in pieces on several threads: the loci of the ordinary layout, or
// the rows of individuals of a transposed file.
//
// Most records are plain: a name (or the title columns of an individual), then genotypes of one
// character each, with white space and comments between them. The file is cut into pieces at the
// starts of lines that begin with neither a blank nor a comment; each piece is read on a thread of
// its own from its first line on, as if a record began there, and the pieces are taken into the
// tables in file order. A piece whose first name is not where the name after the records before it
// begins (a record cut in its middle) is read again from the right place, on this thread.
//
// The pieces stop at the first record that is not plain (an annotation, a genotype that is no code,
// a name of 21 characters or with a NUL in it, a title or a comment among the titles of 100, the
// end of the file) and at a name seen before; the reader of one record at a time goes on from
// there, so every message, and the point where the run ends, is the one it gives. The file is read
// with pread, never mapped, so a file cut short while it is read is an early end of the file, as
// for the stream.
#include "gxdma/dma_pard.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "gxdma/dma_adrd.h"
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

// Reads the records of piece p, at most `most` bytes of the file; `table` gives the codes of the
// genotypes.
void read_piece(piece &p, const int8_t *table, std::size_t most) {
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
      q = std::size_t(take_genotype_run(table, b.data() + q, b.data() + b.size(), out, got, people) - b.data());
      if (got == people || q == b.size()) continue;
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
  for (records = 0; records < p.records.size() && l < total; ++records) {
    const plain_record &rec = p.records[records];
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

// Records first, first + 1, ... of the form set above; the number of the first not read.
int read_in_pieces(int first, const int8_t *table) {
  const int total = named ? nloc : nind;
  int workers = std::min(thread_count(), 16);
  if (workers < 2 || first >= total || !in) return first;
  struct stat st;
  body_fd = fileno(in);
  if (fstat(body_fd, &st) != 0 || !S_ISREG(st.st_mode)) return first;
  const off_t at = ftello(in);
  if (at < 0 || inbuf.owner != in || std::size_t(at) < inbuf.len - inbuf.pos) return first;
  const uint64_t base = uint64_t(at) - (inbuf.len - inbuf.pos);
  body_size = uint64_t(st.st_size);
  if (body_size <= base) return first;
  const uint64_t body = body_size - base;
  // a thread for every 2 MiB at most, as the start of threads and their waking cost time too
  workers = int(std::min<uint64_t>(uint64_t(workers), body >> 21));
  if (workers < 2) return first;
  // The pieces in memory at once, their bytes and codes, take no more than 4 MiB or a 64th of the
  // genotypes the file can hold, in pieces of 32 KiB to 1 MiB.
  const std::size_t ring = std::size_t(workers) + 2;
  const uint64_t most = std::max<uint64_t>(uint64_t(4) << 20, std::min(uint64_t(nloc) * uint64_t(nind), body) / 64);
  const uint64_t size = std::clamp<uint64_t>(most / (2 * ring), uint64_t(1) << 15, uint64_t(1) << 20);
  const std::size_t pieces = std::size_t((body + size - 1) / size);

  // every record holds a name, a blank and nind genotypes, a byte each at least
  if (named) expect_loci(std::min<uint64_t>(uint64_t(nloc), body / (uint64_t(nind) + 2) + uint64_t(first) + 1));

  // A slot holds a piece from its reading until its genotypes are in the store. This thread takes
  // the names in file order and gives the copying of the genotypes back to the workers, which copy
  // before they read further pieces.
  struct slot {
    piece data;
    std::size_t held = SIZE_MAX;  // the piece the slot holds, read
    int8_t *to = nullptr;         // where its genotypes go
    std::size_t records = 0;      // how many of its records were taken
  };
  std::vector<slot> slots(ring);
  std::vector<std::size_t> copies;  // the slots whose genotypes wait to be copied
  std::mutex m;
  std::condition_variable work_changed, piece_read;
  std::size_t next = 0;                     // pieces given to a worker
  std::vector<bool> slot_free(ring, true);  // the piece ring places before is done with it
  // nothing is read any more: the workers finish the copies and end
  bool no_more = false;
  auto may_read = [&] { return !no_more && next < pieces && slot_free[next % ring]; };
  auto work = [&] {
    std::unique_lock<std::mutex> lock(m);
    for (;;) {
      work_changed.wait(lock, [&] { return !copies.empty() || may_read() || no_more; });
      if (!copies.empty()) {
        std::size_t s = copies.back();
        copies.pop_back();
        lock.unlock();
        std::memcpy(slots[s].to, slots[s].data.codes.data(), slots[s].records * per_record);
        lock.lock();
        slot_free[s] = true;
        work_changed.notify_one();
        continue;
      }
      if (!may_read()) break;  // no_more, and no copies left
      const std::size_t k = next++;
      slot_free[k % ring] = false;
      lock.unlock();
      bool read = true;
      slot &s = slots[k % ring];  // this worker's until it is read
      piece &p = s.data;
      try {
        p.start = cut_at(base + k * size);
        p.limit = k + 1 == pieces ? body_size : cut_at(base + (k + 1) * size);
        if (p.limit < p.start) p.limit = p.start;
        // A piece that begins inside a long record would read to its end: a worker reads no more
        // than twice its piece, and this thread reads on from there.
        read_piece(p, table, std::size_t(2 * (p.limit - p.start)) + (std::size_t(64) << 10));
      } catch (const std::bad_alloc &) {  // the other reader goes on from the last piece taken
        read = false;
      }
      lock.lock();
      if (!read) {
        no_more = true;
        work_changed.notify_all();
        piece_read.notify_one();
        continue;
      }
      s.held = k;
      piece_read.notify_one();
    }
  };
  // this thread reads the first piece while the workers start on the others
  next = 1;
  slot_free[0] = false;
  std::vector<std::thread> threads;
  try {
    for (int w = 0; w < workers; ++w) threads.emplace_back(work);
  } catch (const std::system_error &) {  // no more threads to be had: those there are do the work
    std::lock_guard<std::mutex> lock(m);
    if (threads.empty()) no_more = true;
  }
  bool first_read = true;
  try {
    slots[0].data.start = base;
    slots[0].data.limit = pieces == 1 ? body_size : cut_at(base + size);
    read_piece(slots[0].data, table, SIZE_MAX);
    slots[0].held = 0;
  } catch (const std::bad_alloc &) {
    first_read = false;
  }

  int l = first;
  uint64_t last_end = base, expected = 0;
  piece again;
  for (std::size_t k = 0; first_read && k < pieces && l < total; ++k) {
    slot &s = slots[k % ring];
    {
      std::unique_lock<std::mutex> lock(m);
      piece_read.wait(lock, [&] { return no_more || s.held == k; });
      if (s.held != k) break;
    }
    // A piece cut in the middle of a record is read again here from the right place, as is the rest
    // of one that a worker cut short; this thread copies their genotypes itself, and the slot is
    // free at once, so that no slot keeps the room of a long record.
    const bool misplaced = k > 0 && s.data.first_name != expected;
    const uint64_t piece_limit = s.data.limit;
    piece *use = &s.data;
    bool went_on = true;
    for (bool here = misplaced;; here = true) {
      if (here) {
        again.start = last_end;
        again.limit = std::max(piece_limit, last_end);
        use = &again;
        try {
          read_piece(again, table, SIZE_MAX);
        } catch (const std::bad_alloc &) {
          went_on = false;
          break;
        }
      }
      const int at_locus = l;
      std::size_t records = 0;
      const bool names_taken = take_names(*use, l, records, last_end);
      went_on = names_taken && !use->stopped;
      expected = use->next_name;
      if (use == &again) {
        copy_genotypes(again, at_locus, records);
        break;
      }
      int8_t *to = geno_span(at_locus, int(records));
      if (!to) copy_genotypes(s.data, at_locus, records);
      const bool read_on = names_taken && s.data.cut_short && l < total;
      std::lock_guard<std::mutex> lock(m);
      s.held = SIZE_MAX;
      if (to) {
        s.to = to;
        s.records = records;
        copies.push_back(k % ring);
      } else {
        slot_free[k % ring] = true;
      }
      work_changed.notify_one();
      if (!read_on) break;
    }
    if (misplaced) {
      std::lock_guard<std::mutex> lock(m);
      s.held = SIZE_MAX;
      slot_free[k % ring] = true;
      work_changed.notify_one();
    }
    if (!went_on) {
      std::lock_guard<std::mutex> lock(m);
      no_more = true;
      work_changed.notify_all();
    }
    if (!went_on) break;
  }
  {
    std::lock_guard<std::mutex> lock(m);
    no_more = true;
    work_changed.notify_all();
  }
  for (std::thread &t : threads) t.join();
  for (std::size_t c : copies)  // left when the workers ended early
    std::memcpy(slots[c].to, slots[c].data.codes.data(), slots[c].records * per_record);
  if (named && l > 0) buf = locname[std::size_t(l - 1)];
  // the stream goes on just past the last genotype taken
  if (fseeko(in, off_t(last_end), SEEK_SET) != 0) fatal_line("unknown error in read_in_pieces()");
  forget_in();
  return l;
}

}  // namespace

int read_records_in_pieces(int first, const int8_t *table) {
  named = true;
  titles = 0;
  per_record = std::size_t(nind);
  return read_in_pieces(first, table);
}

int read_rows_in_pieces(int first, const int8_t *table) {
  named = false;
  titles = nskip;
  per_record = std::size_t(nloc);
  return read_in_pieces(first, table);
}

}  // namespace gx
