#!/bin/sh
# The rows of gentrax map in the bench: quality on crosses simulated by R/qtl beside its own
# est.map and orderMarkers + ripple, speed beside est.rf and est.map, and the whole chain at
# genome scale. Run by bench/run.sh after its build (or alone, after one):
#   sh bench/map.sh [--build DIR] [--quick] [--no-rqtl] [--chain-loci N] [--no-chain]
# --quick: two of the quality sets and 2,000 loci for the speed rows; --chain-loci: the loci of
# the whole chain (default 100000). Writes DIR/map/section.md (the part of RESULTS.md) and
# DIR/map/results.tsv.
set -u
BENCH=$(cd "$(dirname "$0")" && pwd)
BUILD=$BENCH/build
QUICK=0
RQTL=1
CHAIN=100000
DO_CHAIN=1
while [ $# -gt 0 ]; do
  case $1 in
    --build) BUILD=$2; shift ;;
    --quick) QUICK=1 ;;
    --no-rqtl) RQTL=0 ;;
    --chain-loci) CHAIN=$2; shift ;;
    --no-chain) DO_CHAIN=0 ;;
    -h | --help) sed -n '2,9p' "$0"; exit 0 ;;
    *) echo "map.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
BUILD=$(mkdir -p "$BUILD" && cd "$BUILD" && pwd)
B=$BUILD/project/bin
GEN=$BUILD/tools/benchgen
D=$BUILD/map
J=${GENTRAX_THREADS:-4}
mkdir -p "$D"
RES=$D/results.tsv
: >"$RES"
[ -x "$B/gentrax" ] && [ -x "$B/gxdma" ] && [ -x "$GEN" ] || { echo "map.sh: build first (bench/run.sh)" >&2; exit 1; }
have_r() { [ "$RQTL" = 1 ] && command -v Rscript >/dev/null 2>&1 && Rscript -e 'library(qtl)' >/dev/null 2>&1; }
# seconds of a command's wall clock
secs() { s=$(date +%s.%N); "$@" >/dev/null 2>&1; st=$?; e=$(date +%s.%N); awk -v a="$s" -v b="$e" 'BEGIN {printf "%.3f\n", b - a}'; return $st; }
say() { printf '%s\n' "$*"; }

# ---------------------------------------------------------------- quality
# type chromosomes markers individuals errors seed
SETS="bc 5 101 200 single 1
bc 5 101 200 runs 2
bc 5 101 200 mixture 3
f2 3 51 200 single 4
f2 3 51 200 runs 5
riself 3 21 200 runs 6
bc 2 201 200 runs 7"
[ "$QUICK" = 1 ] && SETS="bc 5 101 200 runs 2
f2 3 51 200 mixture 5"
if have_r; then
  printf '%s\n' "$SETS" | while read -r type chr mar ind err seed; do
    [ -n "$type" ] || continue
    name=${type}_${chr}x${mar}_${err}
    w=$D/$name
    mkdir -p "$w"
    say "  map quality: $name"
    Rscript "$BENCH/r/mapsim.R" "$type" "$chr" "$mar" "$ind" "$err" "$seed" "$w/s" >"$w/r.log" 2>&1 || { say "    R failed: $(tail -n 1 "$w/r.log")"; continue; }
    (cd "$w" && "$B/gxdma" s.dat s o >/dev/null && "$B/gxdma" s.sub.dat s o >/dev/null) || { say "    gxdma failed"; continue; }
    awk '{print $2, $1, $3}' "$w/s.truth" | awk '$1 != g {print "group " $1; g = $1} {print $2, $3}' >"$w/true.map"
    t_group=$(cd "$w" && secs "$B/gentrax" map group s.loc -o groups.map -j "$J")
    t_order=$(cd "$w" && secs "$B/gentrax" map order s.loc --map groups.map -o ordered.map -j "$J")
    t_est=$(cd "$w" && secs "$B/gentrax" map estimate s.loc --map ordered.map -o estimated.map -j "$J")
    t_true=$(cd "$w" && secs "$B/gentrax" map estimate s.loc --map true.map -o true_est.map -j "$J")
    (cd "$w" && "$B/gentrax" map estimate s.loc --map true.map -o true_est.map -j "$J" >est.log 2>&1)
    (cd "$w" && "$B/gentrax" map order s.sub.loc -o sub.map -j "$J" >/dev/null 2>&1)
    conv=$(grep -c "NOT converged" "$w/est.log")
    score=$(cd "$w" && Rscript "$BENCH/r/mapscore.R" s groups.map ordered.map estimated.map true_est.map sub.map 2>&1)
    printf 'quality\t%s\t%s t_group=%s t_order=%s t_est=%s t_true=%s unconverged=%s\n' "$name" "$score" "$t_group" "$t_order" "$t_est" "$t_true" "$conv" >>"$RES"
    say "    $score"
  done
