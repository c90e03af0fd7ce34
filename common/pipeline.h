// Work on several threads with the results taken in input order: the ordered pipeline (read in
// order, work anywhere, consume in order) and a loop over ranges, each joining every thread it
// started on every path and carrying the first failure back to the caller.
#pragma once

#include <cstddef>
#include <functional>
#include <thread>
#include <type_traits>
#include <vector>

namespace pipeline {

// Starts a thread running `body`. Every thread of this file is started here, so a test can make
// the n-th start fail as the C library does when no stack can be had (ulimit -v).
std::thread start_thread(std::function<void()> body);

// Called before every start; a test's hook may throw to simulate a failed start. Returns the
// hook it replaces; null restores the plain start.
using start_hook = void (*)();
start_hook set_start_hook(start_hook hook);

// Threads that are joined whatever happens: the destructor runs `stop` (which must make every
// body return soon) and then joins each thread started.
class thread_group {
 public:
  explicit thread_group(std::function<void()> stop) : stop_(std::move(stop)) {}
  thread_group(const thread_group &) = delete;
  thread_group &operator=(const thread_group &) = delete;
  ~thread_group() { stop_and_join(); }

  // Throws what start_thread throws; the threads started before stay in the group.
  void start(std::function<void()> body);
  void join();           // waits for every thread to end by itself
  void stop_and_join();  // stop, then join

 private:
  std::function<void()> stop_;
  std::vector<std::thread> threads_;
};

// Starts `body` in the group; false, with nothing started, when the thread cannot be had
// (std::system_error or std::bad_alloc from its start).
bool try_start(thread_group &group, std::function<void()> body);

// Runs work(from, to) over [0, n) cut into one contiguous range per thread, the last range on
// the calling thread, and returns when every range is done; on this thread alone when `threads`
// is 1 or n is below `serial_below`. Ranges whose thread cannot be started run on the calling
// thread. When work throws, every range still runs to its end, every thread is joined, and
// the failure of the first failing range (in order) is thrown here.
void for_ranges(std::size_t n, unsigned threads, const std::function<void(std::size_t, std::size_t)> &work,
                std::size_t serial_below = 2);

namespace detail {

// The ordered pipeline over slot numbers; see `ordered` below.
void run_ordered(unsigned threads, std::size_t slots, const std::function<bool(std::size_t)> &read,
                 const std::function<void(std::size_t, unsigned)> &work,
                 const std::function<void(std::size_t)> &consume);

// work(item) or work(item, worker): the second form is told which worker runs it.
template <class Item, class Work>
void call_work(Work &work, Item &item, unsigned worker) {
  if constexpr (std::is_invocable_v<Work &, Item &, unsigned>)
    work(item, worker);
  else
    work(item);
}

}  // namespace detail

// The ordered pipeline. On the calling thread, read(item) fills the next item in input order
// (false: no more), and consume(item) takes the items in that same order; `threads` workers run
// work(item) on the items between (or work(item, w), w the worker from 0 to threads - 1, for
// scratch memory of each worker), at most `in_flight` items being read, worked or waiting to
// be consumed at any time (their memory is the bound of the run). Item slots are reused, so an
// item keeps the room of its earlier use; read must set every part that work reads.
//
// Failures: read, work and consume may throw. The first failure in input order is the one
// thrown here: the items before it are consumed as in a run on one thread (so a failing read
// at item k comes out after items 0..k-1 were consumed, unless one of them failed), nothing
// after it is consumed, and once a failure is known no further item is read. Every thread is
// joined before ordered returns or throws. When fewer workers can be started than asked for,
// the run goes on with those started, or item by item on the calling thread when none.
//
// With `threads` 0 or 1 everything runs on the calling thread, item by item.
template <class Item, class Read, class Work, class Consume>
void ordered(unsigned threads, std::size_t in_flight, Read &&read, Work &&work, Consume &&consume) {
  if (threads <= 1) {
    Item item{};
    while (read(item)) {
      detail::call_work(work, item, 0);
      consume(item);
    }
    return;
  }
  std::vector<Item> slots(in_flight < 2 ? 2 : in_flight);
  detail::run_ordered(
      threads, slots.size(), [&](std::size_t i) { return bool(read(slots[i])); },
      [&](std::size_t i, unsigned w) { detail::call_work(work, slots[i], w); },
      [&](std::size_t i) { consume(slots[i]); });
}

}  // namespace pipeline
