# Simulates a cross with R/qtl, writes it as a small text table with one-letter codes, and
# writes R/qtl's error LODs (calc.errorlod, version "new") of the same data beside it.
# Usage: Rscript errorlod.R OUTDIR TYPE SEED NMAR NIND ERRPROB MAPFN
#   TYPE: bc, dh, f2, riself, risib; MAPFN: haldane or kosambi
# OUTDIR/cross.txt: "type error_prob map_function", then per locus "group name position g1 .. gn"
# OUTDIR/lod.txt: per locus "name lod1 .. lodn" with NA for missing points
suppressMessages(library(qtl))
a <- commandArgs(trailingOnly = TRUE)
out <- a[1]; type <- a[2]; seed <- as.integer(a[3]); nmar <- as.integer(a[4])
nind <- as.integer(a[5]); err <- as.numeric(a[6]); mapfn <- a[7]
set.seed(seed)
map <- sim.map(len = c(90, 60), n.mar = nmar, include.x = FALSE, eq.spacing = FALSE)
simtype <- if (type == "dh") "bc" else type
partial <- if (type == "f2") 0.05 else 0
x <- sim.cross(map, type = simtype, n.ind = nind, error.prob = err, missing.prob = 0.03,
               partial.missing.prob = partial, map.function = mapfn)
if (type == "dh") class(x)[1] <- "dh"
x <- calc.errorlod(x, error.prob = err, map.function = mapfn)
letters <- switch(type, bc = c("a", "h"), dh = c("a", "b"), f2 = c("a", "h", "b", "d", "c"),
                  riself = c("a", "b"), risib = c("a", "b"))
dir.create(out, showWarnings = FALSE, recursive = TRUE)
cl <- file(file.path(out, "cross.txt"), "w"); ll <- file(file.path(out, "lod.txt"), "w")
writeLines(paste(type, format(err, digits = 17), mapfn), cl)
for (ch in names(x$geno)) {
  g <- x$geno[[ch]]
  for (m in seq_len(ncol(g$data))) {
    d <- g$data[, m]
    codes <- ifelse(is.na(d), "-", letters[pmax(1, d)])
    writeLines(paste(ch, colnames(g$data)[m], format(g$map[m], digits = 17), paste(codes, collapse = " ")), cl)
    e <- g$errorlod[, m]
    writeLines(paste(colnames(g$data)[m], paste(ifelse(e == -99, "NA", sprintf("%.12f", e)), collapse = " ")), ll)
  }
}
close(cl); close(ll)
