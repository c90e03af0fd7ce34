# A clean cross simulated by R/qtl, three sets of wrong calls laid on it, and R/qtl's removals of each.
# Rscript simruns.R TYPE SPACING INDIVIDUALS SEED OUTSTEM [MODELS]
#   TYPE: bc, dh, f2, riself, risib; 2 chromosomes of 100 cM, markers SPACING cM apart, 3 % missing.
# The three error models, each 1 % of the observed calls wrong:
#   single: every wrong call alone (another class drawn at random);
#   runs:   runs of 2 or 3 neighbouring loci of one individual, all showing one wrong class;
#   mixed:  half of the wrong calls alone, half in runs.
# Writes, per model M: OUTSTEM.M.dat and OUTSTEM.M.map (gxdma's data and map files), OUTSTEM.M.truth
# (benchgen's layout: locus, individual from 1, true, written, wrong calls of its run),
# OUTSTEM.M.r2 and .r3 (calc.errorlod above 2 and 3: "marker individual"), OUTSTEM.M.cleangeno
# (two-genotype crosses only) and OUTSTEM.M.times (seconds of calc.errorlod and of cleanGeno, NA
# where it does not apply). MODELS: the error models to make, comma-separated (default all three).
suppressMessages(library(qtl))
a <- commandArgs(trailingOnly = TRUE)
type <- a[1]; spacing <- as.numeric(a[2]); nind <- as.integer(a[3])
set.seed(as.integer(a[4])); stem <- a[5]
wanted <- if (length(a) >= 6) strsplit(a[6], ",")[[1]] else c("single", "runs", "mixed")
nmar <- as.integer(round(100 / spacing)) + 1
map <- sim.map(c(100, 100), n.mar = nmar, include.x = FALSE, eq.spacing = TRUE)
x0 <- sim.cross(map, type = if (type == "dh") "bc" else type, n.ind = nind, error.prob = 0, missing.prob = 0.03)
if (type == "dh") class(x0)[1] <- "dh"
letters <- switch(type, bc = c("a", "h"), dh = c("a", "b"), f2 = c("a", "h", "b"), riself = c("a", "b"),
                  risib = c("a", "b"))
popt <- switch(type, bc = "BC1", dh = "DH", f2 = "F2", riself = "RI8", risib = "RI8")
K <- length(letters)
chrs <- names(x0$geno)
nobs <- sum(sapply(chrs, function(ch) sum(!is.na(x0$geno[[ch]]$data))))

other <- function(g) { o <- setdiff(seq_len(K), g); if (length(o) == 1) o else sample(o, 1) }

inject <- function(x, n_single, n_runs) {
  wrong <- lapply(chrs, function(ch) matrix(0L, nind, ncol(x$geno[[ch]]$data)))
  names(wrong) <- chrs
  truth <- lapply(chrs, function(ch) x$geno[[ch]]$data); names(truth) <- chrs
  placed <- 0
  while (placed < n_runs) {
    ch <- sample(chrs, 1); d <- x$geno[[ch]]$data; w <- wrong[[ch]]
    i <- sample(nind, 1); len <- sample(2:3, 1); m0 <- sample(ncol(d) - len + 1, 1)
    ms <- m0:(m0 + len - 1)
    if (is.na(d[i, m0]) || any(w[i, max(1, m0 - 1):min(ncol(d), m0 + len)] != 0)) next
    c <- other(d[i, m0])
    hit <- ms[!is.na(d[i, ms]) & d[i, ms] != c]
    if (length(hit) < 2) next
    d[i, hit] <- c; w[i, hit] <- length(hit)
    x$geno[[ch]]$data <- d; wrong[[ch]] <- w
    placed <- placed + length(hit)
  }
  placed <- 0
  while (placed < n_single) {
    ch <- sample(chrs, 1); d <- x$geno[[ch]]$data; w <- wrong[[ch]]
    i <- sample(nind, 1); m <- sample(ncol(d), 1)
    if (is.na(d[i, m]) || w[i, m] != 0) next
    d[i, m] <- other(d[i, m]); w[i, m] <- 1L
    x$geno[[ch]]$data <- d; wrong[[ch]] <- w
    placed <- placed + 1
  }
  list(x = x, wrong = wrong, truth = truth)
}

total <- round(0.01 * nobs)
models <- list(single = c(total, 0), runs = c(0, total), mixed = c(total - total %/% 2, total %/% 2))
for (model in intersect(names(models), wanted)) {
  s <- paste0(stem, ".", model)
  r <- inject(x0, models[[model]][1], models[[model]][2])
  x <- r$x
  dat <- file(paste0(s, ".dat"), "w"); mp <- file(paste0(s, ".map"), "w"); tr <- file(paste0(s, ".truth"), "w")
  writeLines(c(sprintf("; simulated by R/qtl: %s, 2 x %d markers %g cM apart, %d individuals, %s errors", type,
                       nmar, spacing, nind, model), "",
               "name = sim", paste("popt =", popt), paste("nind =", nind), paste("nloc =", totmar(x)), ""), dat)
  writeLines(c("; simulated map", "; map units: cM"), mp)
  writeLines("; injected errors: locus, individual (from 1), true genotype, written genotype, wrong calls of its run", tr)
  for (ch in chrs) {
    g <- x$geno[[ch]]
    writeLines(paste("group", ch), mp)
    for (m in seq_len(ncol(g$data))) {
      d <- g$data[, m]
      name <- colnames(g$data)[m]
      writeLines(paste0(name, "  ", paste(ifelse(is.na(d), "-", letters[pmax(1, d)]), collapse = "")), dat)
      writeLines(sprintf("%s %.6f", name, g$map[m]), mp)
      for (i in which(r$wrong[[ch]][, m] > 0))
        writeLines(sprintf("%s %d %s %s %d", name, i, letters[r$truth[[ch]][i, m]], letters[d[i]], r$wrong[[ch]][i, m]), tr)
    }
  }
  close(dat); close(mp); close(tr)
  t_lod <- system.time(y <- calc.errorlod(x, error.prob = 0.01))["elapsed"]
  for (cut in 2:3) {
    top <- top.errorlod(y, cutoff = cut, msg = FALSE)
    if (is.null(top) || nrow(top) == 0) top <- data.frame(marker = character(0), id = character(0))
    write.table(data.frame(top$marker, top$id), sprintf("%s.r%d", s, cut), quote = FALSE,
                row.names = FALSE, col.names = FALSE)
  }
  t_clean <- NA
  if (K == 2) {
    t_clean <- system.time(z <- cleanGeno(x, maxdist = 2.5, maxmark = 2, verbose = FALSE))["elapsed"]
    before <- pull.geno(x); after <- pull.geno(z)
    gone <- which(!is.na(before) & is.na(after), arr.ind = TRUE)
    write.table(data.frame(colnames(before)[gone[, 2]], gone[, 1]), paste0(s, ".cleangeno"),
                quote = FALSE, row.names = FALSE, col.names = FALSE)
  }
  writeLines(sprintf("%.3f %s", t_lod, ifelse(is.na(t_clean), "NA", sprintf("%.3f", t_clean))), paste0(s, ".times"))
}
