# A cross simulated by R/qtl for the quality of the error-LOD methods, and R/qtl's own removals.
# Rscript simlod.R TYPE CHROMOSOMES MARKERS INDIVIDUALS SEED OUTSTEM
#   TYPE: bc, f2, riself, risib; MARKERS per chromosome of 100 cM; 2 % missing, 1 % errors
# Writes OUTSTEM.dat and OUTSTEM.map (gxdma's data and map files), OUTSTEM.truth (the errors R/qtl
# made, in benchgen's layout), OUTSTEM.r2, .r3, .r4 (calc.errorlod above 2, 3, 4: "marker
# individual"), OUTSTEM.cleangeno (two-genotype crosses only) and OUTSTEM.times (seconds of
# calc.errorlod and of cleanGeno, NA where it does not apply).
suppressMessages(library(qtl))
a <- commandArgs(trailingOnly = TRUE)
type <- a[1]; nchr <- as.integer(a[2]); nmar <- as.integer(a[3]); nind <- as.integer(a[4])
set.seed(as.integer(a[5])); stem <- a[6]
map <- sim.map(rep(100, nchr), n.mar = nmar, include.x = FALSE, eq.spacing = FALSE)
x <- sim.cross(map, type = type, n.ind = nind, error.prob = 0.01, missing.prob = 0.02, keep.errorind = TRUE)
letters <- switch(type, bc = c("a", "h"), f2 = c("a", "h", "b"), riself = c("a", "b"), risib = c("a", "b"))
popt <- switch(type, bc = "BC1", f2 = "F2", riself = "RI8", risib = "RI8")
dat <- file(paste0(stem, ".dat"), "w"); mp <- file(paste0(stem, ".map"), "w"); tr <- file(paste0(stem, ".truth"), "w")
writeLines(c(sprintf("; simulated by R/qtl: %s, %d x %d markers, %d individuals", type, nchr, nmar, nind), "",
             "name = sim", paste("popt =", popt), paste("nind =", nind), paste("nloc =", totmar(x)), ""), dat)
writeLines("; injected errors: locus, individual (from 1), true genotype, written genotype, run length", tr)
for (ch in names(x$geno)) {
  g <- x$geno[[ch]]
  writeLines(paste("group", ch), mp)
  for (m in seq_len(ncol(g$data))) {
    d <- g$data[, m]
    name <- colnames(g$data)[m]
    writeLines(paste0(name, "  ", paste(ifelse(is.na(d), "-", letters[pmax(1, d)]), collapse = "")), dat)
    writeLines(sprintf("%s %.6f", name, g$map[m]), mp)
    # the true genotype is kept for RI crosses only; "?" where R/qtl does not keep it
    for (i in which(g$errors[, m] == 1 & !is.na(d))) {
      truth <- if (is.null(g$truegeno)) "?" else letters[g$truegeno[i, m]]
      writeLines(sprintf("%s %d %s %s 1", name, i, truth, letters[d[i]]), tr)
    }
  }
}
close(dat); close(mp); close(tr)
t_lod <- system.time(y <- calc.errorlod(x, error.prob = 0.01))["elapsed"]
for (cut in 2:4) {
  top <- top.errorlod(y, cutoff = cut, msg = FALSE)
  if (is.null(top) || nrow(top) == 0) top <- data.frame(marker = character(0), id = character(0))
  write.table(data.frame(top$marker, top$id), sprintf("%s.r%d", stem, cut), quote = FALSE,
              row.names = FALSE, col.names = FALSE)
}
t_clean <- NA
if (length(letters) == 2) {
  t_clean <- system.time(z <- cleanGeno(x, maxdist = 2.5, maxmark = 2, verbose = FALSE))["elapsed"]
  before <- pull.geno(x); after <- pull.geno(z)
  gone <- which(!is.na(before) & is.na(after), arr.ind = TRUE)
  write.table(data.frame(colnames(before)[gone[, 2]], gone[, 1]), paste0(stem, ".cleangeno"),
              quote = FALSE, row.names = FALSE, col.names = FALSE)
}
writeLines(sprintf("%.3f %s", t_lod, ifelse(is.na(t_clean), "NA", sprintf("%.3f", t_clean))), paste0(stem, ".times"))
