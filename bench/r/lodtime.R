# R/qtl's calc.errorlod timed inside R on a cross read from csvr, and its points with LOD > 3.
# Rscript lodtime.R INPUT.csvr OUTSTEM TYPE GENOTYPES   (GENOTYPES e.g. A,H,B)
# Writes OUTSTEM.3 ("marker individual") and OUTSTEM.time (seconds of calc.errorlod alone).
suppressMessages(library(qtl))
a <- commandArgs(trailingOnly = TRUE)
x <- read.cross("csvr", file = a[1], genotypes = strsplit(a[4], ",")[[1]], na.strings = "-",
                estimate.map = FALSE, crosstype = a[3])
t <- system.time(x <- calc.errorlod(x, error.prob = 0.01))["elapsed"]
top <- top.errorlod(x, cutoff = 3, msg = FALSE)
if (is.null(top) || nrow(top) == 0) top <- data.frame(marker = character(0), id = character(0))
write.table(data.frame(top$marker, top$id), paste0(a[2], ".3"), quote = FALSE, row.names = FALSE, col.names = FALSE)
writeLines(sprintf("%.3f", t), paste0(a[2], ".time"))
