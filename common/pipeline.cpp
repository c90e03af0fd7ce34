// The ordered pipeline and the loop over ranges: who reads, who works, who consumes, and how
// every thread is joined whatever fails.
//
// In the pipeline the calling thread reads and consumes and the workers only work. Items are
// numbered in input order; item k lives in slot k % slots, so at most `slots` are in flight.
// The caller consumes the oldest item as soon as it is done, else reads another while a slot
// is free, else waits. A failed work is kept in its slot and thrown when the caller comes to
// that item, so the first failure in input order is the one seen, whatever order the workers
// finish in; items after a known failure are not read, and those already read are not worked.
// A failing read ends the input there: the items before it are consumed first. On every way
// out (a return, a throw from any stage) the thread group stops the workers and joins them
// before the caller's stack is left.
//
// A thread that cannot start (no room for its stack under a memory limit, or the limit of
// threads) is not an error: both run on the threads they could start, down to the calling
// thread alone, and give the same results, as the results never depend on the thread count.
#include "common/pipeline.h"

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <limits>
#include <mutex>
#include <new>
#include <system_error>

namespace pipeline {

namespace {

start_hook before_start = nullptr;

}  // namespace

std::thread start_thread(std::function<void()> body) {
  if (before_start) before_start();
  return std::thread(std::move(body));
}

start_hook set_start_hook(start_hook hook) {
  start_hook old = before_start;
  before_start = hook;
  return old;
}

void thread_group::start(std::function<void()> body) {
  // room first, so that a thread once started is always kept (and joined)
  if (threads_.size() == threads_.capacity()) threads_.reserve(2 * threads_.size() + 4);
  threads_.push_back(start_thread(std::move(body)));
}

void thread_group::join() {
  for (std::thread &t : threads_)
    if (t.joinable()) t.join();
  threads_.clear();
}

void thread_group::stop_and_join() {
  if (stop_ && !threads_.empty()) stop_();
  join();
}

bool try_start(thread_group &group, std::function<void()> body) {
  try {
    group.start(std::move(body));
    return true;
  } catch (const std::system_error &) {
  } catch (const std::bad_alloc &) {
  }
  return false;
}

void for_ranges(std::size_t n, unsigned threads, const std::function<void(std::size_t, std::size_t)> &work,
                std::size_t serial_below) {
  const std::size_t parts = std::min<std::size_t>(threads ? threads : 1, n);
  if (parts <= 1 || n < serial_below) {
    work(0, n);
    return;
  }
  const std::size_t per = (n + parts - 1) / parts, ranges = (n + per - 1) / per;
  std::vector<std::exception_ptr> failed(ranges);
  auto run_range = [&](std::size_t i) {
    try {
      work(i * per, std::min(n, (i + 1) * per));
    } catch (...) {
      failed[i] = std::current_exception();
    }
  };
  {
    thread_group group(nullptr);  // a range, once begun, runs to its end
    std::size_t started = 0;
    while (started + 1 < ranges && try_start(group, [&run_range, started] { run_range(started); })) ++started;
    // the ranges no thread took, on this one
    for (std::size_t i = started; i < ranges; ++i) run_range(i);
  }
  for (const std::exception_ptr &e : failed)
    if (e) std::rethrow_exception(e);
}

namespace detail {

namespace {

constexpr std::uint64_t none = std::numeric_limits<std::uint64_t>::max();

class ordered_run {
 public:
  ordered_run(std::size_t slots, const std::function<bool(std::size_t)> &read,
              const std::function<void(std::size_t, unsigned)> &work, const std::function<void(std::size_t)> &consume)
      : slots_(slots), read_(read), work_(work), consume_(consume), done_(slots, 0), failure_(slots) {}

