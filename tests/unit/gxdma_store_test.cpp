// The genotype store: a store filled one individual at a time, as the transposed reader fills
// it, turned into one that holds each locus's genotypes side by side.
#include <gtest/gtest.h>

#include <cstdint>

#include "gxdma/dma_glob.h"
#include "gxdma/dma_misc.h"

namespace {

int8_t genotype_of(int l, int i) { return int8_t((l * 7 + i * 13 + l * i) % 100); }

TEST(gxdma_store, a_store_by_individual_is_turned_locus_by_locus) {
  // sizes below, at and past the squares of 16 and the tiles of 64, with ragged edges
  const struct {
    int loci, individuals;
  } sizes[] = {{1, 1}, {3, 5}, {16, 16}, {17, 33}, {64, 64}, {100, 70}, {129, 257}, {1000, 3}};
  for (const auto &s : sizes) {
    SCOPED_TRACE(std::to_string(s.loci) + " loci x " + std::to_string(s.individuals));
    gx::reset();
    gx::nloc = s.loci;
    gx::nind = s.individuals;
    gx::transpose = 1;
    gx::allocate_memory();
    ASSERT_TRUE(gx::geno_by_individual);
    for (int i = 0; i < s.individuals; ++i)
      for (int l = 0; l < s.loci; ++l) gx::geno_slot(l, i) = genotype_of(l, i);
    gx::geno_locus_major();
    EXPECT_FALSE(gx::geno_by_individual);
    int wrong = 0;
    for (int l = 0; l < s.loci; ++l)
      for (int i = 0, run; i < s.individuals; i += run) {
        const int8_t *g = gx::geno_run(l, i, run);
        for (int e = 0; e < run; ++e) wrong += g[e] != genotype_of(l, i + e);
      }
    EXPECT_EQ(wrong, 0);
  }
  gx::reset();
}

}  // namespace
