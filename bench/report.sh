#!/bin/sh
# The benchmark report: reads the results file of bench/run.sh and writes the tables of
# bench/RESULTS.md, keeping the notes at the end of the file it replaces.
#
#   sh bench/report.sh RESULTS.tsv [OUT]     (OUT: default bench/RESULTS.md)
#   sh bench/report.sh RESULTS.tsv --section hmm     (one section, on standard output)
#
# The results file holds a line a job ("key median min max peak_KiB runs cpu", or "key failed
# why"), the notes of the run ("key note text"), and among those, under "run.", the facts of the
# machine and of the run that the report states (sizes, cores, commit, peers); the profile texts
# are read from the folder "profile" beside it. So the same results file gives the same report.
set -u

BENCH=$(cd "$(dirname "$0")" && pwd)
RES=${1:?usage: sh bench/report.sh RESULTS.tsv [OUT]}
OUT=${2:-$BENCH/RESULTS.md}
[ -r "$RES" ] || { echo "bench report: cannot read $RES" >&2; exit 1; }
PROFILE_DIR=$(dirname "$RES")/profile

say() { printf '%s\n' "$*"; }

# ---------------------------------------------------------------- reading the results

# field KEY COLUMN: a value of $RES (2 median, 3 min, 4 max, 5 peak KiB, 6 runs, 7 mean CPU seconds).
field() { awk -F'\t' -v k="$1" -v c="$2" '$1 == k && $2 != "failed" {v = $c} END {print v}' "$RES"; }
noted() { awk -F'\t' -v k="$1" '$1 == k && $2 == "note" {v = $3} END {print v}' "$RES"; }
failed() { awk -F'\t' -v k="$1" '$1 == k && $2 == "failed" {v = $3} END {print v}' "$RES"; }
# ratio A B [FORMAT]: A / B, or "-" when either is missing.
ratio() { awk -v a="$1" -v b="$2" -v f="${3:-%.2f}" 'BEGIN {if (a == "" || b == "" || b + 0 == 0) print "-"; else printf f "\n", a / b}'; }
mib() { awk -v k="$1" 'BEGIN {if (k == "") print "-"; else printf "%.1f\n", k / 1024}'; }
secs() { awk -v s="$1" 'BEGIN {if (s == "") print "-"; else if (s < 1) printf "%.4f\n", s; else printf "%.2f\n", s}'; }
verdict() { if [ "$1" = "-" ]; then echo "not measured"; elif awk -v v="$1" -v l="$2" -v o="$3" \
  'BEGIN {exit !((o == "le" && v + 0 <= l + 0) || (o == "ge" && v + 0 >= l + 0))}'; then echo "met"; else echo "**missed**"; fi; }

# ---------------------------------------------------------------- the facts of the run

SIZES=$(noted run.sizes)
THRESHOLDS=$(noted run.thresholds)
CLEAN_SIZE=$(noted run.clean_size)
LARGE=$(noted run.large)
QUALITY=$(noted run.quality)
PROFILE=$(noted run.profile)
PROFILER=$(noted run.profiler)

# ---------------------------------------------------------------- the tables

# row LABEL KEY CAT_KEY PEER_NOTE: one line of a timing table.
row() {
  med=$(field "$2" 2)
  if [ -z "$med" ]; then
    why=$(failed "$2")
    [ -n "$why" ] && say "| $1 | failed: $why | | | |"
    return
  fi
  say "| $1 | $(secs "$med") | $(secs "$(field "$2" 3)")–$(secs "$(field "$2" 4)") | $(field "$2" 6) | $(secs "$(field "$2" 7)") | $(mib "$(field "$2" 5)") | $(ratio "$med" "$(field "$3" 2)" "%.1f") |"
}

