// The program-wide variables of gxdma.
#include "gxdma/dma_glob.h"

#include "mg/mg.h"

namespace gx {

// Defines the variables shared by the readers, the checks and the output, with their values at
// program start. reset() sets them again one by one, along with the streams and scratch text of
// the file routines, so a variable added here needs its line there too.
std::string data_file, trans_file, map_file;

std::string popname;
int poptype = 0, generation = 0, nind = 0, nloc = 0, nskip = 0, transpose = 0, translate = 0;

std::vector<std::string> locname;
std::vector<int> segtype, clastype, phasetype;
std::vector<int8_t *> geno_blocks;
bool geno_by_individual = false;

int ntrans = 0;
std::vector<trans_entry> genotrans;
int in_fmt_len = 0;
// Codes are compared without regard to case until another function is set.
int (*trans_strcmp)(const char *, const char *) = stricmp;

int silent = 0, sort = sort_none, nrmv = 0, unmapped_nloc = 0;
std::vector<int> rmvind, locndx;

int nchrom = 0;
std::vector<std::string> chromname;
std::vector<int> chromndx, nextloc, prevloc;
std::vector<float> mappos;
int unmappedndx = 0;

std::string date_text;

void reset() {
  data_file.clear();
  trans_file.clear();
  map_file.clear();
  out_file.clear();
  in = out = nullptr;
  // The stream pointers have just been set to null without being closed, so open files must be
  // closed before reset() is called.
  forget_in();
  buf.clear();
  popname.clear();
  poptype = generation = nind = nloc = nskip = transpose = translate = 0;
  locname.clear();
  segtype.clear();
  clastype.clear();
  phasetype.clear();
  // The genotype blocks are raw pointers, so clearing the vector alone would not free them.
  geno_release();
  geno_by_individual = false;
  ntrans = 0;
  genotrans.clear();
  in_fmt_len = 0;
  trans_strcmp = stricmp;
  silent = nrmv = unmapped_nloc = 0;
  sort = sort_none;
  rmvind.clear();
  locndx.clear();
  nchrom = 0;
  chromname.clear();
  chromndx.clear();
  nextloc.clear();
  prevloc.clear();
  mappos.clear();
  unmappedndx = 0;
  date_text.clear();
}

}  // namespace gx
