// gentrax plot: pictures of genotypes, quality and scores. Not built yet.
#include "gentrax/commands.h"
#include "gentrax/error.h"

namespace gx {

int cmd_plot(int, char **) { throw input_error("this command is not built yet"); }

}  // namespace gx