  void run(unsigned threads) {
    thread_group workers([this] { stop(); });
    unsigned started = 0;
    while (started < threads && try_start(workers, [this, started] { work_items(started); })) ++started;
    if (started == 0) {
      // no thread at all: the items one by one on this thread, as with one thread asked for
      while (read_(0)) {
        work_(0, 0);
        consume_(0);
      }
      return;
    }
    std::exception_ptr read_failed = feed_and_consume();
    workers.stop_and_join();
    if (read_failed) std::rethrow_exception(read_failed);
  }

 private:
  const std::size_t slots_;
  const std::function<bool(std::size_t)> &read_;
  const std::function<void(std::size_t, unsigned)> &work_;
  const std::function<void(std::size_t)> &consume_;

  std::mutex m_;
  std::condition_variable work_wanted_, item_done_;  // the workers and the caller wait on these
  std::uint64_t read_count_ = 0;                     // items 0 .. read_count_ - 1 were read
  std::uint64_t taken_ = 0;                          // items handed to workers
  std::uint64_t consumed_ = 0;
  std::uint64_t first_failed_ = none;                // the first item whose work failed
  bool input_ended_ = false, stopped_ = false;
  std::vector<char> done_;                     // by slot: worked (or skipped), waiting to be consumed
  std::vector<std::exception_ptr> failure_;  // by slot: what its work threw

  void stop() {
    {
      std::lock_guard<std::mutex> lock(m_);
      stopped_ = true;
    }
    work_wanted_.notify_all();
  }

  // --- the workers ---

  void work_items(unsigned worker) {
    for (;;) {
      std::uint64_t k;
      bool skip;
      {
        std::unique_lock<std::mutex> lock(m_);
        work_wanted_.wait(lock, [&] { return stopped_ || taken_ < read_count_ || input_ended_; });
        if (stopped_ || taken_ == read_count_) return;
        k = taken_++;
        skip = k > first_failed_;  // it will never be consumed
      }
      std::exception_ptr failed;
      if (!skip) {
        try {
          work_(std::size_t(k % slots_), worker);
        } catch (...) {
          failed = std::current_exception();
        }
      }
      {
        std::lock_guard<std::mutex> lock(m_);
        failure_[k % slots_] = failed;
        done_[k % slots_] = 1;
        if (failed && k < first_failed_) first_failed_ = k;
      }
      item_done_.notify_one();
    }
  }

  // --- the calling thread ---

  // Reads and consumes until the input ends and every item read is consumed; a failure of work
  // or consume is thrown, a failure of read returned once the items before it are consumed.
  std::exception_ptr feed_and_consume() {
    std::exception_ptr read_failed;
    std::unique_lock<std::mutex> lock(m_);
    for (;;) {
      const std::size_t head = std::size_t(consumed_ % slots_);
      if (consumed_ < read_count_ && done_[head]) {
        if (failure_[head]) std::rethrow_exception(failure_[head]);
        lock.unlock();
        consume_(head);
        lock.lock();
        done_[head] = 0;
        ++consumed_;
      } else if (!input_ended_ && first_failed_ == none && read_count_ - consumed_ < slots_) {
        const std::size_t slot = std::size_t(read_count_ % slots_);
        lock.unlock();
        bool got = false;
        try {
          got = read_(slot);
        } catch (...) {
          read_failed = std::current_exception();
        }
        lock.lock();
        if (got)
          ++read_count_;
        else
          input_ended_ = true;
        lock.unlock();
        if (got)
          work_wanted_.notify_one();
        else
          work_wanted_.notify_all();
        lock.lock();
      } else if (consumed_ == read_count_) {
        return read_failed;
      } else {
        item_done_.wait(lock);
      }
    }
  }
};

}  // namespace

void run_ordered(unsigned threads, std::size_t slots, const std::function<bool(std::size_t)> &read,
                 const std::function<void(std::size_t, unsigned)> &work,
                 const std::function<void(std::size_t)> &consume) {
  ordered_run(slots, read, work, consume).run(threads);
}

}  // namespace detail

}  // namespace pipeline
