// The number of threads a run of any of the four programs uses: GENTRAX_THREADS, then the CPUs
// this process may run on, then the hardware.
#pragma once

namespace threads {

// Above this many, threads cost more than they give on any machine we know of.
inline constexpr int no_cap = 1024;

// GENTRAX_THREADS when it is a whole number from 1 (at most `cap`); 0 when it is unset, empty or
// anything else, so that a typing slip falls back to the cores rather than to one thread.
int from_environment(int cap = no_cap);

// The CPUs of this process's affinity mask (as `taskset` or a container's quota sets it), else
// what the library says the hardware has, else 1.
int available();

// The thread count of a run: from_environment, else available, and never more than `cap`.
int count(int cap = no_cap);

}  // namespace threads
