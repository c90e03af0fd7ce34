# R/qtl side of the cleaning benchmark on DH data: calc.errorlod (points with error LOD > 3) and
# cleanGeno (genotypes in tight double crossovers), each timed on its own.
# Rscript clean.R INPUT.csvr OUTSTEM
# Writes OUTSTEM.errorlod and OUTSTEM.cleangeno (one flagged point a line: marker, individual)
# and OUTSTEM.times (seconds of read.cross, calc.errorlod and cleanGeno).
args <- commandArgs(trailingOnly = TRUE)
suppressMessages(library(qtl))
stem <- args[2]
t_read <- system.time(
  x <- read.cross("csvr", file = args[1], genotypes = c("A", "B"), na.strings = "-",
                  estimate.map = FALSE, crosstype = "dh"))["elapsed"]
ids <- as.character(getid(x))

t_lod <- system.time(x <- calc.errorlod(x, error.prob = 0.01))["elapsed"]
top <- top.errorlod(x, cutoff = 3, msg = FALSE)
if (is.null(top) || nrow(top) == 0) top <- data.frame(marker = character(0), id = character(0))
write.table(data.frame(top$marker, top$id), paste0(stem, ".errorlod"),
            quote = FALSE, row.names = FALSE, col.names = FALSE)

t_clean <- system.time(y <- cleanGeno(x, maxdist = 2.5, maxmark = 2, verbose = FALSE))["elapsed"]
before <- pull.geno(x)
after <- pull.geno(y)
gone <- which(!is.na(before) & is.na(after), arr.ind = TRUE)
write.table(data.frame(colnames(before)[gone[, 2]], ids[gone[, 1]]), paste0(stem, ".cleangeno"),
            quote = FALSE, row.names = FALSE, col.names = FALSE)

writeLines(sprintf("%.3f %.3f %.3f", t_read, t_lod, t_clean), paste0(stem, ".times"))