quality_rows() {
  q=$1
  say "| method | removed | correct | precision | recall | recall of single errors | recall of errors in runs |"
  say "|---|---:|---:|---:|---:|---:|---:|"
  for t in $THRESHOLDS; do
    # shellcheck disable=SC2046 # the six figures of the score, split on purpose
    set -- $(awk -F'\t' -v k="quality.$q.smooth.$t" '$1 == k {print $3}' "$RES")
    [ $# -eq 6 ] && say "| smooth, threshold $t | $1 | $2 | $3 | $4 | $5 | $6 |"
  done
  for m in errorlod cleangeno; do
    # shellcheck disable=SC2046
    set -- $(awk -F'\t' -v k="quality.$q.$m" '$1 == k {print $3}' "$RES")
    label="R/qtl calc.errorlod, error LOD > 3"
    [ "$m" = cleangeno ] && label="R/qtl cleanGeno (maxdist 2.5 cM, maxmark 2)"
    [ $# -eq 6 ] && say "| $label | $1 | $2 | $3 | $4 | $5 | $6 |"
  done
}

report() {
  cpu=$(noted run.cpu)
  mem=$(noted run.memory)
  say "# Benchmark results"
  say ""
  say "Written by \`sh bench/run.sh\` on $(noted run.start) (sizes: $SIZES loci). Rerun it to refresh the tables;"
  say "the notes at the end are kept."
  say ""
  say "## Machine"
  say ""
  say "- CPU: ${cpu:-unknown}, $(noted run.cores) cores; memory $mem"
  say "- load average (1, 5, 15 min): $(noted run.load_start) at the start, $(noted run.load_end) at the end"
  say "- project: commit $(noted run.commit)"
  say "- compiler: $(noted run.compiler); build: Release (-O3) with -g, warnings on"
  say "- timing: $(noted run.timer); median of the runs shown"
  say "  (the R/qtl jobs fewer); each job ran once more before, under GNU time, for its peak memory;"
  say "  CPU s is the mean user + system time of the timed runs"
  say "- peers: $(noted run.plink); $(noted run.rqtl)"
  say ""
  say "## gxdma: reading, checking, ordering by a map and writing"
  say ""
  say "F2 population, 500 individuals, 10 linkage groups of 150 cM, 2 % missing; the data file lists"
  say "the loci in random order, 1 % of them are not in the map. \"gxdma\" reads, checks and writes"
  say "(\`i= o= o s\`); \"gxdma with map\" also orders by the map (\`m=\`). PLINK runs \`--file x"
  say "--recode\` on the same genotypes as .ped/.map; R/qtl runs \`read.cross\` + \`write.cross\` (csvr),"
  say "R's start-up and \`library(qtl)\` included. Times in seconds; × cat = time over \`cat\` of the same input."
  say ""
  say "| job | median s | min–max s | runs | CPU s | peak MiB | × cat |"
  say "|---|---:|---:|---:|---:|---:|---:|"
  for n in $SIZES; do
    say "| **$n loci × 500** | | | | | | |"
    row "cat of the data file" "f2.$n.cat" "f2.$n.cat"
    row "gxdma" "f2.$n.gxdma" "f2.$n.cat"
    row "gxdma with map" "f2.$n.gxdma_map" "f2.$n.cat"
    row "gxdma on one thread" "f2.$n.gxdma_1t" "f2.$n.cat"
    row "gxdma, transposed layout" "f2.$n.gxdma_tdat" "f2.$n.cat"
    row "gxdma, transposed layout, one thread" "f2.$n.gxdma_tdat_1t" "f2.$n.cat"
    row "gxdma, translated one-digit codes" "f2.$n.gxdma_xdat" "f2.$n.cat"
    row "gxdma, translated one-digit codes, one thread" "f2.$n.gxdma_xdat_1t" "f2.$n.cat"
    row "gxdma, translated two-letter codes" "f2.$n.gxdma_x2dat" "f2.$n.cat"
    row "gxdma, translated two-letter codes, one thread" "f2.$n.gxdma_x2dat_1t" "f2.$n.cat"
    row "PLINK 1.9 --recode" "f2.$n.plink" "f2.$n.cat"
    row "PLINK 2 --pedmap --export ped" "f2.$n.plink2" "f2.$n.cat"
    row "R/qtl read.cross + write.cross" "f2.$n.rqtl" "f2.$n.cat"
  done
  say ""
  say "Ratios of the same job, per size:"
  say ""
  say "| loci | gxdma / PLINK | gxdma with map / PLINK | R/qtl / gxdma | R/qtl / gxdma with map | gxdma / cat |"
  say "|---:|---:|---:|---:|---:|---:|"
  for n in $SIZES; do
    g=$(field "f2.$n.gxdma" 2)
    gm=$(field "f2.$n.gxdma_map" 2)
    pl=$(field "f2.$n.plink" 2)
    rq=$(field "f2.$n.rqtl" 2)
    say "| $n | $(ratio "$g" "$pl") | $(ratio "$gm" "$pl") | $(ratio "$rq" "$g" "%.0f") | $(ratio "$rq" "$gm" "%.0f") | $(ratio "$g" "$(field "f2.$n.cat" 2)" "%.1f") |"
  done
  say ""
  say "Other population types, 20000 loci × 500 individuals, 10 groups, with map, 1 % injected errors"
  say "(\"report lines\": the validation report's blocks in the output, which must be 0 here):"
  say ""
  say "| population | median s | peak MiB | report lines |"
  say "|---|---:|---:|---:|"
  for p in BC1 DH RI8 CP; do
    say "| $p | $(secs "$(field "pop.$p.gxdma_map" 2)") | $(mib "$(field "pop.$p.gxdma_map" 5)") | $(noted "pop.$p.report") |"
  done
  say ""
  say "## smooth: the four builds"
  say ""
  say "DH population, 150 individuals, one linkage group of 150 cM in map order, 2 % missing, 1 %"
  say "errors, threshold 0.9. The input is the file gxdma writes with the map (checked below). R/qtl's"
  say "cleanGeno is timed inside R on the cross already read (read.cross not counted), so the ratio"
  say "favours R/qtl; \"R/qtl script\" is the whole run of read.cross and the timed cleanGeno runs."
  say ""
  say "| job | median s | min–max s | runs | CPU s | peak MiB | × cat |"
  say "|---|---:|---:|---:|---:|---:|---:|"
  for n in $SIZES; do
    say "| **$n loci × 150** | | | | | | |"
    row "cat of smooth's input" "dh.$n.cat" "dh.$n.cat"
    row "smooth" "dh.$n.smooth" "dh.$n.cat"
    row "smooth, GENTRAX_THREADS=1" "dh.$n.smooth_1t" "dh.$n.cat"
    row "smooth-fixed-count" "dh.$n.smooth_fixed" "dh.$n.cat"
    row "smooth-profile-only" "dh.$n.smooth_profile" "dh.$n.cat"
    row "cat of the one-line input" "dh.$n.cat1l" "dh.$n.cat1l"
    row "smooth-one-line" "dh.$n.smooth_one_line" "dh.$n.cat1l"
    row "R/qtl cleanGeno (inside R)" "dh.$n.cleangeno" "dh.$n.cat"
    row "R/qtl read.cross (inside R)" "dh.$n.rread" "dh.$n.cat"
    row "R/qtl script (read.cross + cleanGeno runs)" "dh.$n.rclean_script" "dh.$n.cat"
  done
  say ""
  say "| loci | cleanGeno / smooth, per data point | cleanGeno / smooth-profile-only | gxdma's output = generated input | fixed-count output = full output | one thread = all |"
  say "|---:|---:|---:|---|---|---|"
  for n in $SIZES; do
    cg=$(field "dh.$n.cleangeno" 2)
    say "| $n | $(ratio "$cg" "$(field "dh.$n.smooth" 2)" "%.1f") | $(ratio "$cg" "$(field "dh.$n.smooth_profile" 2)" "%.1f") | $(noted "dh.$n.pipeline") | $(noted "dh.$n.fixed_same") | $(noted "dh.$n.threads_same") |"
  done
  say ""
  say "smooth uses GENTRAX_THREADS threads (default: the cores available; one reads, one writes,"
  say "the others score); \"one thread = all\" compares the cleaned data of both runs."
  say ""
  say "### Near the write limit: 1000000 loci × 500 DH individuals"
  say ""
  say "smooth's input is $(mib "$(noted dhw.input_kib)") MiB; it writes $(noted dhw.bytes) bytes (cleaned data and"
  say "scores). dd writes as many bytes from /dev/zero to a file in the same folder."
  say ""
  say "| job | median s | min–max s | runs | CPU s | peak MiB | × dd |"
  say "|---|---:|---:|---:|---:|---:|---:|"
  row "dd of smooth's output bytes" "dhw.dd" "dhw.dd"
  row "smooth" "dhw.smooth" "dhw.dd"
  say ""
  say "## Time linear in the data"
  say ""
  say "Each step multiplies the loci or the individuals by a factor; the time may grow by at most"
  say "1.2 times that factor (12 for a factor of 10, as the target says)."
  say ""
  say "| program | grows | from s | to s | time ratio | limit |"
  say "|---|---|---:|---:|---:|---:|"
  prev=""
  for n in $SIZES; do
    [ -n "$prev" ] && for job in gxdma gxdma_map; do
      label=gxdma
      [ $job = gxdma_map ] && label="gxdma with map"
      say "| $label | loci $prev → $n, 500 F2 | $(secs "$(field "f2.$prev.$job" 2)") | $(secs "$(field "f2.$n.$job" 2)") | $(ratio "$(field "f2.$n.$job" 2)" "$(field "f2.$prev.$job" 2)") | $(ratio "$n" "$prev" "%.3g" | awk '{print $1 * 1.2}') |"
    done
    prev=$n
  done
  prev=""
  for n in $SIZES; do
    [ -n "$prev" ] && say "| smooth | loci $prev → $n, 150 DH | $(secs "$(field "dh.$prev.smooth" 2)") | $(secs "$(field "dh.$n.smooth" 2)") | $(ratio "$(field "dh.$n.smooth" 2)" "$(field "dh.$prev.smooth" 2)") | $(ratio "$n" "$prev" "%.3g" | awk '{print $1 * 1.2}') |"
    prev=$n
  done
  say "| gxdma | individuals 100 → 1000, 20000 loci | $(secs "$(field ind.100.gxdma 2)") | $(secs "$(field ind.1000.gxdma 2)") | $(ratio "$(field ind.1000.gxdma 2)" "$(field ind.100.gxdma 2)") | 12 |"
  say "| smooth | individuals 15 → 150, 20000 loci | $(secs "$(field sind.15.smooth 2)") | $(secs "$(field dh.20000.smooth 2)") | $(ratio "$(field dh.20000.smooth 2)" "$(field sind.15.smooth 2)") | 12 |"
  say ""
  say "A step from 2000 loci also carries the start-up of each run, so its ratio understates the"
  say "growth; the 200000-loci size (\`--large\`) gives the ratio the target names."
  say ""
  say "## Targets"
  say ""
  g=$(field f2.20000.gxdma 2)
  rss=$(field f2.20000.gxdma 5)
  limit=$(awk 'BEGIN {printf "%.0f", (1.5 * 20000 * 500 + 16 * 1048576) / 1024}')
  lin_l=$(ratio "$(field f2.200000.gxdma 2)" "$g")
  lin_i=$(ratio "$(field ind.1000.gxdma 2)" "$(field ind.100.gxdma 2)")
  sm=$(ratio "$(field dh.20000.cleangeno 2)" "$(field dh.20000.smooth 2)" "%.1f")
  s_small=$(field dh.2000.smooth 5)
  s_big=$(field dh.20000.smooth 5)
  [ "$LARGE" = 1 ] && s_big=$(field dh.200000.smooth 5)
  s_grow=$(awk -v a="$s_small" -v b="$s_big" 'BEGIN {if (a == "" || b == "") print "-"; else printf "%.0f\n", b - a}')
  gc=$(field f2.20000.gxdma 7)
  say "Verdicts go by the wall-clock medians; the CPU column gives the same ratio in CPU time"
  say "(user + system), which the other work on a busy machine disturbs less."
  say ""
  say "| target | measured | in CPU time | verdict |"
  say "|---|---|---|---|"
  v=$(ratio "$g" "$(field f2.20000.plink 2)")
  say "| gxdma, 20000 × 500 F2, read + check + write ≤ 0.12 of PLINK's --recode | $v of PLINK's time | $(ratio "$gc" "$(field f2.20000.plink 7)") | $(verdict "$v" 0.12 le) |"
  gm=$(field f2.20000.gxdma_map 2)
  v=$(ratio "$gm" "$(field f2.20000.plink 2)")
  say "| the same with the map ≤ 0.12 of PLINK's --recode | $v of PLINK's time | $(ratio "$(field f2.20000.gxdma_map 7)" "$(field f2.20000.plink 7)") | $(verdict "$v" 0.12 le) |"
  v=$(ratio "$g" "$(field f2.20000.plink2 2)")
  say "| the same ≤ 0.15 of PLINK 2's --pedmap --export ped (both on $(noted run.cores) cores) | $v of PLINK 2's time | $(ratio "$gc" "$(field f2.20000.plink2 7)") | $(verdict "$v" 0.15 le) |"
  v=$(ratio "$gm" "$(field f2.20000.plink2 2)")
  say "| the same with the map ≤ 0.15 of PLINK 2's time (both on $(noted run.cores) cores) | $v of PLINK 2's time | $(ratio "$(field f2.20000.gxdma_map 7)" "$(field f2.20000.plink2 7)") | $(verdict "$v" 0.15 le) |"
  v=$(ratio "$(field f2.20000.rqtl 2)" "$g" "%.0f")
  say "| the same, ≥ 200 times faster than R/qtl read.cross + write.cross | $v times | $(ratio "$(field f2.20000.rqtl 7)" "$gc" "%.0f") | $(verdict "$v" 200 ge) |"
  say "| the same, peak memory ≤ 1.5 bytes per genotype + 16 MiB ($(mib "$limit") MiB) | $(mib "$rss") MiB | | $(verdict "${rss:--}" "$limit" le) |"
  per_byte() { awk -v t="$1" -v b="$2" -v t0="$3" -v b0="$4" 'BEGIN {if (t == "" || b == "" || t0 == "" || b0 == "" || t0 + 0 == 0) print "-"; else printf "%.2f\n", (t / b) / (t0 / b0)}'; }
  # each layout against the ordinary one on as many threads: all cores, then one
  for f in tdat xdat x2dat; do
    case $f in
      tdat) label="transposed layout" limit=1.15 ;;
      xdat) label="translated one-digit codes" limit=1.0 ;;
      x2dat) label="translated two-letter codes (AA AB BB ??)" limit=1.3 ;;
    esac
    for t in all 1; do
      if [ $t = all ]; then job="f2.20000.gxdma_$f" base="$g" cores="$(noted run.cores) cores"; else
        job="f2.20000.gxdma_${f}_1t" base=$(field f2.20000.gxdma_1t 2) cores="one thread"; fi
      v=$(per_byte "$(field "$job" 2)" "$(noted "f2.20000.bytes_$f")" "$base" "$(noted f2.20000.bytes_dat)")
      say "| gxdma, $label, time per input byte ≤ $limit × the ordinary layout's ($cores) | $v × | | $(verdict "$v" "$limit" le) |"
    done
  done
  v=$(ratio "$(field big.gxdma 2)" "$(field big.cat 2)")
  say "| gxdma, 1000000 × 1000 F2, ≤ 2.5 × the time of cat of its input ($(noted run.cores) cores; one thread: $(ratio "$(field big.gxdma_1t 2)" "$(field big.cat 2)") ×) | $v × | | $(verdict "$v" 2.5 le) |"
  mrss=$(field mem.gxdma 5)
  mlimit=$(awk 'BEGIN {printf "%.0f", (1.5 * 1000000 * 100 + 16 * 1048576) / 1024}')
  say "| gxdma, 1000000 × 100 F2, peak memory ≤ 1.5 bytes per genotype + 16 MiB ($(mib "$mlimit") MiB) | $(mib "$mrss") MiB | | $(verdict "${mrss:--}" "$mlimit" le) |"
  say "| gxdma's output the same on 1 and 8 threads (20000 × 500, with the map) | $(noted f2.20000.threads_same) | | $([ "$(noted f2.20000.threads_same)" = same ] && echo met || echo "**missed**") |"
  say "| 200000 loci ≤ 12 × the time of 20000 (gxdma) | $lin_l | $(ratio "$(field f2.200000.gxdma 7)" "$gc") | $(verdict "$lin_l" 12 le) |"
  v=$(ratio "$(field dh.200000.smooth 2)" "$(field dh.20000.smooth 2)")
  say "| 200000 loci ≤ 12 × the time of 20000 (smooth) | $v | $(ratio "$(field dh.200000.smooth 7)" "$(field dh.20000.smooth 7)") | $(verdict "$v" 12 le) |"
  say "| 1000 individuals ≤ 12 × the time of 100 (gxdma, 20000 loci) | $lin_i | $(ratio "$(field ind.1000.gxdma 7)" "$(field ind.100.gxdma 7)") | $(verdict "$lin_i" 12 le) |"
  say "| smooth ≥ 30 times faster per data point than cleanGeno (DH, 20000 × 150) | $sm times | | $(verdict "$sm" 30 ge) |"
  v=$(ratio "$(field dhw.smooth 2)" "$(field dhw.dd 2)")
  say "| smooth at 1000000 × 500 ≤ 3 × dd writing its output bytes | $v | | $(verdict "$v" 3 le) |"
  v=$(field dhw.smooth 5)
  say "| smooth's memory at 1000000 × 500 ≤ 64 MiB (window, ring of rows, texts in flight) | $(mib "$v") MiB | | $(verdict "${v:--}" 65536 le) |"
  say "| smooth's memory constant in the loci (peak from 2000 loci to the largest size) | $(mib "$s_small") → $(mib "$s_big") MiB ($s_grow KiB more) | | $(verdict "$s_grow" 1024 le) |"
  if [ "$QUALITY" = 1 ]; then
    say ""
    say "## Quality of smooth's removals"
    say ""
    say "DH, 150 individuals, one linkage group of 150 cM, 2 % missing, 1 % of the points turned into the"
    say "other genotype, 30 % of those errors at 2 or 3 neighbouring loci of one individual (\"runs\")."
    say "A removal is correct when it hits an injected error; precision = correct / removed, recall ="
    say "correct / injected. R/qtl gets the true map; smooth uses only the order of the loci."
    for q in dense sparse; do
      say ""
      case $q in
        dense) say "### Dense: 1000 loci, 0.15 cM apart ($(noted quality.dense.errors) errors)" ;;
        sparse) say "### Sparse: 300 loci, 0.5 cM apart ($(noted quality.sparse.errors) errors)" ;;
      esac
      say ""
      quality_rows $q
      rt=$(noted "quality.$q.rtimes")
      [ -n "$rt" ] && say "" && say "R/qtl seconds (read.cross, calc.errorlod, cleanGeno): $rt"
    done
    say ""
    say "### For the documentation of the threshold"
    say ""
    say "| threshold | precision, dense | recall, dense | precision, sparse | recall, sparse |"
    say "|---:|---:|---:|---:|---:|"
    for t in $THRESHOLDS; do
      # shellcheck disable=SC2046
      set -- $(awk -F'\t' -v k="quality.dense.smooth.$t" '$1 == k {print $3}' "$RES") \
        $(awk -F'\t' -v k="quality.sparse.smooth.$t" '$1 == k {print $3}' "$RES")
      [ $# -eq 12 ] && say "| $t | $3 | $4 | $9 | ${10} |"
    done
  fi
  say ""
  say "## gentrax stats and plot"
  say ""
  say "stats: counts, distortion tests, missing shares, crossovers and identical loci of 20000 loci x 500"
  say "F2 (gxdma's output with the map), its four tables written; R/qtl's geno.table timed inside R on"
  say "the cross already read. plot geno: the PNG of 100000 loci x 1000 F2 individuals (1200 x 700)."
  say ""
  say "| job | median s | min–max s | runs | CPU s | peak MiB | × cat |"
  say "|---|---:|---:|---:|---:|---:|---:|"
  row "gentrax stats, 20000 × 500" "views.20000.stats" "f2.20000.cat"
  row "gentrax stats -j 1, 20000 × 500" "views.20000.stats_j1" "f2.20000.cat"
  row "R/qtl geno.table (inside R), 20000 × 500" "views.20000.genotable" "f2.20000.cat"
  row "R/qtl script (read.cross + geno.table runs)" "views.20000.rgeno_script" "f2.20000.cat"
  row "cat of the locus file, 100000 × 1000" "views.100000.cat" "views.100000.cat"
  row "gentrax plot geno, 100000 × 1000" "views.100000.plot_geno" "views.100000.cat"
  row "gentrax plot geno -j 1, 100000 × 1000" "views.100000.plot_geno_j1" "views.100000.cat"
  say ""
  say "| target | measured | verdict |"
  say "|---|---:|---|"
  v=$(ratio "$(field views.20000.genotable 2)" "$(field views.20000.stats 2)" "%.0f")
  say "| gentrax stats ≥ 50 times faster than geno.table (20000 × 500) | $v times | $(verdict "$v" 50 ge) |"
  v=$(field views.100000.plot_geno 2)
  say "| gentrax plot geno of 100000 × 1000 under 2 s | $(secs "$v") s | $(verdict "${v:--}" 2 le) |"
  if [ "$PROFILE" = 1 ] && [ -n "$PROFILER" ]; then
    say ""
    say "## Profile"
    say ""
    say "$PROFILER: gxdma with the map on 20000 loci × 500 F2, smooth on 20000 loci × 150 DH."
    for prog in gxdma smooth; do
      say ""
      say "$prog, by function:"
      say ""
      say '```text'
      cat "$PROFILE_DIR/$prog.sym"
      say '```'
      if [ -s "$PROFILE_DIR/$prog.line" ]; then
        say ""
        say "$prog, by function and source line:"
        say ""
        say '```text'
        cat "$PROFILE_DIR/$prog.line"
        say '```'
      fi
    done
  fi
}

