// The X chromosome of gentrax stats, counted by sex: the hemizygous males in classes of their own.
#include "gentrax/formats/xchrom.h"
#include "gentrax/methods/stats.h"

namespace gx {

std::vector<std::size_t> x_loci(const cross &c) {
  std::vector<std::size_t> loci;
  for (std::size_t l = 0; l < c.nloc(); ++l)
    if (is_x_group(c, c.loci[l].group)) loci.push_back(l);
  return loci;
}

x_locus_stats count_x_locus(const cross &c, std::size_t l) {
  x_locus_stats s;
  const std::uint8_t *r = c.row(l);
  for (std::size_t j = 0; j < c.nind; ++j) {
    const bool male = c.sexes[j] & sex_male;
    ++(male ? s.males : s.females);
    int k = x_class(c.type, c.sexes[j], r[j]);
    if (k < 0)
      ++(male ? s.male_missing : s.female_missing);
    else
      ++s.count[std::size_t(k)];
  }
  double chisq;
  int df;
  // the females' two classes are AA and AB, or BB and AB: the homozygotes together against AB
  goodness_of_fit({s.count[0] + s.count[3], s.count[1] + s.count[2]}, {1, 1}, chisq, df, s.p_female);
  goodness_of_fit({s.count[4], s.count[5]}, {1, 1}, chisq, df, s.p_male);
  return s;
}

}  // namespace gx
