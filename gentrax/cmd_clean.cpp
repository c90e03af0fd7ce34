// gentrax clean: remove genotypes that disagree with their neighbourhood. Not built yet.
#include "gentrax/commands.h"
#include "gentrax/error.h"

namespace gx {

int cmd_clean(int, char **) { throw input_error("this command is not built yet"); }

}  // namespace gx
