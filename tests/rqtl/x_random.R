# Random small backcrosses and F2s with an X chromosome (with and without the sex and pgm columns,
# sexes and directions mixed or not, a few genotypes no sex can have): gentrax import rqtl must code
# X and the sexes as read.cross does, and leave X out where read.cross means to (it warns
# "Omitting the X chr"; its subset by a negative index then misses and keeps X unconverted);
# gentrax export rqtl must give read.cross the same X and sexes back.
# Skipped: what read.cross cannot read (a single female of a kind turns its matrix into a vector)
# and pgm alone switched back, where read.cross gives one group's rows to the other's individuals.
#   Rscript x_random.R BIN_FOLDER   (in a folder of its own)
suppressMessages(library(qtl))
bin <- commandArgs(TRUE)[1]
# read.cross, its warnings kept; NULL where it fails (one female of each kind: a matrix turns vector)
reading <- function(f, type) {
  w <- character(0)
  r <- tryCatch(withCallingHandlers(
    { invisible(capture.output(x <- read.cross("csv", file = f, genotypes = c("A", "H", "B", "D", "C"), crosstype = type))); x },
    warning = function(e) { w <<- c(w, conditionMessage(e)); invokeRestart("muffleWarning") }), error = function(e) NULL)
  list(cross = r, omitted = any(grepl("Omitting the X chr", w)))
}
# the X rows of a locus file written by gentrax import: marker name, then its letters
dat_x <- function(file, markers) {
  l <- readLines(file)
  sapply(markers, function(m) {
    g <- strsplit(gsub(" ", "", l[match(m, sub(" +$", "", l)) + 1]), "")[[1]]
    c(a = 1, h = 2, "-" = NA)[g]
  })
}
dat_sex <- function(file) {
  l <- grep("^; sex of individual", readLines(file), value = TRUE)
  list(sex = as.numeric(grepl(": male", l)), pgm = as.numeric(grepl("pgm 1", l)))
}
set.seed(1)
bad <- 0; n_cases <- 0; compared <- 0; left <- 0; swapped_n <- 0
for (k in 1:300) {
  type <- sample(c("bc", "f2"), 1)
  n <- sample(3:8, 1)
  has_sex <- runif(1) < 0.7; has_pgm <- type == "f2" && runif(1) < 0.6
  sex <- sample(c("f", "m"), n, TRUE)
  if (runif(1) < 0.3) sex <- rep(sample(c("f", "m"), 1), n)
  pgm <- sample(0:1, n, TRUE)
  if (runif(1) < 0.4) pgm <- rep(sample(0:1, 1), n)
  codes <- c("A", "H", "B", "D", "C", "-")
  # plausible X genotypes per individual, with a few faults
  xg <- function(j) {
    ok <- if (type == "bc") { if (sex[j] == "m") c("A", "B") else c("A", "H") }
          else if (sex[j] == "m") c("A", "B") else if (pgm[j] == 0) c("A", "H") else c("B", "H")
    if (runif(1) < 0.1) ok <- codes
    sample(c(ok, "-"), 2, TRUE, prob = c(rep(1, length(ok)), 0.3))
  }
  X <- t(sapply(1:n, xg))
  phe <- cbind(id = paste0("i", 1:n))
  if (has_sex) phe <- cbind(phe, sex = sex)
  if (has_pgm) phe <- cbind(phe, pgm = pgm)
  a <- sample(c("A", "H", "B"), n, TRUE); if (type == "bc") a <- sample(c("A", "H"), n, TRUE)
  rows <- rbind(c(colnames(phe), "a1", "x1", "x2"), c(rep("", ncol(phe)), "1", "X", "X"),
                c(rep("", ncol(phe)), "0", "0", "10"), cbind(phe, a, X))
  f <- sprintf("c%d.csv", k)
  write.table(rows, f, sep = ",", quote = FALSE, row.names = FALSE, col.names = FALSE)
  rr <- reading(f, type)
  if (is.null(rr$cross)) next
  r <- rr$cross
  pop <- if (type == "bc") "BC1" else "F2"
  system2(file.path(bin, "gentrax"), c("import", "rqtl", f, "--pop", pop, "-o", sprintf("c%d", k), "-q"))
  d <- sprintf("c%d.dat", k)
  rx <- "X" %in% names(r$geno) && !rr$omitted  # read.cross means to leave X out (its subset misses)
  gx <- any(grepl("^x1", readLines(d)))
  n_cases <- n_cases + 1
  if (rx != gx) { cat("case", k, ": X kept by R", rx, "by gentrax", gx, "\n"); bad <- bad + 1; next }
  if (!rx) { left <- left + 1; next }
  s <- getsex(r)
  swapped <- !has_sex && has_pgm && !is.null(s$pgm) && any(s$pgm != pgm)  # read.cross moves rows there
  if (swapped) { swapped_n <- swapped_n + 1; next }
  compared <- compared + 1
  got <- dat_x(d, c("x1", "x2")); want <- unname(r$geno$X$data)
  gs <- dat_sex(d)
  wsex <- if (is.null(s$sex)) rep(0, n) else s$sex
  wpgm <- if (is.null(s$pgm) || type == "bc") rep(0, n) else s$pgm
  if (!identical(unname(got), want + 0) && !isTRUE(all.equal(unname(got), want, check.attributes = FALSE))) {
    cat("case", k, type, "sex", has_sex, "pgm", has_pgm, ": X differs\n"); print(X); print(want); print(got); bad <- bad + 1
  } else if (!isTRUE({  # and export gives read.cross the same X and sexes back
      system2(file.path(bin, "gentrax"), c("export", "rqtl", d, "-o", sprintf("c%d.back.csv", k), "-q"))
      b <- reading(sprintf("c%d.back.csv", k), type)$cross
      sb <- if (is.null(b)) NULL else getsex(b)
      !is.null(b) && isTRUE(all.equal(unname(b$geno$X$data), want)) && identical(as.numeric(sb$sex), as.numeric(s$sex))
    })) {
    cat("case", k, type, ": not read back equal\n"); bad <- bad + 1
  } else if (!isTRUE(all.equal(gs$sex, as.numeric(wsex))) || (type == "f2" && !isTRUE(all.equal(gs$pgm[gs$sex == 0], as.numeric(wpgm)[gs$sex == 0])))) {
    cat("case", k, type, ": sexes differ\n"); print(gs); print(s); bad <- bad + 1
  }
}
cat(n_cases, "random crosses:", compared, "with X compared,", left, "with X left out by both,", swapped_n, "skipped (pgm alone and switched),", bad, "differ\n")
if (bad) quit(status = 1)
