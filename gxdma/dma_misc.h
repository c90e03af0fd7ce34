// The data-file header and its check, the tables, the validation report and the name
// comparison for sorting.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace gx {

// header
int interpret_header();  // 1 name, 2 popt, 4 nind, 8 nloc, 16 skip, 32 transpose, 64 translate, 128 first word
void check_datatype();
void header_check_phase();
void open_body(const char *who);  // opens the data file again and reads its header a second time

// tables
void allocate_memory();
void add_locus(int l);           // makes room for locus l in the per-locus tables
void expect_loci(std::size_t n);  // room in the per-locus tables for n loci, made at once
int double_name(int l);          // first earlier locus whose name equals that of l, else -1
int double_name(int l, std::uint64_t hash);             // the same, the name's hash given
void prefetch_name(std::uint64_t hash);  // a hint: the slot of a name of that hash is looked at soon
std::uint64_t name_hash(const char *s, std::size_t n);  // of the name, case folded
int find_locus(const char *name);  // the first data locus of that name (case ignored), else -1
extern std::size_t name_compares;  // names compared by double_name and find_locus so far

// map order and alphabetical orders, on the tables of the data
// Reads map_file (known to exist) and links the data's loci per linkage group in map order
// (nchrom, chromname, chromndx, nextloc, prevloc, mappos, unmappedndx); every fault ends the run.
void read_map(int mode);
// stricmp of the names of two loci, given as pointers to their numbers.
int alphabetize(const void *a, const void *b);
// locndx: all loci by name, sort = sort_alpha; short of memory: sort = sort_none.
void alphabetize_loci();
// locndx: the unmapped loci by name, unmapped_nloc of them, sort = sort_map_alpha;
// short of memory: sort = sort_map.
void alphabetize_unmapped_loci();

// validation report, written to `out`
void check_segtypes();
void check_phasetypes();
void check_clastypes();
void check_genotypes();

}  // namespace gx
