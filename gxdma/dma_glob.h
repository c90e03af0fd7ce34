// The program-wide variables of gxdma and the message texts both body readers share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "mg/mg.h"        // the streams `in` and `out`, the scratch text `buf`, the output's name
#include "mg/mgrdmap.h"   // the markers of the map lists

namespace gx {

// Fixed sizes of the file formats (buf_size and locname_max with the text routines).
inline constexpr std::size_t popname_max = 20;
inline constexpr std::size_t title_max = 99;      // column titles of the transposed layout

// Values of `sort`.
inline constexpr int sort_none = 0;
inline constexpr int sort_map = 1;
inline constexpr int sort_alpha = 2;
inline constexpr int sort_map_alpha = 3;

// Files (out_file, `in`, `out` and `buf` with the text and file routines).
extern std::string data_file;   // locus genotype file to read
extern std::string trans_file;  // translation file
extern std::string map_file;    // map file for ordering

// Header values.
extern std::string popname;  // name instruction, as written
extern int poptype;          // population type number
extern int generation;       // generation of RI and IM
extern int nind;             // individuals
extern int nloc;             // loci
extern int nskip;            // data columns to skip in the transposed layout
extern int transpose;        // 1: body in the transposed layout
extern int translate;        // 1: genotypes in the user's own codes

// Per-locus tables; they grow as the readers reach each locus, so memory follows what the
// file holds. An annotation table stays empty for a population type without it.
extern std::vector<std::string> locname;  // names, at most 20 characters
extern std::vector<int> segtype;          // CP only
extern std::vector<int> clastype;         // CP, F2, IM, RI
extern std::vector<int> phasetype;        // CP, DH, HAP

// The genotype store: nloc x nind signed bytes in blocks made when first touched. The blocks
// lie in one reservation of address space, made when the first genotype arrives, whose pages
// are only taken as they are written (so a header that claims more than the file holds costs
// nothing); where no such reservation can be had, each block is allocated on its own.
inline constexpr int geno_block_bits = 16;
extern std::vector<int8_t *> geno_blocks;
void geno_release();  // gives the whole store back
// Turns a store filled one individual at a time into one that holds each locus's genotypes
// side by side, as the checks and the output go through it; unchanged when there is no room.
void geno_locus_major();
extern bool geno_by_individual;  // transposed files fill the store one individual at a time
int8_t &geno_make_slot(int locus, int individual);  // makes the block of a slot
// The slots of loci first .. first + count - 1 (of individuals, while the store holds them one
// individual at a time) side by side in the reservation, their blocks made; null where the
// store does not hold them so.
int8_t *geno_span(int first, int count);
inline int8_t &geno_slot(int locus, int individual) {
  uint64_t k = geno_by_individual ? uint64_t(individual) * uint64_t(nloc) + uint64_t(locus)
                                  : uint64_t(locus) * uint64_t(nind) + uint64_t(individual);
  std::size_t b = std::size_t(k >> geno_block_bits);
  if (b < geno_blocks.size() && geno_blocks[b])
    return geno_blocks[b][k & ((uint64_t(1) << geno_block_bits) - 1)];
  return geno_make_slot(locus, individual);
}
inline int8_t geno_get(int locus, int individual) { return geno_slot(locus, individual); }
// The slot of (locus, individual) and in `run` how many slots of the same locus follow it
// in one block (individuals individual, individual+1, ...): the fast way through a locus.
inline int8_t *geno_run(int locus, int individual, int &run) {
  int8_t *p = &geno_slot(locus, individual);
  if (geno_by_individual) {
    run = 1;
  } else {
    uint64_t k = uint64_t(locus) * uint64_t(nind) + uint64_t(individual);
    uint64_t room = (uint64_t(1) << geno_block_bits) - (k & ((uint64_t(1) << geno_block_bits) - 1));
    run = int(room < uint64_t(nind - individual) ? room : uint64_t(nind - individual));
  }
  return p;
}

// Translation table.
struct trans_entry {
  char from[10];  // the user's code, up to 9 characters
  char to[3];     // the standard code as written
  int8_t code;    // genotype code of `to`
};
extern int ntrans;
extern std::vector<trans_entry> genotrans;
extern int in_fmt_len;  // 1 to 9: fixed width; 10: words separated by white space
extern int (*trans_strcmp)(const char *, const char *);

// Output choices.
extern int silent;                // 1: no progress lines
extern int sort;                  // order of the loci in the output
extern std::vector<int> rmvind;   // empty, or nind flags: 1 = left out
extern int nrmv;                  // individuals left out
extern std::vector<int> locndx;   // loci in alphabetical order
extern int unmapped_nloc;         // entries of locndx for sort_map_alpha

// Map order.
extern int nchrom;
extern std::vector<std::string> chromname;  // lower case, empty when not named
extern std::vector<int> chromndx;           // first locus of each group, or no_locus
extern std::vector<int> nextloc;
extern std::vector<int> prevloc;
extern std::vector<float> mappos;
extern int unmappedndx;  // first unmapped locus, or no_locus

extern std::string date_text;  // taken once at the start of a run

// Puts every variable back to its state at program start.
void reset();

// Shared message texts of the two body readers.
inline constexpr char segstart[] = "segregation types should start with a \"<\", not with a  \"%c\"\n\t";
inline constexpr char classtart[] = "classification types should start with a \"(\", not with a  \"%c\"\n\t";
inline constexpr char phasstart[] = "phase types should start with a \"{\", not with a  \"%c\"\n\t";
inline constexpr char segend[] = "segregation types should end with a \">\", not with a  \"%c\"\n\t";
inline constexpr char clasend[] = "classification types should end with a \")\", not with a  \"%c\"\n\t";
inline constexpr char phasend[] = "phase types should end with a \"}\", not with a  \"%c\"\n\t";
inline constexpr char segmultiple[] = "warning: multiple segregation types ";
inline constexpr char clasmultiple[] = "warning: multiple classification types ";
inline constexpr char phasmultiple[] = "warning: multiple phase types ";
inline constexpr char segbefore[] = "warning: segregation types should be before the genotypes\n\t";
inline constexpr char clasbefore[] = "warning: classification types should be before the genotypes\n\t";
inline constexpr char phasbefore[] = "warning: phase types should be before the genotypes\n\t";
inline constexpr char segerror[] = "error in segregation type  \"%s\"\n\t";
inline constexpr char claserror[] = "error in classification type  \"%s\"\n\t";
inline constexpr char phaserror[] = "error in phase type  \"%s\"\n\t";
inline constexpr char generror[] = "error in genotype  %d  \"%s\"\n\t";
inline constexpr char segnallow[] = "segregation types not allowed for this population type";
inline constexpr char clasnallow[] = "classification types not allowed for this population type";
inline constexpr char phasnallow[] = "phase types not allowed for this population type";
inline constexpr char readingseg[] = "reading segregation types";
inline constexpr char readingclas[] = "reading classification types";
inline constexpr char readingphas[] = "reading phase types";
inline constexpr char longtitle[] = "column title too long (>99)  %s\n";
inline constexpr char doublepresence[] = "double presence of locus  %s  (numbers %d and %d)\n";

}  // namespace gx
