#!/bin/sh
# Makes the barley example (barley.dat, barley.map, barley.LOG, barley.vcf) with the benchmark generator:
# 60 doubled-haploid lines typed at 90 loci on three linkage groups of 100 cM, 3 % missing
# points, 1 % wrong ones (30 % of them at two or three neighbouring loci of one line), 5 % of the
# loci left out of the map, the loci of the data file in a shuffled order. Run from anywhere.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(mktemp -d)
trap 'rm -rf "$build"' EXIT
c++ -O2 -std=c++17 -o "$build/benchgen" "$here/../bench/gen.cpp"
"$build/benchgen" --pop DH --loci 90 --ind 60 --groups 3 --length 100 --missing 0.03 --errors 0.01 \
  --unmapped 0.05 --shuffle --seed 18 --out "$here/barley" --formats dat,map,log,vcf
