// The translation file: the user's own genotype codes and the standard codes they stand for.
#include "gxdma/dma_rdtr.h"

#include "mg/mg.h"

namespace gx {

// The reader of translation files is not written yet.
void translation_phase(const std::string &) { fatal_line("translation files are not supported yet"); }
bool find_translation_file() { return false; }
void read_translation() {}

}  // namespace gx
