# Simulates a cross with R/qtl, writes it as a small text table with one-letter codes, and
# writes R/qtl's pairwise recombination fractions and LODs (est.rf) of the same data beside it.
# Usage: Rscript estrf.R OUTDIR TYPE SEED NMAR NIND
#   TYPE: bc, dh, f2, riself, risib
# OUTDIR/cross.txt: "type", then per locus "group name position g1 .. gn"
# OUTDIR/rf.txt: per pair of loci (every pair, across groups too) "name1 name2 rf lod", NA for none
suppressMessages(library(qtl))
a <- commandArgs(trailingOnly = TRUE)
out <- a[1]; type <- a[2]; seed <- as.integer(a[3]); nmar <- as.integer(a[4]); nind <- as.integer(a[5])
set.seed(seed)
map <- sim.map(len = c(60, 40), n.mar = nmar, include.x = FALSE, eq.spacing = FALSE)
simtype <- if (type == "dh") "bc" else type
partial <- if (type == "f2") 0.1 else 0
x <- sim.cross(map, type = simtype, n.ind = nind, error.prob = 0.01, missing.prob = 0.1,
               partial.missing.prob = partial)
if (type == "dh") class(x)[1] <- "dh"
x <- suppressWarnings(est.rf(x))
letters <- switch(type, bc = c("a", "h"), dh = c("a", "b"), f2 = c("a", "h", "b", "d", "c"),
                  riself = c("a", "b"), risib = c("a", "b"))
dir.create(out, showWarnings = FALSE, recursive = TRUE)
cl <- file(file.path(out, "cross.txt"), "w")
writeLines(type, cl)
for (ch in names(x$geno)) {
  g <- x$geno[[ch]]
  for (m in seq_len(ncol(g$data))) {
    d <- g$data[, m]
    codes <- ifelse(is.na(d), "-", letters[pmax(1, d)])
    writeLines(paste(ch, colnames(g$data)[m], format(g$map[m], digits = 17), paste(codes, collapse = " ")), cl)
  }
}
close(cl)
rf <- x$rf
n <- nrow(rf)
i <- rep(1:n, each = n); j <- rep(1:n, times = n)
keep <- i < j
# the fraction below the diagonal, the LOD above
v <- rf[cbind(j, i)][keep]
v <- ifelse(is.na(v), "NA", sprintf("%.12f", v))
l <- rf[cbind(i, j)][keep]
l <- ifelse(is.na(l), "NA", sprintf("%.12f", l))
writeLines(paste(rownames(rf)[i[keep]], rownames(rf)[j[keep]], v, l), file.path(out, "rf.txt"))
