// The run of gxdma and the output locus genotype file.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace gx {

// Checked writes to the output file: a failed write ends the run with the write error.
void out_put(const char *s, std::size_t n);
inline void out_put(const std::string &s) { out_put(s.data(), s.size()); }
void out_printf(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

void write_output();  // the whole output file
int gxdma_main(int argc, char **argv);

}  // namespace gx