report_clean() {
  n=$CLEAN_SIZE
  say ""
  say "## gentrax clean: a whole genome at once"
  say ""
  say "DH, 500 individuals, $n loci in 20 linkage groups of 150 cM, 1 % errors, threshold 0.9."
  say "\"gentrax clean\" reads the whole file gxdma wrote and writes the cleaned file and the score"
  say "table on 8 threads; \"smooth, 20 files\" runs smooth on the files of \`gentrax split\` one after"
  say "another (each writes its cleaned file, log and score table)."
  say ""
  say "| job | median s | min–max s | runs | CPU s | peak MiB | × smooth |"
  say "|---|---:|---:|---:|---:|---:|---:|"
  row "gentrax clean -j 8 --scores" "clean.$n.gentrax" "clean.$n.smooth20"
  row "gentrax clean -j 8, no score table" "clean.$n.gentrax_noscores" "clean.$n.smooth20"
  row "smooth, 20 files one after another" "clean.$n.smooth20" "clean.$n.smooth20"
  v=$(ratio "$(field "clean.$n.smooth20" 2)" "$(field "clean.$n.gentrax" 2)")
  peak=$(field "clean.$n.gentrax" 5)
  # the cross once (a byte per genotype, about 300 bytes per locus), the removals, and the pieces
  # that 8 threads hold (two each of 256 loci x 500 values, scratch and score text: 24 bytes a point)
  limit=$(awk -v n="$n" 'BEGIN {printf "%.0f", (n * 500 + n * 300 + 16 * 256 * 500 * 24 + 64 * 1048576) / 1024}')
  say ""
  say "| target | measured | verdict |"
  say "|---|---|---|"
  say "| gentrax clean -j 8 --scores ≥ 5 × faster than smooth on the 20 split files | $v times | $(verdict "$v" 5 ge) |"
  say "| its memory: the cross once, two pieces of 256 loci per thread (≤ $(mib "$limit") MiB) | $(mib "$peak") MiB | $(verdict "${peak:--}" "$limit" le) |"
  say "| the same removals as smooth's logs | $(noted "clean.$n.same") | |"
}

