# R/qtl side of the conversion benchmark: read.cross of a csvr file, then write.cross of it.
# Rscript readwrite.R INPUT.csvr OUTSTEM CROSSTYPE GENOTYPES   (GENOTYPES as "A,H,B")
args <- commandArgs(trailingOnly = TRUE)
suppressMessages(library(qtl))
x <- read.cross("csvr", file = args[1], genotypes = strsplit(args[4], ",")[[1]],
                na.strings = "-", estimate.map = FALSE, crosstype = args[3])
write.cross(x, "csvr", filestem = args[2])
