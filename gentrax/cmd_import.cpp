// gentrax import: VCF/BCF and R/qtl files in. Not built yet.
#include "gentrax/commands.h"
#include "gentrax/error.h"

namespace gx {

int cmd_import(int, char **) { throw input_error("this command is not built yet"); }

}  // namespace gx