# lod_row LABEL KEY: one line of a quality table of the error LODs.
lod_row() {
  # shellcheck disable=SC2046 # the six figures of the score, split on purpose
  set -- "$1" $(awk -F'\t' -v k="$2" '$1 == k {print $3}' "$RES")
  [ $# -eq 7 ] && say "| $1 | $2 | $3 | $4 | $5 | $6 | $7 |"
}

report_errorlod() {
  say ""
  say "## Error LODs (gentrax clean --method errorlod)"
  say ""
  say "gentrax clean --method errorlod on gxdma's output (the cleaned file and the removal table"
  say "written), F2, 3 linkage groups x 200 loci, 300 individuals, 2 % missing, 1 % errors:"
  say ""
  say "| job | median s | min–max s | runs | CPU s | peak MiB | ratio to R/qtl |"
  say "|---|---:|---:|---:|---:|---:|---:|"
  rq=$(field lod.f2.rqtl 2)
  for k in gentrax gentrax8 rqtl; do
    med=$(field "lod.f2.$k" 2)
    [ -n "$med" ] || continue
    case $k in
      gentrax) label="gentrax clean --method errorlod -j 1" ;;
      gentrax8) label="gentrax clean --method errorlod -j 8" ;;
      rqtl) label="R/qtl read.cross + calc.errorlod (Rscript)" ;;
    esac
    say "| $label | $(secs "$med") | $(secs "$(field "lod.f2.$k" 3)")–$(secs "$(field "lod.f2.$k" 4)") | $(field "lod.f2.$k" 6) | $(secs "$(field "lod.f2.$k" 7)") | $(mib "$(field "lod.f2.$k" 5)") | $(ratio "$med" "$rq" "%.5f") |"
  done
  ri=$(noted lod.f2.rinside)
  [ -n "$ri" ] && say "" && say "calc.errorlod alone, timed inside R: $ri s. $(noted lod.f2.same). Score at LOD > 3: $(noted lod.f2.score) (flagged, correct, precision, recall, recall of singles, of runs)."
  big=$(field lod.big.gentrax8 2)
  say ""
  say "| target | measured | CPU | verdict |"
  say "|---|---|---|---|"
  v=$(ratio "$ri" "$(field lod.f2.gentrax 2)" "%.0f")
  say "| F2 3 x 200 loci x 300: ≥ 100 times faster than calc.errorlod (inside R, 1 thread) | $v times | | $(verdict "$v" 100 ge) |"
  say "| 10^6 loci x 500 individuals within a minute on 8 threads (gentrax clean, all files written) | $(secs "$big") s | $(secs "$(field lod.big.gentrax8 7)") s | $(verdict "${big:--}" 60 le) |"
  small=$(awk -v c="$(field lod.f2.gentrax 7)" 'BEGIN {if (c == "") print "-"; else printf "%.0f\n", c * 1e9 / (600 * 300)}')
  large=$(awk -v c="$(field lod.big.gentrax8 7)" 'BEGIN {if (c == "") print "-"; else printf "%.0f\n", c * 1e9 / (1e6 * 500)}')
  say "| linear in loci x individuals: CPU ns per genotype at 1.8·10^5 and at 5·10^8 genotypes | $small and $large ns | | |"
  [ "$QUALITY" = 1 ] || return 0
  say ""
  say "### Quality of the error LODs"
  say ""
  say "Crosses simulated by R/qtl's sim.cross: 2 linkage groups of 100 cM, 150 individuals, 2 % missing,"
  say "1 % of the points wrong (each error independent). gentrax and calc.errorlod get the true map and"
  say "error probability 0.01; cleanGeno (maxdist 2.5 cM, maxmark 2) takes only two-genotype crosses."
  say "RIL by sib mating: gentrax with the sib-mating model. Columns as benchscore prints them."
  for set in bc.40 bc.200 f2.40 f2.200 riself.40 riself.200 risib.40 risib.200; do
    [ -n "$(noted "lodq.$set.errors")" ] || continue
    nmar=${set#*.}
    sp=$(awk -v n="$nmar" 'BEGIN {printf "%.1f", 100 / n}')
    say ""
    say "#### ${set%.*}, $nmar markers per group (about $sp cM apart), $(noted "lodq.$set.errors") errors"
    say ""
    say "| method | removed | correct | precision | recall | recall of single errors | recall of errors in runs |"
    say "|---|---:|---:|---:|---:|---:|---:|"
    for L in 2 3 4; do lod_row "gentrax errorlod, LOD > $L" "lodq.$set.gentrax.$L"; done
    for L in 2 3 4; do lod_row "R/qtl calc.errorlod, LOD > $L" "lodq.$set.rqtl.$L"; done
    lod_row "R/qtl cleanGeno" "lodq.$set.cleangeno"
    say ""
    say "R/qtl seconds (calc.errorlod, cleanGeno): $(noted "lodq.$set.rtimes")"
  done
  say ""
  say "### Errors in runs"
  say ""
  say "benchgen: one linkage group of 150 cM, 150 individuals, 2 % missing, 1 % errors of which 30 % at 2"
  say "or 3 neighbouring loci of one individual (DH: the data of smooth's quality rows; CP: every"
  say "segregation type, with phases; R/qtl cannot read it)."
  for set in dh.300 dh.1000 f2.300 f2.1000 cp.300; do
    [ -n "$(noted "lodq.runs.$set.errors")" ] || continue
    say ""
    say "#### ${set%.*}, ${set#*.} loci, $(noted "lodq.runs.$set.errors") errors"
    say ""
    say "| method | removed | correct | precision | recall | recall of single errors | recall of errors in runs |"
    say "|---|---:|---:|---:|---:|---:|---:|"
    for L in 2 3 4; do lod_row "gentrax errorlod, LOD > $L" "lodq.runs.$set.gentrax.$L"; done
    for t in 0.5 0.9; do lod_row "smooth, threshold $t" "lodq.runs.$set.smooth.$t"; done
    lod_row "R/qtl calc.errorlod, LOD > 3" "lodq.runs.$set.rqtl.3"
    rt=$(noted "lodq.runs.$set.rtime")
    [ -n "$rt" ] && say "" && say "calc.errorlod seconds: $rt"
  done
}

