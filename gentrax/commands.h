// The subcommands of gentrax, each a function from its command line to an exit status.
#pragma once

namespace gx {

// A row with a null function is a section heading of the command list.
struct command {
  const char *name;
  int (*run)(int argc, char **argv);  // argv[0] is the command's name
  const char *help;
};

int cmd_check(int argc, char **argv);
int cmd_clean(int argc, char **argv);
int cmd_split(int argc, char **argv);
int cmd_import(int argc, char **argv);
int cmd_export(int argc, char **argv);
int cmd_stats(int argc, char **argv);
int cmd_filter(int argc, char **argv);
int cmd_plot(int argc, char **argv);
int cmd_report(int argc, char **argv);
int cmd_map(int argc, char **argv);

inline constexpr command commands[] = {
    {"Checking and cleaning", nullptr, nullptr},
    {"check", cmd_check, "what smooth would make of a locus file; exit 0 only when it is sound"},
    {"clean", cmd_clean, "remove genotypes that disagree with their neighbourhood, every linkage group"},
    {"split", cmd_split, "one file per linkage group in the form that smooth reads"},
    {"Data in and out", nullptr, nullptr},
    {"import", cmd_import, "VCF/BCF or R/qtl csv/csvr into a locus genotype file and its map"},
    {"export", cmd_export, "a locus genotype file to R/qtl csv/csvr or to VCF"},
    {"Summaries and pictures", nullptr, nullptr},
    {"stats", cmd_stats, "counts, segregation distortion, missing shares and crossovers"},
    {"filter", cmd_filter, "drop the loci and individuals that stats finds wanting"},
    {"plot", cmd_plot, "pictures of the genotypes, the quality and the scores (PNG, SVG, PDF)"},
    {"report", cmd_report, "one HTML page of the summary, tables, pictures and error model of a file"},
    {"Maps", nullptr, nullptr},
    {"map", cmd_map, "recombination fractions, linkage groups, marker order and map distances"},
};

}  // namespace gx
