// The ordered pipeline and the loop over ranges: order, the bound on items in flight, which
// failure comes out, and that every thread is joined when a stage throws or a start fails.
#include "common/pipeline.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// The threads of this process, once those already joined have left: a joined thread's task
// can still be listed for a moment after pthread_join returns, so the count is read until it
// falls to `at_most` or a second has passed.
int live_threads(int at_most = 1) {
  // The calling thread is itself listed, so 1 is the lowest count and the default to wait for. If
  // the time runs out, the last count is returned although it is above the limit, and the caller's
  // comparison then fails.
  int n = 0;
  for (int tries = 0; tries < 1000; ++tries) {
    n = 0;
    if (DIR *d = opendir("/proc/self/task")) {
      while (dirent *e = readdir(d))
        if (e->d_name[0] != '.') ++n;
      closedir(d);
    }
    if (n <= at_most) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return n;
}

void pause_for(int microseconds) { std::this_thread::sleep_for(std::chrono::microseconds(microseconds)); }

struct item {
  int index = -1;
  long value = 0;
};

// A run of `count` items with hooks for failures; records what was read and consumed.
struct run_record {
  // Indexes start at 0, so -1 never matches and leaves that failure switched off.
  int count = 100;
  int fail_work_at = -1, fail_work_too = -1, fail_read_at = -1, fail_consume_at = -1;
  std::vector<int> consumed;
  std::atomic<int> read{0}, in_flight{0}, most_in_flight{0};

  // Nothing is reset here, so a record serves one run: after a complete one, read stands at count
  // and a second call would end at once.
  void go(unsigned threads, std::size_t slots) {
    pipeline::ordered<item>(
        threads, slots,
        [&](item &it) {
          int k = read.load();
          if (k == count) return false;
          if (k == fail_read_at) throw std::runtime_error("read " + std::to_string(k));
          // Reading and storing the counter are separate steps, so the count holds only while
          // calls of this stage do not overlap. The store comes after the failure check: a read
          // failing at 40 leaves read at 40.
          read = k + 1;
          it.index = k;
          it.value = 0;
          // An item counts as in flight from here until the consume stage has finished with it, so
          // the peak covers waiting items as well as those being worked on.
          int now = ++in_flight;
          if (now > most_in_flight) most_in_flight = now;
          return true;
        },
        [&](item &it) {
          // later items finish first, so order is not an accident of timing
          pause_for((count - it.index) % 7 * 50);
          // With 3 ms here, item 33 (a pause of 200 microseconds) can fail well before item 30
          // does, and "work 30" must still be the one reported.
          if (it.index == fail_work_at) {
            pause_for(3000);  // the first failure in input order is also the last to happen
            throw std::runtime_error("work " + std::to_string(it.index));
          }
          if (it.index == fail_work_too) throw std::runtime_error("work " + std::to_string(it.index));
          it.value = long(it.index) * it.index;
        },
        [&](item &it) {
          // The throw comes before the push, so a failure at 25 leaves exactly items 0 to 24 in
          // consumed.
          if (it.index == fail_consume_at) throw std::runtime_error("consume " + std::to_string(it.index));
          // The read stage set the value to 0, so a square here shows that the work ran on this
          // item before it was consumed.
          EXPECT_EQ(it.value, long(it.index) * it.index);
          consumed.push_back(it.index);
          --in_flight;
        });
  }
};

// The expected order 0 .. n - 1; for 0 it is empty, which matches a run that failed before
// consuming anything.
std::vector<int> first(int n) {
  std::vector<int> v;
  for (int i = 0; i < n; ++i) v.push_back(i);
  return v;
}

// Gives the message of the failure that left the run, or an empty string if none did. The record
// is taken by reference so that the caller can look at what was consumed before the failure.
std::string failure_of(run_record &r, unsigned threads, std::size_t slots) {
  try {
    r.go(threads, slots);
  } catch (const std::exception &e) {
    return e.what();
  }
  return "";
}

TEST(Ordered, ConsumesEveryItemInInputOrderWithinTheBound) {
  for (unsigned threads : {1u, 2u, 3u, 8u})
    for (std::size_t slots : {2u, 3u, 16u}) {
      // A new record for each combination, among them fewer slots than threads (8 and 2). The
      // bound is checked only with more than one thread.
      run_record r;
      r.go(threads, slots);
      EXPECT_EQ(r.consumed, first(100)) << threads << " threads, " << slots << " slots";
      if (threads > 1) {
        EXPECT_LE(r.most_in_flight.load(), int(slots)) << threads << " threads, " << slots << " slots";
      }
    }
}

// Slow work: the caller reads ahead until the bound, and no further.
TEST(Ordered, ReadsAheadUpToTheBoundWhileWorkIsSlow) {
  // The peak must be exactly 5, not merely at most 5: reading is quick and work takes 2 ms, so the
  // four workers are busy while a fifth item is read and waits.
  std::atomic<int> in_flight{0}, most{0};
  int n = 0;
  pipeline::ordered<item>(
      4, 5,
      [&](item &it) {
        if (n == 40) return false;
        it.index = n++;
        most = std::max(most.load(), ++in_flight);
        return true;
      },
      [](item &) { pause_for(2000); }, [&](item &) { --in_flight; });
  EXPECT_EQ(most.load(), 5);
}

// The number consumed equals the index of the reported failure, since what precedes it in input
// order is still delivered. With work failing at 30 and consume at 12, item 12 is reached first,
// so "consume 12" comes out and 12 items remain.
TEST(Ordered, TheFirstFailureInInputOrderComesOut) {
  struct row {
    const char *name;
    int work_at, work_too, read_at, consume_at;
    const char *message;
    int consumed;  // the items 0 .. consumed - 1
  } rows[] = {
      {"work", 30, -1, -1, -1, "work 30", 30},
      {"work, a later failure first in time", 30, 33, -1, -1, "work 30", 30},
      {"read", -1, -1, 40, -1, "read 40", 40},
      {"read after a failed work", 30, -1, 34, -1, "work 30", 30},
      {"consume", -1, -1, -1, 25, "consume 25", 25},
      {"consume before a failed work", 30, -1, -1, 12, "consume 12", 12},
      {"read of the first item", -1, -1, 0, -1, "read 0", 0},
  };
  for (const row &c : rows)
    for (unsigned threads : {1u, 4u}) {
      run_record r;
      r.fail_work_at = c.work_at;
      r.fail_work_too = c.work_too;
      r.fail_read_at = c.read_at;
      r.fail_consume_at = c.consume_at;
      // The count before the run is the baseline, so threads that exist for other reasons do not
      // count as left behind.
      int before = live_threads();
      EXPECT_EQ(failure_of(r, threads, 6), c.message) << c.name << ", " << threads << " threads";
      EXPECT_EQ(r.consumed, first(c.consumed)) << c.name << ", " << threads << " threads";
      EXPECT_EQ(live_threads(before), before) << c.name << ": every worker joined";
      // nothing is read far past a known failure
      if (threads > 1) {
        // The allowance is the items consumed, the failing one and the 6 slots: with work failing
        // at 30, at most 37 reads.
        EXPECT_LE(r.read.load(), c.consumed + 1 + 6) << c.name;
      }
    }
}

// Work told its worker may keep scratch memory by worker: no two items use one at once.
TEST(Ordered, EachWorkerIndexRunsOneItemAtATime) {
  for (unsigned threads : {1u, 3u}) {
    // One counter for each worker index. The increment gives the old value, so anything but 0
    // means that another item is running under the same index.
    std::vector<std::atomic<int>> busy(threads);
    int n = 0;
    std::atomic<int> clashes{0}, out_of_range{0};
    std::vector<int> order;
    pipeline::ordered<item>(
        threads, 8, [&](item &it) { return (it.index = n++) < 200; },
        [&](item &it, unsigned w) {
          // Returning before the subscript keeps a bad index from writing outside the vector; the
          // count is checked once the run is over.
          if (w >= threads) {
            ++out_of_range;
            return;
          }
          if (busy[w]++ != 0) ++clashes;
          // Pauses of 0, 100 and 200 microseconds make the items overlap, which gives a shared
          // index a chance to show.
          pause_for(it.index % 3 * 100);
          --busy[w];
        },
        [&](item &it) { order.push_back(it.index); });
    EXPECT_EQ(out_of_range.load(), 0);
    EXPECT_EQ(clashes.load(), 0);
    EXPECT_EQ(order, first(200));
  }
}

// An int does not derive from std::exception, so a pipeline that caught only that class would not
// hand this one on to the caller.
TEST(Ordered, ExceptionsOfAnyTypeAreCarried) {
  int n = 0;
  auto run = [&] {
    pipeline::ordered<item>(
        3, 4, [&](item &it) { return (it.index = n++) < 10; },
        [](item &it) {
          if (it.index == 6) throw 42;
        },
        [](item &) {});
  };
  EXPECT_THROW(run(), int);
}

int starts_allowed = 0;
// Stands in for a thread start that fails, with the error std::thread itself gives when resources
// run out. With 2 allowed, the first two calls find 2 and 1 and return; the third finds 0 and
// throws.
void fail_when_none_left() {
  if (starts_allowed-- <= 0) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
}

// Limits thread starts for the life of the object. The count is set before the hook is installed,
// and the destructor puts the former hook back even when a run throws, so later tests start
// threads normally.
struct failing_starts {
  explicit failing_starts(int allowed) {
    starts_allowed = allowed;
    old = pipeline::set_start_hook(fail_when_none_left);
  }
  ~failing_starts() { pipeline::set_start_hook(old); }
  pipeline::start_hook old;
};

// Under a memory limit a thread may not start: the run goes on with the threads it has (none:
// the calling thread alone), gives every item in order, and leaves no thread behind.
TEST(Ordered, ThreadsThatCannotStartLeaveTheWorkToTheOthers) {
  for (int allowed : {0, 1, 2}) {
    int before = live_threads();
    // Work can run on several threads at once, and inserting into a std::set needs a lock.
    std::mutex m;
    std::set<std::thread::id> workers;
    {
      failing_starts limit(allowed);
      int n = 0;
      std::vector<int> order;
      pipeline::ordered<item>(
          4, 6, [&](item &it) { return (it.index = n++) < 100; },
          [&](item &) {
            std::lock_guard<std::mutex> lock(m);
            workers.insert(std::this_thread::get_id());
          },
          [&](item &it) { order.push_back(it.index); });
      EXPECT_EQ(order, first(100)) << allowed;
    }
    EXPECT_EQ(live_threads(before), before) << allowed;
    // A maximum, since one worker may happen to take every item. With no start allowed the calling
    // thread does the work itself, which still makes one id.
    EXPECT_LE(int(workers.size()), std::max(allowed, 1)) << allowed;
    if (allowed == 0) {
      EXPECT_EQ(workers, std::set<std::thread::id>{std::this_thread::get_id()});
    } else {
      EXPECT_EQ(workers.count(std::this_thread::get_id()), 0u) << "the calling thread only reads and consumes";
    }
  }
}

TEST(Ordered, FailuresComeOutAsWellWhenThreadsCannotStart) {
  run_record r;
  r.fail_work_at = 30;
  // One worker starts and the next start fails, so the failure of item 30 has to come out of a run
  // that is already short of threads.
  failing_starts limit(1);
  EXPECT_EQ(failure_of(r, 4, 6), "work 30");
  EXPECT_EQ(r.consumed, first(30));
}

// A second visit of an index would show as a hit count of 2. The number of ranges is bounded by
// both arguments: 5 indexes on 64 threads give at most 5 ranges, while 0 indexes may still give
// one empty range.
TEST(ForRanges, CoversEveryIndexOnceWithOneRangeAThread) {
  for (unsigned threads : {1u, 2u, 3u, 7u, 64u})
    for (std::size_t n : {0u, 1u, 5u, 100u, 1001u}) {
      std::vector<std::atomic<int>> hits(n);
      std::mutex m;
      std::vector<std::pair<std::size_t, std::size_t>> ranges;
      pipeline::for_ranges(n, threads, [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) ++hits[i];
        // The lock is taken after the counting loop, so the ranges can still be worked through at
        // the same time.
        std::lock_guard<std::mutex> lock(m);
        ranges.emplace_back(from, to);
      });
      for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(hits[i].load(), 1) << i << " of " << n << ", " << threads;
      EXPECT_LE(ranges.size(), std::max<std::size_t>(1, std::min<std::size_t>(threads, n)));
    }
}