# The table of the import rows.
report_import() {
  say ""
  say "## gentrax import vcf beside bcftools query"
  say ""
  say "F2, 500 individuals and the two parents, 10 linkage groups, alleles turned at random per site."
  say "gentrax reads the VCF with htslib, codes every site from the parents and writes the locus file,"
  say "the map and the name table; bcftools runs \`query -f '%CHROM\\t%POS[\\t%GT]\\n'\` on the same file."
  say "gentrax parses the lines on all cores by default; \"-j 1\" is one thread."
  say ""
  say "| job | median s | min–max s | runs | CPU s | peak MiB | × cat |"
  say "|---|---:|---:|---:|---:|---:|---:|"
  for n in $SIZES; do
    say "| **$n sites × 500** | | | | | | |"
    row "cat of the VCF" "vcf.$n.cat" "vcf.$n.cat"
    row "bcftools query" "vcf.$n.bcftools" "vcf.$n.cat"
    row "gentrax import vcf" "vcf.$n.gentrax" "vcf.$n.cat"
    row "gentrax import vcf -j 1" "vcf.$n.gentrax_j1" "vcf.$n.cat"
    row "bcftools query, bgzipped" "vcf.$n.bcftools_gz" "vcf.$n.cat"
    row "gentrax import vcf, bgzipped" "vcf.$n.gentrax_gz" "vcf.$n.cat"
  done
  say ""
  say "| sites | gentrax / bcftools | gentrax -j 1 / bcftools | bgzipped: gentrax / bcftools | import, ordered by gxdma = a/b-coded data |"
  say "|---:|---:|---:|---:|---|"
  for n in $SIZES; do
    b=$(field "vcf.$n.bcftools" 2)
    say "| $n | $(ratio "$(field "vcf.$n.gentrax" 2)" "$b") | $(ratio "$(field "vcf.$n.gentrax_j1" 2)" "$b") | $(ratio "$(field "vcf.$n.gentrax_gz" 2)" "$(field "vcf.$n.bcftools_gz" 2)") | $(noted "vcf.$n.same_as_ab") |"
  done
}

