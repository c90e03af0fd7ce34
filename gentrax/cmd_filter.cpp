// gentrax filter: loci and individuals dropped by their statistics. Not built yet.
#include "gentrax/commands.h"
#include "gentrax/error.h"

namespace gx {

int cmd_filter(int, char **) { throw input_error("this command is not built yet"); }

}  // namespace gx