// 50 indexes are fewer than the serial size of 64, so one call must get the whole range. That is
// why ran is written without a lock.
TEST(ForRanges, BelowTheSerialSizeRunsOnTheCallingThread) {
  std::thread::id caller = std::this_thread::get_id(), ran;
  pipeline::for_ranges(
      50, 8, [&](std::size_t from, std::size_t to) {
        EXPECT_EQ(from, 0u);
        EXPECT_EQ(to, 50u);
        ran = std::this_thread::get_id();
      },
      64);
  EXPECT_EQ(ran, caller);
}

TEST(ForRanges, TheFailureOfTheFirstFailingRangeComesOutAfterAllAreJoined) {
  int before = live_threads();
  std::atomic<int> finished{0};
  try {
    // The ranges start at 0, 100, 200 and 300. The one at 300 fails at once and the one at 100
    // after 3 ms, so reporting by time would give the wrong message; the other two must finish,
    // hence the 2 below.
    pipeline::for_ranges(400, 4, [&](std::size_t from, std::size_t) {
      if (from == 100) {
        pause_for(3000);
        throw std::runtime_error("range 100");
      }
      if (from == 300) throw std::runtime_error("range 300");
      ++finished;
    });
    ADD_FAILURE() << "no failure";
  } catch (const std::runtime_error &e) {
    EXPECT_STREQ(e.what(), "range 100");
  }
  EXPECT_EQ(finished.load(), 2);
  EXPECT_EQ(live_threads(before), before);
}

TEST(ForRanges, RangesWhoseThreadCannotStartRunOnTheCallingThread) {
  for (int allowed : {0, 1, 2}) {
    int before = live_threads();
    std::vector<std::atomic<int>> hits(400);
    std::mutex m;
    std::set<std::thread::id> ran_on;
    {
      failing_starts limit(allowed);
      pipeline::for_ranges(400, 4, [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) ++hits[i];
        std::lock_guard<std::mutex> lock(m);
        ran_on.insert(std::this_thread::get_id());
      });
    }
    for (std::size_t i = 0; i < hits.size(); ++i) EXPECT_EQ(hits[i].load(), 1) << i << ", " << allowed;
    // A thread that did start runs a range of its own and the calling thread takes the rest, so
    // with two starts allowed the four ranges run on three threads.
    EXPECT_EQ(int(ran_on.size()), allowed + 1);
    EXPECT_EQ(ran_on.count(std::this_thread::get_id()), 1u);
    EXPECT_EQ(live_threads(before), before);
  }
}

}  // namespace