# f1_of KEY: F1 of a score row ("-" when missing).
f1_of() {
  awk -F'\t' -v k="$1" '$1 == k {split($3, f, " "); p = f[3]; r = f[4]; v = (p + r > 0) ? sprintf("%.3f", 2 * p * r / (p + r)) : "0.000"} END {print (v == "" ? "-" : v)}' "$RES"
}
# prf KEY: "precision | recall | F1" of a score row.
prf() {
  awk -F'\t' -v k="$1" '$1 == k {split($3, f, " "); p = f[3]; r = f[4]; v = sprintf("%.3f | %.3f | %.3f", p, r, (p + r > 0) ? 2 * p * r / (p + r) : 0)} END {print (v == "" ? "- | - | -" : v)}' "$RES"
}

report_hmm() {
  [ -n "$(awk -F'\t' '$1 ~ /^hmmq\./' "$RES")" ] || return 0
  HMM_SETS=$(noted run.hmm_sets)
  HMM_MODELS="single runs mixed"
  say ""
  say "## The run-aware error model (gentrax clean --method hmm)"
  say ""
  say "Crosses simulated without errors by R/qtl's sim.cross (2 chromosomes of 100 cM, markers equally"
  say "spaced, 200 individuals, 3 % missing; DH as R/qtl's dh class), then three sets of wrong calls laid"
  say "on the same clean cross, each 1 % of the observed calls: single (every error alone), runs (2 or 3"
  say "neighbouring loci of one individual showing one wrong class) and mixed (half alone, half in runs)."
  say "hmm: the default cut (posterior of an error above 0.5), rates learned by EM; hmm, cut f1: --cut f1,"
  say "the cut of the highest expected F1 from the posteriors (the cut in brackets); errorlod and R/qtl's"
  say "calc.errorlod with error probability 0.01; cleanGeno (maxdist 2.5 cM, maxmark 2) and smooth (gentrax"
  say "clean -t) on two-class crosses only. RI by sib mating: the sib-mating model. P, R, F1: precision,"
  say "recall and F1 of the removed points against the injected errors."
  say ""
  say "F1 of every method:"
  say ""
  say "| cross | errors | hmm | hmm, cut f1 | errorlod 2 | errorlod 3 | calc.errorlod 2 | calc.errorlod 3 | cleanGeno | smooth 0.5 | smooth 0.9 |"
  say "|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
  for set in $HMM_SETS; do
    for m in $HMM_MODELS; do
      k=hmmq.$set.$m
      [ -n "$(noted "$k.errors")" ] || continue
      say "| ${set%%.*} ${set#*.} cM | $m | $(f1_of "$k.hmm") | $(f1_of "$k.hmmf1") ($(noted "$k.f1cut")) | $(f1_of "$k.errorlod.2") | $(f1_of "$k.errorlod.3") | $(f1_of "$k.rqtl.2") | $(f1_of "$k.rqtl.3") | $(f1_of "$k.cleangeno") | $(f1_of "$k.smooth.0.5") | $(f1_of "$k.smooth.0.9") |"
    done
  done
  say ""
  say "Precision, recall and F1 of hmm and of errorlod at LOD 2, the rates hmm learned (lone error, run"
  say "start, run going on), and the seconds of hmm (gentrax clean -j 1, the whole command with the"
  say "learning of the rates, median of $(noted run.runs) runs) beside R/qtl's calc.errorlod (inside R) on the same cross:"
  say ""
  say "| cross | errors | wrong calls | hmm P | R | F1 | errorlod 2 P | R | F1 | rates learned | hmm s | calc.errorlod s | times faster |"
  say "|---|---|---:|---:|---:|---:|---:|---:|---:|---|---:|---:|---:|"
  for set in $HMM_SETS; do
    for m in $HMM_MODELS; do
      k=hmmq.$set.$m
      [ -n "$(noted "$k.errors")" ] || continue
      h=$(field "$k.hmmtime" 2)
      rt=$(noted "$k.rtimes" | cut -d' ' -f1)
      say "| ${set%%.*} ${set#*.} cM | $m | $(noted "$k.errors") | $(prf "$k.hmm") | $(prf "$k.errorlod.2") | $(noted "$k.rates") | $(secs "$h") | $rt | $(ratio "$rt" "$h" "%.0f") |"
    done
  done
  say ""
  rt=$(noted hmmspeed.rtime)
  if [ -n "$rt" ]; then
    say "Speed on a larger cross: R/qtl's F2, 2 chromosomes of 100 cM at 0.2 cM (1002 loci), 300 individuals,"
    say "the mixed errors (hmm F1 $(f1_of hmmspeed.score)); gentrax clean median of $(noted run.runs) runs,"
    say "calc.errorlod timed inside R:"
    say ""
    say "| job | median s | CPU s | peak MiB | times faster than calc.errorlod |"
    say "|---|---:|---:|---:|---:|"
    for k in hmm hmm8 errorlod; do
      med=$(field "hmmspeed.$k" 2)
      [ -n "$med" ] || continue
      case $k in
        hmm) label="gentrax clean --method hmm -j 1 (rates learned)" ;;
        hmm8) label="gentrax clean --method hmm -j 8" ;;
        errorlod) label="gentrax clean --method errorlod -j 1" ;;
      esac
      say "| $label | $(secs "$med") | $(secs "$(field "hmmspeed.$k" 7)") | $(mib "$(field "hmmspeed.$k" 5)") | $(ratio "$rt" "$med" "%.0f") |"
    done
    say "| R/qtl calc.errorlod | $rt | | | 1 |"
    v=$(ratio "$rt" "$(field hmmspeed.hmm 2)" "%.0f")
    say ""
    say "| target | measured | verdict |"
    say "|---|---|---|"
    say "| hmm on one thread, rates learned, ≥ 100 times faster than calc.errorlod | $v times | $(verdict "$v" 100 ge) |"
    say ""
  fi
  say "Marks of the prototype (F1, posterior > 0.5): BC1 0.5 cM single 0.987, runs 0.965, mixed 0.964;"
  say "F2 1 cM 0.950, 0.883, 0.882; RI sib 1 cM 0.832, 0.418, 0.542; DH 5 cM 0.757, 0.284, 0.487;"
  say "F2 5 cM 0.589, 0.324, 0.327."
}

