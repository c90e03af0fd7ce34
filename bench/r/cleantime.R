# R/qtl's cleanGeno timed on its own on DH data: read.cross once, then cleanGeno RUNS times.
# Rscript cleantime.R INPUT.csvr RUNS OUTFILE
# OUTFILE gets one line: seconds of read.cross, then the median, least and most seconds of cleanGeno.
args <- commandArgs(trailingOnly = TRUE)
suppressMessages(library(qtl))
t_read <- system.time(
  x <- read.cross("csvr", file = args[1], genotypes = c("A", "B"), na.strings = "-",
                  estimate.map = FALSE, crosstype = "dh"))["elapsed"]
t <- sapply(seq_len(as.integer(args[2])), function(k)
  system.time(cleanGeno(x, maxdist = 2.5, maxmark = 2, verbose = FALSE))["elapsed"])
writeLines(sprintf("%.3f %.3f %.3f %.3f", t_read, median(t), min(t), max(t)), args[3])
