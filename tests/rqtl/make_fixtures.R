# Writes R/qtl's own crosses as locus genotype files, with what geno.table, countXO, comparegeno
# and findDupMarkers compute on them, for the agreement test of gentrax stats.
#   Rscript tests/rqtl/make_fixtures.R OUTDIR
suppressMessages(library(qtl))
args <- commandArgs(trailingOnly = TRUE)
out <- if (length(args)) args[1] else "."
dir.create(out, showWarnings = FALSE, recursive = TRUE)

write_loc <- function(cross, name, file) {
  type <- class(cross)[1]
  popt <- c(f2 = "F2", bc = "BC1", riself = "RI8", dh = "DH")[[type]]
  code <- if (type == "f2") c("a", "h", "b", "d", "c") else if (type == "bc") c("a", "h") else c("a", "b")
  ids <- seq_len(nind(cross))
  lines <- c(sprintf("; individual %d: %s%d", ids, name, ids), "",
             paste0("name = ", name), paste0("popt = ", popt),
             paste0("nloc = ", totmar(cross)), paste0("nind = ", nind(cross)), "")
  for (i in seq_along(cross$geno)) {
    lines <- c(lines, sprintf("; linkage group  %d (%s):", i, names(cross$geno)[i]))
    d <- cross$geno[[i]]$data
    for (m in seq_len(ncol(d))) {
      g <- ifelse(is.na(d[, m]), "-", code[d[, m]])
      lines <- c(lines, colnames(d)[m], paste0("  ", paste(g, collapse = "")))
    }
  }
  writeLines(lines, file)
}

one <- function(cross, name) {
  cross <- subset(cross, chr = names(cross$geno)[sapply(cross$geno, class) != "X"])
  write_loc(cross, name, file.path(out, paste0(name, ".loc")))
  gt <- geno.table(cross)
  gt <- data.frame(locus = rownames(gt), gt, check.names = FALSE)
  write.table(gt, file.path(out, paste0(name, ".geno_table.tsv")), sep = "\t", quote = FALSE, row.names = FALSE)
  xo <- countXO(cross, bychr = TRUE)
  write.table(data.frame(individual = seq_len(nrow(xo)), xo, check.names = FALSE),
              file.path(out, paste0(name, ".countXO.tsv")), sep = "\t", quote = FALSE, row.names = FALSE)
  cg <- comparegeno(cross, what = "both")
  n <- nind(cross)
  rows <- NULL
  for (i in seq_len(n - 1)) for (j in (i + 1):n) {
    share <- cg[j, i]  # what = "both": the share below the diagonal, the count of agreements above
    agree <- cg[i, j]
    if (!is.na(share) && share > 0.7) rows <- rbind(rows, c(i, j, round(agree / share), agree))
  }
  colnames(rows) <- c("individual1", "individual2", "both_typed", "agree")
  write.table(rows, file.path(out, paste0(name, ".comparegeno.tsv")), sep = "\t", quote = FALSE, row.names = FALSE)
  dup <- findDupMarkers(cross, exact.only = TRUE)
  sets <- vapply(names(dup), function(k) paste(sort(c(k, dup[[k]])), collapse = " "), "")
  writeLines(sort(unname(sets)), file.path(out, paste0(name, ".findDupMarkers.txt")))
}

data(listeria); one(listeria, "listeria")
data(hyper); one(hyper, "hyper")
data(fake.f2); one(fake.f2, "fakef2")
