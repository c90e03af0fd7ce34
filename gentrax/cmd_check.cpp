// gentrax check: what smooth would make of a locus file. Not built yet.
#include "gentrax/commands.h"
#include "gentrax/error.h"

namespace gx {

int cmd_check(int, char **) { throw input_error("this command is not built yet"); }

}  // namespace gx
