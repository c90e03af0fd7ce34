// gentrax export: R/qtl and VCF files out. Not built yet.
#include "gentrax/commands.h"
#include "gentrax/error.h"

namespace gx {

int cmd_export(int, char **) { throw input_error("this command is not built yet"); }

}  // namespace gx
