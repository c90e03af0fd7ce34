// The error-LOD method on a locus genotype file, for the benchmarks: the library code of gentrax
// (its reader, the map positions and errorlod_group), run the way the clean command runs it.
//
//   benchlod FILE.loc [--map FILE.map] [--error-prob P] [--kosambi] [--sib] [--spacing CM]
//            [-j THREADS] --lod L1,L2,... --out STEM
//
// Writes STEM.<L> for each cut-off L: the points with an error LOD above L, one a line, "locus
// individual" (individual numbered from 1), as benchscore reads them.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gentrax/methods/errorlod.h"
#include "gentrax/base/error.h"
#include "gentrax/formats/locfile.h"
#include "gentrax/formats/mapfile.h"

int main(int argc, char **argv) {
  std::string input, map, out, cuts = "3";
  gx::errorlod_params p;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "benchlod: %s needs a value\n", a.c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--map") map = value();
    else if (a == "--error-prob") p.error_prob = std::atof(value().c_str());
    else if (a == "--kosambi") p.mapfn = gx::map_function::kosambi;
    else if (a == "--sib") p.ri_sib = true;
    else if (a == "--spacing") p.spacing = std::atof(value().c_str());
    else if (a == "-j") p.threads = unsigned(std::atoi(value().c_str()));
    else if (a == "--lod") cuts = value();
    else if (a == "--out") out = value();
    else input = a;
  }
  if (input.empty() || out.empty()) {
    std::fprintf(stderr, "usage: benchlod FILE.loc [--map M] [--error-prob P] [--kosambi] [--sib] [--spacing CM] [-j N] --lod L1,L2 --out STEM\n");
    return 2;
  }
  try {
    gx::cross c = gx::read_loc(input);
    gx::load_positions(c, input, map);
    std::vector<double> cut;
    for (std::size_t s = 0; s < cuts.size();) {
      std::size_t e = cuts.find(',', s);
      if (e == std::string::npos) e = cuts.size();
      cut.push_back(std::atof(cuts.substr(s, e - s).c_str()));
      s = e + 1;
    }
    std::vector<FILE *> files;
    for (double L : cut) {
      char name[64];
      std::snprintf(name, sizeof name, ".%g", L);
      files.push_back(std::fopen((out + name).c_str(), "w"));
      if (!files.back()) gx::fail(out + name, 0, "cannot write");
    }
    std::vector<double> lod;
    for (const gx::group &g : c.groups) {
      std::string why = gx::errorlod_unsupported(c, g, p);
      if (!why.empty()) {
        if (!g.unmapped) std::fprintf(stderr, "benchlod: %s\n", why.c_str());
        continue;
      }
      lod.assign(g.count * c.nind, 0);
      gx::errorlod_group(c, g, p, lod.data());
      for (std::size_t l = 0; l < g.count; ++l)
        for (std::size_t j = 0; j < c.nind; ++j) {
          double v = lod[l * c.nind + j];
          for (std::size_t k = 0; k < cut.size(); ++k)
            if (v > cut[k]) std::fprintf(files[k], "%s %zu\n", c.loci[g.first + l].name.c_str(), j + 1);
        }
    }
    for (FILE *f : files) std::fclose(f);
  } catch (const std::exception &e) {
    std::fprintf(stderr, "benchlod: %s\n", e.what());
    return 1;
  }
  return 0;
}