# The table of the rows beside PLINK 2.
report_vcf_peers() {
  say ""
  say "## gentrax import vcf and stats beside PLINK 2"
  say ""
  say "F2, 500 individuals and the two parents, 10 linkage groups, bgzipped VCF. import: gentrax"
  say "import vcf against plink2 --vcf --make-bed; stats: gentrax stats on the imported file against"
  say "plink2 --bfile --freq --missing on PLINK 2's own import. Each is given the same cores."
  say ""
  say "| job | median s | min–max s | runs | CPU s | peak MiB | × PLINK 2 |"
  say "|---|---:|---:|---:|---:|---:|---:|"
  for n in $(noted run.peer_sizes); do
    say "| **$n sites × 500, $(noted "peer.$n.cores") cores, load $(noted "peer.$n.load")** | | | | | | |"
    row "PLINK 2 --vcf --make-bed" "peer.$n.plink2_import" "peer.$n.plink2_import"
    row "gentrax import vcf" "peer.$n.import" "peer.$n.plink2_import"
    row "PLINK 2 --bfile --freq --missing" "peer.$n.plink2_stats" "peer.$n.plink2_stats"
    row "gentrax stats" "peer.$n.stats" "peer.$n.plink2_stats"
  done
  say ""
  say "| target | measured | verdict |"
  say "|---|---:|---|"
  for n in $(noted run.peer_sizes); do
    c=$(noted "peer.$n.cores")
    g=$(n=$n awk 'BEGIN {print ENVIRON["n"] * 500}')
    v=$(ratio "$(field "peer.$n.import" 2)" "$(field "peer.$n.plink2_import" 2)")
    say "| import, $n × 500, $c cores: ≤ 1.5 × PLINK 2 | $v × | $(verdict "$v" 1.5 le) |"
    m=$(field "peer.$n.import" 5)
    lim=$(awk -v g="$g" 'BEGIN {printf "%.0f", (64 * 1048576 + 1.5 * g) / 1024}')
    say "| import peak memory ≤ 64 MiB + 1.5 bytes a genotype ($(mib "$lim") MiB) | $(mib "$m") MiB | $(verdict "${m:--}" "$lim" le) |"
    v=$(ratio "$(field "peer.$n.stats" 2)" "$(field "peer.$n.plink2_stats" 2)")
    say "| stats, $n × 500, $c cores: ≤ 3 × PLINK 2 | $v × | $(verdict "$v" 3 le) |"
    m=$(field "peer.$n.stats" 5)
    lim=$(awk -v g="$g" 'BEGIN {printf "%.0f", 1.5 * g / 1024}')
    say "| stats peak memory ≤ 1.5 bytes a genotype ($(mib "$lim") MiB) | $(mib "$m") MiB | $(verdict "${m:--}" "$lim" le) |"
    s=$(noted "peer.$n.same")
    [ -n "$s" ] && say "| outputs of import and stats as before the speed work | $s | $([ "$s" = same ] && echo met || echo '**missed**') |"
  done
}

# ---------------------------------------------------------------- the file

# --section hmm: that section alone, on standard output
if [ "${2:-}" = "--section" ]; then
  case ${3:-} in
    hmm) report_hmm ;;
    *) echo "bench report: no section ${3:-}" >&2; exit 1 ;;
  esac
  exit 0
fi

NOTES=""
[ -f "$OUT" ] && NOTES=$(sed -n '/^<!-- notes below are kept by run.sh -->$/,$p' "$OUT")
{
  report
  report_clean
  report_errorlod
  report_hmm
  report_import
  report_vcf_peers
  say ""
  if [ -n "$NOTES" ]; then say "$NOTES"; else say "<!-- notes below are kept by run.sh -->"; fi
} >"$OUT.tmp" && mv "$OUT.tmp" "$OUT"
