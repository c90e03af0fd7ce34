#!/bin/sh
# The gentrax map section of bench/RESULTS.md from the rows of bench/map.sh.
#   map_report.sh RESULTS.tsv THREADS CHAIN_LOCI
set -u
res=$1 j=$2 chain=$3
kv() { printf '%s\n' "$1" | tr ' ' '\n' | sed -n "s/^$2=//p"; }
cat <<HEAD
## gentrax map

Crosses simulated by R/qtl's sim.cross (bench/r/mapsim.R): chromosomes of 100 cM with evenly spaced
markers, 200 individuals, 2 % missing, 1 % of the calls wrong (single: each on its own; runs: in
runs of 2 or 3 neighbouring loci of one individual showing one wrong genotype; mixture: half
each), all markers shuffled within and across chromosomes. gentrax: map group, then map order on
its groups, then map estimate (run-aware errors) on that order and on the true order; R/qtl:
est.map (error.prob 1e-4) on the cross before the errors were put in, est.map (error.prob 0.01)
on the data as they are, and orderMarkers followed by ripple (window 3, countxo) and
switch.order on a shuffled stretch of the first 60 markers of chromosome 1 (which gentrax map
order orders too). Rank correlations are |Spearman| with the true order; "our order" is the
lowest over the groups. Lengths are summed over chromosomes; "off" is the largest share by
which one chromosome's length (true order) differs from est.map's before the errors. $j threads.

| set | groups | misplaced | our order | stretch of 60: ours / R/qtl | length (our order) | length (true order) | est.map before errors | off | est.map on the data | unconverged | estimate s (ours / est.map) |
|---|---|---|---|---|---|---|---|---|---|---|---|
HEAD
awk -F'\t' '$1 == "quality" {print $2 "\t" $3}' "$res" | while IFS='	' read -r name fields; do
  printf '| %s | %s | %s | %s | %s / %s | %s | %s | %s | %.1f %% | %s | %s | %s / %s |\n' "$name" \
    "$(kv "$fields" groups)" "$(kv "$fields" misplaced)" "$(kv "$fields" min_rho)" "$(kv "$fields" sub_rho)" \
    "$(kv "$fields" sub_rho_rqtl)" "$(kv "$fields" len_ours)" "$(kv "$fields" len_true_order)" \
    "$(kv "$fields" len_estmap_clean)" "$(awk -v v="$(kv "$fields" worst_off)" 'BEGIN {print v * 100}')" \
    "$(kv "$fields" len_estmap_errors)" "$(kv "$fields" unconverged)" "$(kv "$fields" t_true)" "$(kv "$fields" estmap_s)"
done
g=$(awk -F'\t' '$1 == "speed" && $2 ~ /^group_[0-9]+$/ {print $2 " " $3}' "$res")
g1=$(awk -F'\t' '$1 == "speed" && $2 ~ /_j1$/ {print $3}' "$res")
e=$(awk -F'\t' '$1 == "speed" && $2 == "estrf" {print $3}' "$res")
n=${g%% *}; n=${n#group_}; tg=${g#* }
cat <<MID

Speed of the pairwise fractions, BC1, $n loci x 300 individuals, 5 groups, shuffled, timed
through map group (every pair judged, the groups written, not the rows of all pairs):
$tg s on $j threads, $g1 s on one.
MID
if [ -n "$e" ]; then
  rn=${e%% *}; rt=${e#* }
  awk -v n="$n" -v tg="$tg" -v t1="$g1" -v rn="$rn" -v rt="$rt" -v j="$j" 'BEGIN {
    at = rt * (n * (n - 1) / 2) / (rn * (rn - 1) / 2)
    if (rn == n) printf "R/qtl est.rf on the same %d loci: %.2f s, %.0f times our time on %d threads, %.0f times one thread.\n", rn, rt, rt / tg, j, rt / t1
    else printf "R/qtl est.rf on %d of the same loci: %.2f s; its time grows with the pairs (it fills the n x n matrix), so %d loci would take about %.0f s: %.0f times our time on %d threads, %.0f times one thread.\n", rn, rt, n, at, at / tg, j, at / t1 }'
fi
cat <<TAIL

The whole chain, BC1, $chain loci x 300 individuals, 5 groups of 100 cM, 1 % wrong calls (half
in runs), shuffled; seconds and peak memory of each step on $j threads:

| step | seconds | peak memory (MiB) |
|---|---|---|
TAIL
awk -F'\t' '$1 == "chain" && $2 != "unconverged" {printf "| %s | %s | %.0f |\n", $2, $3, $4 / 1024}' "$res"
u=$(awk -F'\t' '$1 == "chain" && $2 == "unconverged" {print $3}' "$res")
printf '\nGroups that did not converge in the chain: %s.\n' "${u:-not measured}"