else
  say "  map quality: R/qtl not installed, left out"
fi

# ---------------------------------------------------------------- speed beside est.rf and est.map
N=10000
[ "$QUICK" = 1 ] && N=2000
w=$D/speed
mkdir -p "$w"
[ -f "$w/bc.loc" ] || { "$GEN" --pop BC1 --loci $N --ind 300 --groups 5 --length 100 --shuffle --errors 0.01 --runs 0.5 \
  --seed 9 --out "$w/bc" --formats dat,csvr >/dev/null && (cd "$w" && "$B/gxdma" bc.dat s o >/dev/null); }
t=$(cd "$w" && secs "$B/gentrax" map group bc.loc -o groups.map -j "$J")
printf 'speed\tgroup_%s\t%s\n' "$N" "$t" >>"$RES"
t1=$(cd "$w" && secs "$B/gentrax" map group bc.loc -o groups.map -j 1)
printf 'speed\tgroup_%s_j1\t%s\n' "$N" "$t1" >>"$RES"
say "  map group, $N loci x 300: $t s ($J threads), $t1 s (1 thread)"
if have_r; then
  # R/qtl holds the n x n matrix (800 MB at 10,000 loci); BENCH_ESTRF_LOCI takes fewer
  RN=${BENCH_ESTRF_LOCI:-$N}
  cat >"$w/estrf.R" <<REOF
suppressMessages(library(qtl))
x <- suppressWarnings(read.cross("csvr", file = "bc.csvr", genotypes = c("A", "H"), crosstype = "bc"))
if ($RN < totmar(x)) x <- drop.markers(x, markernames(x)[-sample(totmar(x), $RN)])
t <- system.time(x <- suppressWarnings(est.rf(x)))["elapsed"]
cat(sprintf("%d %.3f\n", totmar(x), t))
REOF
  out=$(cd "$w" && Rscript estrf.R 2>/dev/null | tail -n 1)
  printf 'speed\testrf\t%s\n' "$out" >>"$RES"
  say "  est.rf: $out (loci, seconds)"
fi

# ---------------------------------------------------------------- the whole chain
w=$D/chain
mkdir -p "$w"
[ "$DO_CHAIN" = 0 ] || [ -f "$w/bc.loc" ] || { "$GEN" --pop BC1 --loci "$CHAIN" --ind 300 --groups 5 --length 100 --shuffle --errors 0.01 --runs 0.5 \
  --seed 10 --out "$w/bc" --formats dat >/dev/null && (cd "$w" && "$B/gxdma" bc.dat s o >/dev/null); }
for step in group order estimate; do
  [ "$DO_CHAIN" = 1 ] || break
  case $step in
    group) args="bc.loc -o groups.map" ;;
    order) args="bc.loc --map groups.map -o ordered.map" ;;
    estimate) args="bc.loc --map ordered.map -o estimated.map" ;;
  esac
  # shellcheck disable=SC2086
  (cd "$w" && /usr/bin/time -v "$B/gentrax" map $step $args -j "$J" >"$step.log" 2>"$step.time")
  t=$(awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i]; print s}' "$w/$step.time")
  m=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$w/$step.time")
  printf 'chain\t%s\t%s\t%s\n' "$step" "$t" "$m" >>"$RES"
  say "  chain $step, $CHAIN loci x 300: $t s, $m KiB"
done
[ "$DO_CHAIN" = 1 ] && grep -c "NOT converged" "$w/estimate.log" | awk '{printf "chain\tunconverged\t%s\n", $1}' >>"$RES"

# ---------------------------------------------------------------- the section of RESULTS.md
sh "$BENCH/map_report.sh" "$RES" "$J" "$CHAIN" >"$D/section.md"
cat "$D/section.md"
