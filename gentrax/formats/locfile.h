// The locus genotype file as gxdma writes it (and its ordinary layout in general): one reader
// into the data model and one writer that gives the same bytes back for a file it read.
#pragma once

#include <string>

#include "gentrax/base/io.h"
#include "gentrax/base/model.h"

namespace gx {

// Reads a whole file; every fault of structure ends with an input_error naming file and line.
// The body is parsed in pieces on `threads` threads (0: default_threads()), the same cross for
// any number.
cross read_loc(const std::string &path, unsigned threads = 0);
cross read_loc(line_reader &in, unsigned threads = 0);

// Writes the cross in gxdma's layout: the top comment lines (the ID block renewed when the
// individuals changed), the four instructions, and every record with the lines before it.
// With threads > 1 the records of a large cross are made on that many threads (the same bytes).
void write_loc(output_file &out, const cross &c, unsigned threads = 1);
// write_loc in parts, for a file made piece by piece: the top lines and the four instructions
// (nloc given), then the records of one cross after another (each with the lines before it),
// appended to o.
void write_loc_head(output_file &out, const cross &c, std::size_t nloc);
void append_loc_records(std::string &o, const cross &c);
// The same into a string (tests, small files).
std::string loc_text(const cross &c);

// The name of the map file that gxdma sorted by ("; map file for sorting:   x.map"), or "".
std::string sorting_map_name(const cross &c);

}  // namespace gx
