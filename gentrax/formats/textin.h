// Text input in every form a peer writes it: plain, gzip or BGZF (told by its first bytes, not by
// its name), from a file or standard input ("-"). Every text form (locus files, maps, R/qtl tables,
// name tables) is opened here.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "gentrax/base/io.h"

namespace gx {

// `bytes`, when given, receives the size of a plain regular file (0: compressed or a stream), which
// bounds what the text can hold.
std::unique_ptr<line_reader> open_text(const std::string &path, std::uint64_t *bytes = nullptr);

}  // namespace gx
