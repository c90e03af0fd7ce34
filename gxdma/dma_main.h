// The run of gxdma and the output locus genotype file.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace gx {

// The whole output file; short of memory, it ends the run and leaves an old file as it was.
void write_output();
int gxdma_main(int argc, char **argv);

}  // namespace gx
