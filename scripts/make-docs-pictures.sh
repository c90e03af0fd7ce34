#!/bin/sh
# Makes the pictures of the bundled example under docs/ with the built tools:
#   docs/example-before.png  the genotypes as gxdma orders them by the map
#   docs/example-after.png   the same with the points that gentrax clean removed, in black
#   docs/example-qc.png      missing shares, segregation distortion and crossovers
#
#   sh scripts/make-docs-pictures.sh [BIN]
#
# BIN is the folder of the built gxdma and gentrax (default build/bin). The example is an F2,
# which clean judges by the error LOD along the map (--method errorlod, --lod 2).
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BIN=${1:-$ROOT/build/bin}
case $BIN in /*) ;; *) BIN=$(pwd)/$BIN ;; esac
for p in gxdma gentrax; do
  [ -x "$BIN/$p" ] || { echo "make-docs-pictures: $BIN/$p is not built" >&2; exit 1; }
done
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cp "$ROOT/examples/cross.dat" "$ROOT/examples/cross.map" "$WORK/"
cd "$WORK"
"$BIN/gxdma" i=cross.dat m=cross.map o=cross.loc o s >/dev/null
"$BIN/gentrax" clean cross.loc --method errorlod --lod 2 -o clean.loc --removed removed.tsv >/dev/null
size="--width 1000 --height 560"
"$BIN/gentrax" plot geno cross.loc $size -o before.png
"$BIN/gentrax" plot geno cross.loc --removed removed.tsv $size -o after.png
"$BIN/gentrax" plot qc cross.loc --width 1000 --height 760 -o qc.png
mkdir -p "$ROOT/docs"
cp before.png "$ROOT/docs/example-before.png"
cp after.png "$ROOT/docs/example-after.png"
cp qc.png "$ROOT/docs/example-qc.png"
echo "removed by gentrax clean --method errorlod --lod 2: $(($(wc -l <removed.tsv) - 1)) points"
echo "written: docs/example-before.png docs/example-after.png docs/example-qc.png"
