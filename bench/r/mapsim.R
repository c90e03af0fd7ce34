# A cross simulated by R/qtl for the quality of gentrax map, with errors put in alone, in runs or
# both, the markers shuffled within and across chromosomes, and R/qtl's own answers.
# Rscript mapsim.R TYPE CHROMOSOMES MARKERS INDIVIDUALS ERRORS SEED OUTSTEM [ORDER_MARKERS]
#   TYPE: bc, f2, riself; MARKERS per chromosome of 100 cM, evenly spaced; 2 % missing;
#   ERRORS: none, single (1 % of calls wrong, each on its own), runs (1 % of calls wrong, in runs
#   of 2 or 3 neighbouring loci of one individual showing one wrong genotype), mixture (half each)
# Writes OUTSTEM.dat (the data, markers shuffled), OUTSTEM.truth (marker, chromosome, position,
# rank), OUTSTEM.rqtl (est.map lengths per chromosome on the cross before the errors ("clean") and
# on the data as they are ("errors"), with seconds and whether it converged), and for the first
# ORDER_MARKERS (default 60) markers of chromosome 1 shuffled: OUTSTEM.sub.dat and in
# OUTSTEM.rqtl the rank correlation of orderMarkers + ripple (window 3) with the truth and its
# seconds.
suppressMessages(library(qtl))
a <- commandArgs(trailingOnly = TRUE)
type <- a[1]; nchr <- as.integer(a[2]); nmar <- as.integer(a[3]); nind <- as.integer(a[4])
errors <- a[5]; set.seed(as.integer(a[6])); stem <- a[7]
nsub <- if (length(a) >= 8) as.integer(a[8]) else 60
map <- sim.map(rep(100, nchr), n.mar = nmar, include.x = FALSE, eq.spacing = TRUE)
x0 <- sim.cross(map, type = type, n.ind = nind, error.prob = 0, missing.prob = 0.02)
ng <- if (type == "f2") 3 else 2
x <- x0
wrong <- 0.01
for (ch in names(x$geno)) {
  g <- x$geno[[ch]]$data
  n <- ncol(g)
  if (errors %in% c("single", "mixture")) {
    share <- if (errors == "mixture") wrong / 2 else wrong
    hit <- matrix(runif(length(g)) < share, nrow(g)) & !is.na(g)
    for (k in which(hit)) g[k] <- sample(setdiff(1:ng, g[k]), 1)
  }
  if (errors %in% c("runs", "mixture")) {
    share <- if (errors == "mixture") wrong / 2 else wrong
    starts <- matrix(runif(length(g)) < share / 2.5, nrow(g))
    for (k in which(starts)) {
      i <- (k - 1) %% nrow(g) + 1; m <- (k - 1) %/% nrow(g) + 1
      len <- sample(2:3, 1)
      cols <- m:min(n, m + len - 1)
      truth <- g[i, m]
      if (is.na(truth)) next
      show <- sample(setdiff(1:ng, truth), 1)
      for (cc in cols) if (!is.na(g[i, cc]) && g[i, cc] != show) g[i, cc] <- show
    }
  }
  x$geno[[ch]]$data <- g
}
letters <- switch(type, bc = c("a", "h"), f2 = c("a", "h", "b"), riself = c("a", "b"))
popt <- switch(type, bc = "BC1", f2 = "F2", riself = "RI8")
write_dat <- function(cross, file, order) {
  geno <- pull.geno(cross)[, order, drop = FALSE]
  con <- file(file, "w")
  writeLines(c(sprintf("; simulated by R/qtl: %s, %s errors", type, errors), "", "name = sim",
               paste("popt =", popt), paste("nind =", nind), paste("nloc =", ncol(geno)), ""), con)
  for (m in seq_len(ncol(geno)))
    writeLines(paste0(colnames(geno)[m], "  ", paste(ifelse(is.na(geno[, m]), "-", letters[geno[, m]]), collapse = "")), con)
  close(con)
}
all <- totmar(x)
write_dat(x, paste0(stem, ".dat"), sample(all))
tr <- data.frame(marker = unlist(lapply(x$geno, function(g) colnames(g$data))),
                 chr = rep(names(x$geno), nmar(x)), pos = unlist(lapply(x$geno, function(g) g$map)),
                 rank = unlist(lapply(nmar(x), seq_len)))
write.table(tr, paste0(stem, ".truth"), quote = FALSE, row.names = FALSE, col.names = FALSE)
out <- file(paste0(stem, ".rqtl"), "w")
quiet <- function(expr) { w <- 0; v <- withCallingHandlers(expr, warning = function(e) { w <<- w + 1; invokeRestart("muffleWarning") }); list(v = v, warnings = w) }
t0 <- system.time(m0 <- quiet(est.map(x0, error.prob = 1e-4, maxit = 1000)))["elapsed"]
t1 <- system.time(m1 <- quiet(est.map(x, error.prob = 0.01, maxit = 1000)))["elapsed"]
for (ch in names(x$geno)) {
  writeLines(sprintf("clean %s %.4f", ch, max(m0$v[[ch]])), out)
  writeLines(sprintf("errors %s %.4f", ch, max(m1$v[[ch]])), out)
}
writeLines(sprintf("estmap_seconds %.3f %.3f", t0, t1), out)
writeLines(sprintf("estmap_unconverged %d %d", m0$warnings, m1$warnings), out)
# the order of a shuffled stretch of chromosome 1
sub <- subset(x, chr = names(x$geno)[1])
k <- min(nsub, nmar(sub)[1])
sub <- drop.markers(sub, colnames(sub$geno[[1]]$data)[-(1:k)])
truth <- colnames(sub$geno[[1]]$data)
perm <- sample(k)
sub$geno[[1]]$data <- sub$geno[[1]]$data[, perm]
sub$geno[[1]]$map <- setNames(seq(0, by = 1, length.out = k), truth[perm])
write_dat(sub, paste0(stem, ".sub.dat"), seq_len(k))
ts <- system.time({
  o <- suppressWarnings(orderMarkers(sub, use.ripple = FALSE, error.prob = 0.01))
  rip <- suppressWarnings(ripple(o, chr = 1, window = 3, method = "countxo", verbose = FALSE))
  o <- switch.order(o, chr = 1, rip[1, 1:k], error.prob = 0.01)
})["elapsed"]
got <- match(colnames(o$geno[[1]]$data), truth)
writeLines(sprintf("order_rho %.4f", abs(cor(got, seq_len(k), method = "spearman"))), out)
writeLines(sprintf("order_seconds %.3f", ts), out)
close(out)
