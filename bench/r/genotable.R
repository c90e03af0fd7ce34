# R/qtl's geno.table timed on its own on F2 data: read.cross once, then geno.table RUNS times.
# Rscript genotable.R INPUT.csvr RUNS OUTFILE
# OUTFILE gets one line: seconds of read.cross, then the median, least and most seconds of geno.table.
args <- commandArgs(trailingOnly = TRUE)
suppressMessages(library(qtl))
t_read <- system.time(
  x <- read.cross("csvr", file = args[1], genotypes = c("A", "H", "B"), na.strings = "-",
                  estimate.map = FALSE, crosstype = "f2"))["elapsed"]
t <- sapply(seq_len(as.integer(args[2])), function(k) system.time(geno.table(x))["elapsed"])
writeLines(sprintf("%.3f %.3f %.3f %.3f", t_read, median(t), min(t), max(t)), args[3])
