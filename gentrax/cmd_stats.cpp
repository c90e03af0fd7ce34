// gentrax stats: counts and tests per locus and individual. Not built yet.
#include "gentrax/commands.h"
#include "gentrax/error.h"

namespace gx {

int cmd_stats(int, char **) { throw input_error("this command is not built yet"); }

}  // namespace gx
