#!/bin/sh
# R/qtl's own crosses with an X chromosome, as write.cross writes them: hyper (a backcross of
# males, its own allele codes), listeria (an F2 of females, written as csvr under a .csv name) and
# fake.f2 (an F2 of both sexes and both cross directions, gzipped). Each goes through gentrax import
# rqtl -> gxdma (the map; individuals 3 and 7 removed) -> gentrax clean (the neighbourhood score for
# the backcross, the error LOD for the F2s) -> gentrax export rqtl, and
# read.cross must give back the X genotypes, the map and the sexes of the cross less the two removed
# (after gxdma every genotype); gentrax stats must count X as geno.table does.
# Then 300 random small crosses against read.cross (tests/rqtl/x_random.R).
#   gentrax_rqtl_x.sh BIN_FOLDER
set -eu
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
if ! command -v Rscript >/dev/null 2>&1 || ! Rscript -e 'library(qtl)' >/dev/null 2>&1; then
  echo "R/qtl not installed: the X chromosome not compared by read.cross"
  exit 0
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/gentrax_rqtl_x.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
die() {
  echo "$*"
  exit 1
}

Rscript - <<'R'
suppressMessages(library(qtl))
data(hyper); data(listeria); data(fake.f2)
write.cross(hyper, "csv", filestem = "hyper")
write.cross(listeria, "csvr", filestem = "listeria")  # named listeria.csv
write.cross(fake.f2, "csv", filestem = "fakef2")
R
gzip fakef2.csv
head -1 listeria.csv | grep -q '^T264,,' || die "listeria.csv is not in the csvr form"

run() {  # NAME INPUT POP [GENOTYPES]
  name=$1 input=$2 pop=$3
  if [ $# -gt 3 ]; then
    "$bin/gentrax" import rqtl "$input" --pop "$pop" --genotypes "$4" -o "$name" >"$name.import.out"
  else
    "$bin/gentrax" import rqtl "$input" --pop "$pop" -o "$name" >"$name.import.out"
  fi
  "$bin/gxdma" "$name.dat" m="$name.map" r=3,7 o >/dev/null
  ! grep -q 'indicated with' "$name.loc" || die "$name: gxdma's validation report flags the import"
  grep -q '^; sex of individual 250: ' "$name.loc" || [ "$name" != hyper ] || die "$name: the sex lines are lost"
  if [ "$pop" = BC1 ]; then
    "$bin/gentrax" clean "$name.loc" -t 0.7 -o "$name.clean.loc" >"$name.clean.out"
  else
    "$bin/gentrax" clean "$name.loc" --method errorlod -o "$name.clean.loc" >"$name.clean.out"
  fi
  grep -q '^chromosome X left out: ' "$name.clean.out" || die "$name: clean does not say that it leaves X out"
  "$bin/gentrax" export rqtl "$name.loc" -o "$name.full.csv" >/dev/null
  "$bin/gentrax" export rqtl "$name.clean.loc" -o "$name.back.csv" >/dev/null
  "$bin/gentrax" stats "$name.loc" -o "$name" >/dev/null
}
run hyper hyper.csv BC1 "BB,BA,AA,not AA,not BB"
run listeria listeria.csv F2 "CC,CB,BB,not BB,not CC"
run fakef2 fakef2.csv.gz F2

Rscript - <<'R'
suppressMessages(library(qtl))
quietly <- function(expr) { out <- NULL; invisible(capture.output(out <- suppressWarnings(expr))); out }
rd <- function(file, genotypes, type) quietly(read.cross("csv", file = file, genotypes = genotypes, crosstype = type))
sexes <- function(x) { s <- getsex(x); list(sex = as.numeric(s$sex), pgm = if (is.null(s$pgm)) 0 * s$sex else as.numeric(s$pgm)) }
same <- function(what, a, b) if (!isTRUE(all.equal(a, b, tolerance = 1e-6, check.attributes = FALSE))) stop(what, ": ", paste(all.equal(a, b), collapse = "; "))
check <- function(name, cross, codes) {
  type <- class(cross)[1]
  kept <- subset(cross, ind = -c(3, 7))
  back <- if (type == "bc") c("A", "H", "B") else c("A", "H", "B", "D", "C")
  x <- names(kept$geno)[sapply(kept$geno, class) == "X"]
  for (f in c("full", "back")) {
    got <- rd(paste0(name, ".", f, ".csv"), back, type)
    stopifnot(identical(names(got$geno), names(kept$geno)),
              identical(unname(sapply(got$geno, function(g) class(g)[1])), unname(sapply(kept$geno, function(g) class(g)[1]))))
    g <- if (f == "full") pull.geno(got) else pull.geno(got, chr = x)
    t <- if (f == "full") pull.geno(kept) else pull.geno(kept, chr = x)
    same(paste(name, f, "genotypes"), g, t)
    same(paste(name, f, "map"), pull.map(got), pull.map(kept))
    same(paste(name, f, "sexes"), sexes(got), sexes(kept))
  }
  # gentrax stats against the classes of geno.table (named so where the cross has them all)
  gt <- geno.table(kept, chr = x)
  st <- read.delim(paste0(name, ".x.tsv"))
  s <- sexes(kept)
  d <- kept$geno[[x]]$data
  n <- function(sex, pgm, g) colSums(d == g & s$sex == sex & s$pgm %in% pgm, na.rm = TRUE)
  want <- cbind(n(0, 0, 1), n(0, 0, 2), n(0, 1, 2), n(0, 1, 1), n(1, 0:1, 1), n(1, 0:1, 2))
  if (all(c("AA", "ABf", "ABr", "BB", "AY", "BY") %in% colnames(gt)))
    same(paste(name, "geno.table"), unname(want), unname(as.matrix(gt[, c("AA", "ABf", "ABr", "BB", "AY", "BY")])))
  got <- as.matrix(st[, c("AA", "ABf", "ABr", "BB", "AY", "BY")])
  same(paste(name, "stats of X"), unname(got), unname(want))
  same(paste(name, "missing on X"), st$female_missing + st$male_missing, gt$missing)
  cat(name, ": X (", totmar(subset(kept, chr = x)), "markers,", sum(sexes(kept)$sex), "males) read back equal, counted as geno.table counts it\n")
}
data(hyper); data(listeria); data(fake.f2)
check("hyper", hyper)
check("listeria", listeria)
check("fakef2", fake.f2)
R
mkdir random
(cd random && Rscript "$here/../rqtl/x_random.R" "$bin")
