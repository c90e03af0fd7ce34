// gentrax split: one file per linkage group for smooth. Not built yet.
#include "gentrax/commands.h"
#include "gentrax/error.h"

namespace gx {

int cmd_split(int, char **) { throw input_error("this command is not built yet"); }

}  // namespace gx
