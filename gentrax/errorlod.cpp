// The error-LOD model of the cross. Not built yet.
#include "gentrax/errorlod.h"

namespace gx {

std::string errorlod_unsupported(const cross &, const group &) { return "the error-LOD method is not built yet"; }

void errorlod_group(const cross &, const group &, const errorlod_params &, double *) {}

}  // namespace gx
