#!/bin/sh
# The way of simulated crosses through the tools, the VCFs with their alleles turned at random per
# site: gentrax import vcf -> gxdma r=3,7 (two individuals removed) -> gentrax clean -> gentrax
# export rqtl. The removals must be those of the same data given a/b-coded, the IDs those of the
# VCF; R/qtl, where it is installed, must read the simulated genotypes minus the removed points.
#   gentrax_vcf.sh BIN_FOLDER FIXTURE_FOLDER
set -eu
bin=$1
fix=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/gentrax_chain.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$fix"/sim_dh.* "$fix"/sim_f2.* "$fix/f2_pheno.csv" .
die() {
  echo "$*"
  exit 1
}

# DH, 30 individuals: through clean, and the a/b-coded data the same way
"$bin/gentrax" import vcf sim_dh.vcf --pop DH --parents P1,P2 -o dh >/dev/null
"$bin/gxdma" dh.dat r=3,7 o >/dev/null
! grep -q 'indicated with' dh.loc || die "gxdma's validation report flags the import: $(grep -A1 'indicated with' dh.loc)"
"$bin/gentrax" clean dh.loc -t 0.5 -o dh.clean.loc --removed dh.removed.tsv >/dev/null 2>&1
"$bin/gentrax" export rqtl dh.clean.loc -o dh.csv >/dev/null
"$bin/gxdma" sim_dh.dat r=3,7 o >/dev/null
"$bin/gentrax" clean sim_dh.loc -t 0.5 -o ab.clean.loc --removed ab.removed.tsv >/dev/null 2>&1
[ "$(wc -l <dh.removed.tsv)" -gt 20 ] || die "too few removals to compare: $(wc -l <dh.removed.tsv)"
cut -f1-4,6,7 dh.removed.tsv >dh.cut
cut -f1-4,6,7 ab.removed.tsv >ab.cut
cmp -s dh.cut ab.cut || die "the removals differ from those of the a/b-coded data"
# individual k of the file after removing 3 and 7 is ind(k), ind(k+1) from 3 on, ind(k+2) from 6 on
awk -F'\t' 'NR > 1 { k = $4; o = k < 3 ? k : k < 6 ? k + 1 : k + 2; if ($5 != "ind" o) { print "row " NR ": " $0; bad = 1 } }
  END { exit bad }' dh.removed.tsv || die "the removal table names the wrong IDs"

# F2, 20 individuals: the IDs of the export
"$bin/gentrax" import vcf sim_f2.vcf --pop F2 --parents P1,P2 -o f2 >/dev/null
"$bin/gxdma" f2.dat r=3,7 o >/dev/null
! grep -q 'indicated with' f2.loc || die "gxdma's validation report flags the import"
"$bin/gentrax" export rqtl f2.loc -o f2.csv >/dev/null
want="id"
for i in $(seq 1 20); do
  [ "$i" = 3 ] || [ "$i" = 7 ] || want="$want ind$i"
done
got=$(cut -d, -f1 f2.csv | sed -n '1p;4,$p' | tr '\n' ' ' | sed 's/ $//')
[ "$got" = "$want" ] || die "IDs of the export: $got; expected: $want"

if ! command -v Rscript >/dev/null 2>&1 || ! Rscript -e 'library(qtl)' >/dev/null 2>&1; then
  echo "R/qtl not installed: genotypes not compared by read.cross"
  exit 0
fi
Rscript - <<'R'
suppressMessages(library(qtl))
quietly <- function(expr) { out <- NULL; invisible(capture.output(out <- suppressWarnings(expr))); out }
check <- function(got, truth, n, removed = NULL) {
  kept <- setdiff(1:n, c(3, 7))
  g <- pull.geno(got)
  t <- pull.geno(truth)[kept, colnames(g), drop = FALSE]
  stopifnot(ncol(g) == sum(nmar(truth)), identical(as.character(got$pheno$id), paste0("ind", kept)))
  if (!is.null(removed)) {  # the points clean removed are missing, and only those
    for (r in seq_len(nrow(removed))) {
      i <- match(removed$id[r], got$pheno$id)
      stopifnot(!is.na(t[i, removed$locus[r]]))
      t[i, removed$locus[r]] <- NA
    }
  }
  if (!identical(unname(g), unname(t)))
    stop("genotypes differ at ", sum(g != t | is.na(g) != is.na(t), na.rm = TRUE), " points")
  length(g)
}
dh <- quietly(read.cross("csv", file = "dh.csv", genotypes = c("A", "B"), crosstype = "dh"))
dht <- quietly(read.cross("csvr", file = "sim_dh.csvr", genotypes = c("A", "B"), crosstype = "dh"))
removed <- read.delim("dh.removed.tsv", colClasses = "character")
n <- check(dh, dht, 30, removed)
cat("DH: R/qtl reads the", n, "simulated genotypes minus the", nrow(removed), "removed points, with the IDs\n")
f2 <- quietly(read.cross("csv", file = "f2.csv", genotypes = c("A", "H", "B", "D", "C"), crosstype = "f2"))
f2t <- quietly(read.cross("csvr", file = "sim_f2.csvr", genotypes = c("A", "H", "B", "D", "C"), crosstype = "f2"))
cat("F2: R/qtl reads the", check(f2, f2t, 20), "simulated genotypes with the IDs\n")
R

# an R/qtl csv with phenotypes, IDs, an X chromosome and a long marker name, through import and
# export: read.cross gives the same genotypes, phenotypes and map
"$bin/gentrax" import rqtl f2_pheno.csv --pop F2 -o pheno >/dev/null
"$bin/gentrax" export rqtl pheno.dat -o back.csv >/dev/null
Rscript - <<'R'
suppressMessages(library(qtl))
quietly <- function(expr) { out <- NULL; invisible(capture.output(out <- suppressWarnings(expr))); out }
a <- quietly(read.cross("csv", file = "f2_pheno.csv", genotypes = c("A", "H", "B", "D", "C")))
b <- quietly(read.cross("csv", file = "back.csv", genotypes = c("A", "H", "B", "D", "C")))
stopifnot(identical(pull.geno(a), pull.geno(b)), isTRUE(all.equal(a$pheno, b$pheno)),
          isTRUE(all.equal(pull.map(a), pull.map(b))))
cat("R/qtl reads the csv back as it was\n")
R
