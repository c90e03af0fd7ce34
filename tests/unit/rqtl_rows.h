// Reads the genotype rows that the R scripts of the tests write for a cross, after the words of
// its first line (chromosome, marker, position and one genotype a column, a locus a line).
#pragma once

#include <istream>
#include <map>
#include <sstream>
#include <string>

#include "gentrax/base/model.h"

inline void read_rqtl_rows(std::istream &in, gx::cross &c) {
  std::string line;
  std::getline(in, line);  // the rest of the first line
  std::map<std::string, int> groups;
  while (std::getline(in, line)) {
    std::istringstream w(line);
    std::string chr, g;
    gx::locus l;
    w >> chr >> l.name >> l.position;
    if (!groups.count(chr)) {
      groups[chr] = int(c.groups.size());
      gx::group gr;
      gr.name = chr;
      gr.heading = true;
      c.groups.push_back(gr);
    }
    l.group = groups[chr];
    std::size_t n = 0;
    while (w >> g) {
      c.geno.push_back(gx::genotype_code(false, g));
      ++n;
    }
    c.nind = n;
    c.loci.push_back(l);
  }
  gx::count_groups(c);
}
