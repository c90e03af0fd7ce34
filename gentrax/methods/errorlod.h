// Genotyping-error LODs from a hidden Markov model of the cross along the map (the
// forward-backward algorithm per individual and linkage group).
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "gentrax/base/model.h"

namespace gx {

enum class map_function { haldane, kosambi };

struct errorlod_params {
  double error_prob = 0.01;  // probability that an observed genotype is wrong
  double lod = 3;            // points with a larger error LOD are removed
  map_function mapfn = map_function::haldane;
  double spacing = 0;  // > 0: an assumed distance in cM between neighbouring loci, for files without positions
  bool ri_sib = false;  // RI lines made by sib mating instead of selfing
  unsigned threads = 1;  // threads over the individuals of the group
};

// Positions of g's loci that give distances: all known, not all equal, and not the order-only map
// of a cutter (0 for the first locus, 1 for every later one).
bool has_distances(const cross &c, const group &g);

// Why the loci of g cannot be modelled ("" when they can): a population type without a model,
// loci without positions, ... The text follows "linkage group 2: " in a message. This form knows
// no --spacing: a group without distances is refused.
std::string errorlod_unsupported(const cross &c, const group &g);
// The same, knowing the parameters: with p.spacing > 0 a group without distances can be modelled.
std::string errorlod_unsupported(const cross &c, const group &g, const errorlod_params &p);

// The error LOD of every observed genotype of group g into lod[(l - g.first) * c.nind + j];
// NaN for missing points. Positions in cM come from c.loci[l].position.
void errorlod_group(const cross &c, const group &g, const errorlod_params &p, double *lod);

// The same one individual at a time, so that no table of the group's points is held: on each of
// p.threads threads, work(j0, j1, pass) is called for a range of individuals, and pass(each) then
// calls each(j, lod) for every individual j of the range in order, lod[l] the LOD of its call at
// locus g.first + l (all NaN for a group that cannot be modelled).
using lod_sink = std::function<void(std::size_t, const double *)>;
void errorlod_individuals(const cross &c, const group &g, const errorlod_params &p,
                          const std::function<void(std::size_t, std::size_t,
                                                   const std::function<void(const lod_sink &)> &)> &work);

}  // namespace gx
