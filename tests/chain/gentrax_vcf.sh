#!/bin/sh
# The way of a simulated cross through the tools: VCF (alleles turned at random per site) ->
# gentrax import vcf -> gxdma r=... (removes two individuals) -> gentrax export rqtl; R/qtl, where
# it is installed, must read the same genotypes and IDs as the simulation wrote with a/b coded.
#   gentrax_vcf.sh BIN_FOLDER FIXTURE_FOLDER
set -eu
bin=$1
fix=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/gentrax_chain.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$fix/sim_f2.vcf" "$fix/sim_f2.csvr" .

"$bin/gentrax" import vcf sim_f2.vcf --pop F2 --parents P1,P2 -o sim >import.out
"$bin/gxdma" sim.dat r=3,7 o >gxdma.out
"$bin/gentrax" export rqtl sim.loc -o out.csv >export.out

# the IDs of the export: the individuals of the VCF without the two removed
want="id"
for i in $(seq 1 20); do
  [ "$i" = 3 ] || [ "$i" = 7 ] || want="$want ind$i"
done
got=$(cut -d, -f1 out.csv | sed -n '1p;4,$p' | tr '\n' ' ' | sed 's/ $//')
if [ "$got" != "$want" ]; then
  echo "IDs of the export: $got"
  echo "expected:          $want"
  exit 1
fi

if ! command -v Rscript >/dev/null 2>&1 || ! Rscript -e 'library(qtl)' >/dev/null 2>&1; then
  echo "R/qtl not installed: genotypes not compared by read.cross"
  exit 0
fi
Rscript - <<'R'
suppressMessages(library(qtl))
sink(file("/dev/null"))
got <- read.cross("csv", file = "out.csv", genotypes = c("A", "H", "B", "D", "C"), crosstype = "f2")
truth <- read.cross("csvr", file = "sim_f2.csvr", genotypes = c("A", "H", "B", "D", "C"), crosstype = "f2")
sink()
kept <- setdiff(1:20, c(3, 7))
g <- pull.geno(got)
t <- pull.geno(truth)[kept, colnames(g), drop = FALSE]
stopifnot(ncol(g) == 60, identical(as.character(got$pheno$id), paste0("ind", kept)))
if (!identical(unname(g), unname(t))) {
  cat("genotypes differ at", sum(g != t | is.na(g) != is.na(t), na.rm = TRUE), "points\n")
  quit(status = 1)
}
cat("R/qtl reads the same", length(g), "genotypes and", nrow(g), "IDs\n")
R

# an R/qtl csv with phenotypes, IDs, an X chromosome and a long marker name, through import and
# export: read.cross gives the same genotypes, phenotypes and map
cp "$fix/f2_pheno.csv" .
"$bin/gentrax" import rqtl f2_pheno.csv --pop F2 -o pheno >/dev/null
"$bin/gentrax" export rqtl pheno.dat -o back.csv >/dev/null
Rscript - <<'R'
suppressMessages(library(qtl))
sink(file("/dev/null"))
a <- suppressWarnings(read.cross("csv", file = "f2_pheno.csv", genotypes = c("A", "H", "B", "D", "C")))
b <- suppressWarnings(read.cross("csv", file = "back.csv", genotypes = c("A", "H", "B", "D", "C")))
sink()
stopifnot(identical(pull.geno(a), pull.geno(b)), isTRUE(all.equal(a$pheno, b$pheno)),
          isTRUE(all.equal(pull.map(a), pull.map(b))))
cat("R/qtl reads the csv back as it was\n")
R
