#!/bin/sh
# The benchmark command: builds the project, makes the data, times gxdma and smooth beside cat, PLINK 1.9 and R/qtl, writes bench/RESULTS.md.
#
#   sh bench/run.sh [--large] [--genome] [--runs N] [--slow-runs N] [--no-install] [--no-peers]
#                   [--no-quality] [--no-profile] [--no-wide] [--no-map] [--sizes "2000 20000"] [--out FILE]
#                   [--only-hmm]
#
# --large adds the size of 200,000 loci (about 5 minutes more, 2 GB of disk); --genome runs
# gentrax clean on 10^6 loci x 500 individuals in 20 linkage groups (about 3 minutes and 8 GB of
# disk more; by default the same rows run on 10^5 loci) and import and stats beside PLINK 2 on
# 10^6 sites as well as 2x10^5; --no-wide leaves out smooth at 10^6
# loci x 500 (about 2 minutes, 9 GB of disk while it runs); --runs sets the timed runs of the
# fast jobs (default 15, after one run to warm up), --slow-runs those of the R/qtl jobs (default
# 3). Each job first runs once under GNU time, which checks that it works and measures its peak memory;
# then the timed runs follow (hyperfine, or bench's own timer when hyperfine is missing).
# --no-map leaves out the rows of gentrax map (bench/map.sh: about 25 minutes, most of it R/qtl
# and the chain of 10^5 loci).
# --only-hmm runs the rows of the run-aware error model alone (a few minutes) and replaces their
# section of the report, keeping the rest. Everything is built and generated under bench/build/,
# which git ignores.
set -u

BENCH=$(cd "$(dirname "$0")" && pwd)
ROOT=$(dirname "$BENCH")
BUILD=$BENCH/build
DATA=$BUILD/data
RES=$BUILD/results.tsv
OUT=$BENCH/RESULTS.md
B=$BUILD/project/bin
T=$BUILD/tools
RUNS=15
SLOW_RUNS=3
LARGE=0
GENOME=0
INSTALL=1
PEERS=1
QUALITY=1
PROFILE=1
MAPS=1
WIDE=1
ONLY_HMM=0
JOBS=$(nproc 2>/dev/null || echo 2)
THRESHOLDS="0.5 0.6 0.7 0.8 0.9 0.95 0.99"

say() { printf '%s\n' "$*"; }
die() {
  say "bench: $*" >&2
  exit 1
}

while [ $# -gt 0 ]; do
  case $1 in
    --large) LARGE=1 ;;
    --genome) GENOME=1 ;;
    --runs) RUNS=$2; shift ;;
    --slow-runs) SLOW_RUNS=$2; shift ;;
    --no-install) INSTALL=0 ;;
    --no-peers) PEERS=0 ;;
    --no-quality) QUALITY=0 ;;
    --no-profile) PROFILE=0 ;;
    --no-map) MAPS=0 ;;
    --no-wide) WIDE=0 ;;
    --out) OUT=$2; shift ;;
    --sizes) SIZES_SET=$2; shift ;;
    --only-hmm) ONLY_HMM=1 ;;
    -h | --help) sed -n '2,18p' "$0"; exit 0 ;;
    *) die "unknown option $1 (try --help)" ;;
  esac
  shift
done
SIZES="2000 20000"
[ "$LARGE" = 1 ] && SIZES="2000 20000 200000"
[ -n "${SIZES_SET:-}" ] && SIZES=$SIZES_SET
START=$(date '+%Y-%m-%d %H:%M')
LOAD_START=$(cut -d' ' -f1-3 /proc/loadavg 2>/dev/null || echo unknown)

# ---------------------------------------------------------------- peers and tools

# Installs the Debian packages that are missing, one by one, when this user may; says what it did.
install_missing() {
  need=""
  command -v plink1.9 >/dev/null 2>&1 || need="$need plink1.9"
  command -v plink2 >/dev/null 2>&1 || need="$need plink2"
  command -v Rscript >/dev/null 2>&1 && Rscript -e 'library(qtl)' >/dev/null 2>&1 || need="$need r-cran-qtl"
  command -v hyperfine >/dev/null 2>&1 || need="$need hyperfine"
  [ -x /usr/bin/time ] || need="$need time"
  command -v perf >/dev/null 2>&1 || need="$need linux-perf"
  [ -z "$need" ] && return 0
  if [ "$INSTALL" = 0 ]; then
    say "missing:$need (not installed: --no-install)"
    return 0
  fi
  sudo=""
  if [ "$(id -u)" != 0 ]; then
    if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then sudo="sudo -n"; else
      say "missing:$need; cannot install them (not root, no sudo); carrying on without them"
      return 0
    fi
  fi
  if ! command -v apt-get >/dev/null 2>&1; then
    say "missing:$need; no apt-get on this machine; carrying on without them"
    return 0
  fi
  say "installing the missing Debian packages:$need"
  $sudo apt-get update >"$BUILD/apt.log" 2>&1 || say "  apt-get update failed (see $BUILD/apt.log)"
  for p in $need; do
    if DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "$p" >>"$BUILD/apt.log" 2>&1; then
      say "  installed $p"
    else
      say "  could not install $p; carrying on without it"
    fi
  done
}

find_tools() {
  HYPERFINE=$(command -v hyperfine 2>/dev/null || true)
  GNUTIME=""
  [ -x /usr/bin/time ] && /usr/bin/time -v true >/dev/null 2>&1 && GNUTIME=/usr/bin/time
  PLINK=""
  PLINK2=""
  RQTL=""
  if [ "$PEERS" = 1 ]; then
    PLINK=$(command -v plink1.9 2>/dev/null || true)
    PLINK2=$(command -v plink2 2>/dev/null || true)
    command -v Rscript >/dev/null 2>&1 && Rscript -e 'library(qtl)' >/dev/null 2>&1 && RQTL=yes
  fi
  [ -n "$PLINK" ] || say "PLINK 1.9 not available: its jobs are left out"
  [ -n "$PLINK2" ] || say "PLINK 2 not available: its jobs are left out"
  [ -n "$RQTL" ] || say "R/qtl not available: its jobs are left out"
  [ -n "$HYPERFINE" ] || say "hyperfine not available: timing with bench's own timer"
  [ -n "$GNUTIME" ] || say "GNU time not available: peak memory from bench's own timer"
}

build() {
  say "building the project (Release, with debug lines for the profile) in $BUILD/project"
  cmake -S "$ROOT" -B "$BUILD/project" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS=-g \
    -DGENTRAX_TESTS=OFF >"$BUILD/build.log" 2>&1 || die "cmake failed, see $BUILD/build.log"
  cmake --build "$BUILD/project" -j "$JOBS" --target gxdma smooth smooth-fixed-count smooth-profile-only \
    smooth-one-line gentrax >>"$BUILD/build.log" 2>&1 || die "build failed, see $BUILD/build.log"
  cmake -S "$BENCH" -B "$BUILD/tools" -DCMAKE_BUILD_TYPE=Release >>"$BUILD/build.log" 2>&1 ||
    die "cmake of the bench tools failed, see $BUILD/build.log"
  cmake --build "$BUILD/tools" -j "$JOBS" >>"$BUILD/build.log" 2>&1 || die "build of the bench tools failed"
}

# ---------------------------------------------------------------- measuring

# measure KEY RUNS DIR PREPARE COMMAND
# One checked run under GNU time (peak memory), then RUNS timed runs in DIR, each after the
# PREPARE command (untimed with hyperfine). Appends "key median min max peak_KiB runs cpu" to $RES,
# or "key failed" with the last line the job wrote.
measure() {
  m_key=$1 m_runs=$2 m_dir=$3 m_prep=$4 m_cmd=$5
  say "  $m_key: $m_cmd"
  cd "$m_dir" || return 1
  sh -c "${m_prep:-:}"
  if [ -n "$GNUTIME" ]; then
    "$GNUTIME" -v -o "$BUILD/time.txt" sh -c "exec $m_cmd" >"$BUILD/job.log" 2>&1
    m_status=$?
    m_rss=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$BUILD/time.txt")
    m_once=$(awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, p, ":"); s = 0;
      for (i = 1; i <= n; i++) s = s * 60 + p[i]; print s}' "$BUILD/time.txt")
    m_cpu1=$(awk -F': ' '/User time|System time/ {s += $2} END {print s}' "$BUILD/time.txt")
  else
    m_out=$("$T/benchtimer" 1 sh -c "exec $m_cmd")
    m_status=$?
    m_once=$(echo "$m_out" | cut -d' ' -f1)
    m_rss=$(echo "$m_out" | cut -d' ' -f4)
    m_cpu1=$(echo "$m_out" | cut -d' ' -f5)
  fi
  if [ "$m_status" != 0 ]; then
    m_why=$(grep -v '^[[:space:]]*$' "$BUILD/job.log" 2>/dev/null | tail -n 1)
    say "    failed (exit $m_status): $m_why"
    printf '%s\tfailed\t%s\n' "$m_key" "$m_why" >>"$RES"
    cd "$ROOT" || exit 1
    return 1
  fi
  if [ "$m_runs" -le 1 ]; then
    m_med=$m_once m_min=$m_once m_max=$m_once m_cpu=$m_cpu1
  elif [ -n "$HYPERFINE" ]; then
    m_warm=0
    [ "$m_runs" -ge 5 ] && m_warm=1  # the fast jobs, whose first run may meet a cold machine
    if [ -n "$m_prep" ]; then
      hyperfine --warmup "$m_warm" --runs "$m_runs" --style none --export-csv "$BUILD/hf.csv" --prepare "$m_prep" "$m_cmd" \
        >"$BUILD/hf.log" 2>&1
      m_status=$?
    else
      hyperfine --warmup "$m_warm" --runs "$m_runs" --style none --export-csv "$BUILD/hf.csv" "$m_cmd" >"$BUILD/hf.log" 2>&1
      m_status=$?
    fi
    if [ "$m_status" != 0 ]; then
      say "    hyperfine failed: $(tail -n 1 "$BUILD/hf.log")"
      printf '%s\tfailed\t%s\n' "$m_key" "hyperfine failed" >>"$RES"
      cd "$ROOT" || exit 1
      return 1
    fi
    m_line=$(tail -n 1 "$BUILD/hf.csv")
    m_med=$(printf '%s\n' "$m_line" | awk -F, '{print $(NF-4)}')
    m_min=$(printf '%s\n' "$m_line" | awk -F, '{print $(NF-1)}')
    m_max=$(printf '%s\n' "$m_line" | awk -F, '{print $NF}')
    m_cpu=$(printf '%s\n' "$m_line" | awk -F, '{print $(NF-3) + $(NF-2)}')
  else
    m_out=$("$T/benchtimer" "$m_runs" sh -c "${m_prep:-:}; exec $m_cmd")
    m_med=$(echo "$m_out" | cut -d' ' -f1)
    m_min=$(echo "$m_out" | cut -d' ' -f2)
    m_max=$(echo "$m_out" | cut -d' ' -f3)
    m_cpu=$(echo "$m_out" | cut -d' ' -f5)
  fi
  printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$m_key" "$m_med" "$m_min" "$m_max" "$m_rss" "$m_runs" "$m_cpu" >>"$RES"
  say "    median $m_med s, peak $m_rss KiB"
  cd "$ROOT" || exit 1
}

# note KEY TEXT: a finding of the run (pipeline checks and the like) for the report.
note() { printf '%s\tnote\t%s\n' "$1" "$2" >>"$RES"; }

# ---------------------------------------------------------------- the data

gen() { "$T/benchgen" "$@" || die "benchgen $* failed"; }

# F2 at N loci (500 individuals, 10 groups, loci shuffled, 1 % unmapped) in $DATA/nN, and DH
# (150 individuals, one group in map order, 1 % errors) in $DATA/dhN.
make_data() {
  n=$1
  d=$DATA/n$n
  mkdir -p "$d/out"
  [ -f "$d/f2.x2dat" ] || gen --pop F2 --loci "$n" --ind 500 --groups 10 --shuffle --unmapped 0.01 --seed 11 \
    --out "$d/f2" --formats dat,map,csvr,ped,tdat,xdat,x2dat
  d=$DATA/dh$n
  mkdir -p "$d/out"
  [ -f "$d/dh.LOC" ] || gen --pop DH --loci "$n" --ind 150 --errors 0.01 --bare --seed 12 --out "$d/dh" \
    --formats dat,map,loc,oneline,csvr,truth
  tail -n +2 "$d/dh.LOC" >"$d/dh.tail"
}

runs_for() { if [ "$1" -ge 200000 ]; then echo 3; else echo "$RUNS"; fi; }
slow_runs_for() { if [ "$1" -ge 200000 ]; then echo 1; else echo "$SLOW_RUNS"; fi; }

# ---------------------------------------------------------------- the jobs

bench_conversion() {
  n=$1
  d=$DATA/n$n
  r=$(runs_for "$n")
  say "conversion, $n loci x 500 F2 individuals"
  sync  # the files just made are written out before the timing, not during it
  measure "f2.$n.cat" "$r" "$d" "" "cat f2.dat > out/cat.txt"
  measure "f2.$n.gxdma" "$r" "$d" "" "$B/gxdma i=f2.dat o=out/f2.loc o s"
  measure "f2.$n.gxdma_map" "$r" "$d" "" "$B/gxdma i=f2.dat m=f2.map o=out/f2m.loc o s"
  measure "f2.$n.gxdma_1t" "$r" "$d" "" "env GENTRAX_THREADS=1 $B/gxdma i=f2.dat o=out/f2_1t.loc o s"
  # the same genotypes in the transposed layout and in the user's own codes (one digit, two
  # letters a blank apart), per input byte, on all cores and on one thread
  for f in tdat xdat x2dat; do
    measure "f2.$n.gxdma_$f" "$r" "$d" "" "$B/gxdma i=f2.$f o=out/f2_$f.loc o s"
    measure "f2.$n.gxdma_${f}_1t" "$r" "$d" "" "env GENTRAX_THREADS=1 $B/gxdma i=f2.$f o=out/f2_${f}_1t.loc o s"
  done
  for f in dat tdat xdat x2dat; do note "f2.$n.bytes_$f" "$(wc -c <"$d/f2.$f")"; done
  # one thread and eight write the same bytes (the date line aside)
  (cd "$d" && GENTRAX_THREADS=8 "$B/gxdma" i=f2.dat m=f2.map o=out/f2_8t.loc o s >/dev/null 2>&1 &&
    GENTRAX_THREADS=1 "$B/gxdma" i=f2.dat m=f2.map o=out/f2_1tm.loc o s >/dev/null 2>&1)
  tail -n +2 "$d/out/f2_8t.loc" >"$d/out/a.body" 2>/dev/null
  tail -n +2 "$d/out/f2_1tm.loc" >"$d/out/b.body" 2>/dev/null
  if [ -s "$d/out/a.body" ] && cmp -s "$d/out/a.body" "$d/out/b.body"; then
    note "f2.$n.threads_same" "same"
  else
    note "f2.$n.threads_same" "differs"
  fi
  rm -f "$d/out/a.body" "$d/out/b.body"
  if [ -f "$d/out/f2m.loc" ]; then
    records=$(grep -c '^c[0-9]' "$d/out/f2m.loc")
    note "f2.$n.records" "$records"
  fi
  if [ -n "$PLINK" ]; then
    measure "f2.$n.plink" "$r" "$d" "" "$PLINK --file f2_plink --recode --out out/plink"
  fi
  if [ -n "$PLINK2" ]; then
    # given the cores gxdma has
    measure "f2.$n.plink2" "$r" "$d" "" "$PLINK2 --threads $(nproc) --pedmap f2_plink --export ped --out out/plink2"
  fi
  if [ -n "$RQTL" ]; then
    measure "f2.$n.rqtl" "$(slow_runs_for "$n")" "$d" "" "Rscript $BENCH/r/readwrite.R f2.csvr out/rqtl f2 A,H,B"
  fi
}

bench_smoothing() {
  n=$1
  d=$DATA/dh$n
  r=$(runs_for "$n")
  say "smoothing, $n loci x 150 DH individuals"
  # the pipeline: gxdma with the map writes smooth's input; it must equal the generated one
  if (cd "$d" && "$B/gxdma" i=dh.dat m=dh.map o=out/dh_gx.loc o s >/dev/null 2>&1) &&
    tail -n +2 "$d/out/dh_gx.loc" | cmp -s - "$d/dh.tail"; then
    note "dh.$n.pipeline" "same"
  else
    note "dh.$n.pipeline" "differs"
  fi
  measure "dh.$n.cat" "$r" "$d" "" "cat dh.LOC > out/cat.txt"
  measure "dh.$n.smooth" "$r" "$d" ": > dh.SML" "$B/smooth dh 0.9"
  cp "$d/dh.PRO" "$d/out/full.PRO" 2>/dev/null
  measure "dh.$n.smooth_1t" "$r" "$d" ": > dh.SML" "env GENTRAX_THREADS=1 $B/smooth dh 0.9"
  if cmp -s "$d/dh.PRO" "$d/out/full.PRO"; then note "dh.$n.threads_same" "same"; else note "dh.$n.threads_same" "differs"; fi
  measure "dh.$n.smooth_fixed" "$r" "$d" ": > dh.SML" "$B/smooth-fixed-count dh 0.9"
  if cmp -s "$d/dh.PRO" "$d/out/full.PRO"; then note "dh.$n.fixed_same" "same"; else note "dh.$n.fixed_same" "differs"; fi
  measure "dh.$n.smooth_profile" "$r" "$d" "" "$B/smooth-profile-only dh 0.9"
  measure "dh.$n.cat1l" "$r" "$d" "" "cat dh_1l.LOC > out/cat.txt"
  measure "dh.$n.smooth_one_line" "$r" "$d" "" "$B/smooth-one-line dh_1l 0.9"
  if [ -n "$RQTL" ]; then
    sr=$(slow_runs_for "$n")
    measure "dh.$n.rclean_script" 1 "$d" "" "Rscript $BENCH/r/cleantime.R dh.csvr $sr out/cleantime.txt"
    if [ -f "$d/out/cleantime.txt" ]; then
      read -r t_read t_med t_min t_max <"$d/out/cleantime.txt"
      printf '%s\t%s\t%s\t%s\t\t%s\n' "dh.$n.cleangeno" "$t_med" "$t_min" "$t_max" "$sr" >>"$RES"
      printf '%s\t%s\t%s\t%s\t\t1\n' "dh.$n.rread" "$t_read" "$t_read" "$t_read" >>"$RES"
    fi
  fi
}

# gxdma on large files: 10^6 loci x 1,000 F2 beside cat of the same file (about 1 GB), and
# 10^6 loci x 100 for the memory per genotype.
bench_gxdma_large() {
  d=$DATA/big
  mkdir -p "$d/out"
  say "gxdma, 1000000 loci x 1000 and x 100 F2 individuals"
  [ -f "$d/f2.dat" ] || gen --pop F2 --loci 1000000 --ind 1000 --groups 10 --unmapped 0.01 --seed 16 --bare \
    --out "$d/f2" --formats dat
  # each run starts with the gigabytes of the run before written out, which would else slow it
  measure "big.cat" 3 "$d" "sync" "cat f2.dat > out/cat.txt"
  measure "big.gxdma" 3 "$d" "sync" "$B/gxdma i=f2.dat o=out/f2.loc o s"
  measure "big.gxdma_1t" 1 "$d" "sync" "env GENTRAX_THREADS=1 $B/gxdma i=f2.dat o=out/f2_1t.loc o s"
  rm -f "$d/out/cat.txt" "$d/out/f2_1t.loc"
  d=$DATA/wide
  mkdir -p "$d/out"
  [ -f "$d/f2.dat" ] || gen --pop F2 --loci 1000000 --ind 100 --groups 10 --unmapped 0.01 --seed 17 --bare \
    --out "$d/f2" --formats dat
  measure "mem.gxdma" 1 "$d" "" "$B/gxdma i=f2.dat o=out/f2.loc o s"
}

# smooth near its write limit: 10^6 loci x 500 DH individuals (a 640 MB input, 4 GB of output),
# beside dd writing as many bytes to a file in the same folder.
bench_smooth_wide() {
  d=$DATA/dhw
  mkdir -p "$d/out"
  say "smoothing, 1000000 loci x 500 DH individuals, beside dd of its output bytes"
  [ -f "$d/dh.LOC" ] || gen --pop DH --loci 1000000 --ind 500 --errors 0.01 --bare --seed 21 --out "$d/dh" --formats loc
  measure "dhw.smooth" 3 "$d" ": > dh.SML" "$B/smooth dh 0.9"
  bytes=$(($(stat -c %s "$d/dh.PRO" 2>/dev/null || echo 0) + $(stat -c %s "$d/Results.txt" 2>/dev/null || echo 0)))
  note "dhw.bytes" "$bytes"
  measure "dhw.dd" 3 "$d" "" "dd if=/dev/zero of=out/dd.bin bs=1048576 count=$((bytes / 1048576)) status=none"
  rm -f "$d/out/dd.bin"
}

# Linear in individuals and the other population types, all at 20,000 loci.
bench_scaling() {
  say "individuals and population types, 20000 loci"
  for i in 100 1000; do
    d=$DATA/ind$i
    mkdir -p "$d/out"
    [ -f "$d/f2.dat" ] || gen --pop F2 --loci 20000 --ind "$i" --groups 10 --shuffle --unmapped 0.01 --seed 13 \
      --out "$d/f2" --formats dat,map
    measure "ind.$i.gxdma" "$RUNS" "$d" "" "$B/gxdma i=f2.dat o=out/f2.loc o s"
  done
  d=$DATA/sind15
  mkdir -p "$d/out"
  [ -f "$d/dh.LOC" ] || gen --pop DH --loci 20000 --ind 15 --errors 0.01 --seed 14 --out "$d/dh" --formats loc
  measure "sind.15.smooth" "$RUNS" "$d" ": > dh.SML" "$B/smooth dh 0.9"
  for p in BC1 DH RI8 CP; do
    d=$DATA/pop$p
    mkdir -p "$d/out"
    [ -f "$d/x.dat" ] || gen --pop "$p" --loci 20000 --ind 500 --groups 10 --shuffle --unmapped 0.01 --seed 15 \
      --errors 0.01 --out "$d/x" --formats dat,map
    measure "pop.$p.gxdma_map" "$RUNS" "$d" "" "$B/gxdma i=x.dat m=x.map o=out/x.loc o s"
    note "pop.$p.report" "$(grep -c '^; indicated with' "$d/out/x.loc" 2>/dev/null)"
  done
}

# gentrax import vcf beside bcftools query on the same VCF (F2, 500 individuals and the two
# parents, 10 groups, alleles turned at random per site), plain and bgzipped; and the check that
# the import, ordered by gxdma, gives the very genotypes of the a/b-coded data file.
bench_import() {
  n=$1
  d=$DATA/vcf$n
  r=$(runs_for "$n")
  mkdir -p "$d/out"
  [ -f "$d/x.vcf" ] || gen --pop F2 --loci "$n" --ind 500 --groups 10 --seed 16 --out "$d/x" --formats dat,map,vcf
  [ -f "$d/x.vcf.gz" ] || (command -v bgzip >/dev/null 2>&1 && bgzip -k "$d/x.vcf")
  say "import, $n sites x 500 F2 individuals as VCF"
  measure "vcf.$n.cat" "$r" "$d" "" "cat x.vcf > out/cat.txt"
  measure "vcf.$n.gentrax" "$r" "$d" "" "$B/gentrax import vcf x.vcf --pop F2 --parents P1,P2 -o out/imp"
  measure "vcf.$n.gentrax_j1" "$r" "$d" "" "$B/gentrax import vcf x.vcf --pop F2 --parents P1,P2 -j 1 -o out/imp1"
  if command -v bcftools >/dev/null 2>&1; then
    measure "vcf.$n.bcftools" "$r" "$d" "" "bcftools query -f '%CHROM\t%POS[\t%GT]\n' x.vcf -o out/q.txt"
    [ -f "$d/x.vcf.gz" ] && measure "vcf.$n.bcftools_gz" "$r" "$d" "" \
      "bcftools query -f '%CHROM\t%POS[\t%GT]\n' x.vcf.gz -o out/qz.txt"
  fi
  [ -f "$d/x.vcf.gz" ] && measure "vcf.$n.gentrax_gz" "$r" "$d" "" \
    "$B/gentrax import vcf x.vcf.gz --pop F2 --parents P1,P2 -o out/impz"
  # the same genotypes as the a/b-coded data, once gxdma has put both in map order
  (cd "$d" && "$B/gxdma" i=x.dat m=x.map o=out/ab.loc o s >/dev/null 2>&1 &&
    "$B/gxdma" i=out/imp.dat m=out/imp.map o=out/imp.loc o s >/dev/null 2>&1)
  sed -n '/^nloc = /,$p' "$d/out/ab.loc" 2>/dev/null | grep -v '^; linkage group' >"$d/out/ab.body"
  sed -n '/^nloc = /,$p' "$d/out/imp.loc" 2>/dev/null | grep -v '^; linkage group' >"$d/out/imp.body"
  if [ -s "$d/out/ab.body" ] && cmp -s "$d/out/ab.body" "$d/out/imp.body"; then
    note "vcf.$n.same_as_ab" "same"
  else
    note "vcf.$n.same_as_ab" "differs"
  fi
}


# gentrax import vcf and stats beside PLINK 2 on one bgzipped VCF (F2, 500 individuals and the
# two parents, 10 groups), both given the same cores: import against --vcf --make-bed, stats on
# the imported file against --bfile --freq --missing on PLINK 2's own import; and the import's
# bytes against those of the commit before the import was made fast, when that binary is given
# in BENCH_OLD_GENTRAX.
PEER_CORES=6
bench_vcf_peers() {
  n=$1
  d=$DATA/peer$n
  mkdir -p "$d/out"
  [ -f "$d/x.vcf.gz" ] || {
    gen --pop F2 --loci "$n" --ind 500 --groups 10 --seed 16 --out "$d/x" --formats vcf &&
      bgzip -f -@ "$PEER_CORES" "$d/x.vcf"
  } || return 0
  c=$PEER_CORES
  [ "$(nproc)" -lt "$c" ] && c=$(nproc)
  note "peer.$n.cores" "$c"
  note "peer.$n.load" "$(cut -d' ' -f1-3 /proc/loadavg 2>/dev/null)"
  r=$(runs_for "$n")
  say "import and stats beside PLINK 2, $n sites x 500 F2 individuals, $c cores each"
  measure "peer.$n.import" "$r" "$d" "" "$B/gentrax import vcf x.vcf.gz --pop F2 --parents P1,P2 -j $c -o out/imp"
  measure "peer.$n.stats" "$r" "$d" "" "$B/gentrax stats out/imp.dat -j $c -o out/st"
  if [ -n "$PLINK2" ]; then
    measure "peer.$n.plink2_import" "$r" "$d" "" "$PLINK2 --vcf x.vcf.gz --make-bed --threads $c --out out/pl"
    measure "peer.$n.plink2_stats" "$r" "$d" "" "$PLINK2 --bfile out/pl --freq --missing --threads $c --out out/pls"
  fi
  if [ -n "${BENCH_OLD_GENTRAX:-}" ]; then
    # the same names in a folder of their own, so that the files name the same files
    mkdir -p "$d/out/old"
    (cd "$d/out" && "$BENCH_OLD_GENTRAX" import vcf ../x.vcf.gz --pop F2 --parents P1,P2 -o old/imp >/dev/null 2>&1 &&
      "$BENCH_OLD_GENTRAX" stats imp.dat -o old/st >/dev/null 2>&1)
    same=same
    for f in imp.dat imp.map imp.names.tsv st.loci.tsv st.individuals.tsv st.duplicates.tsv; do
      cmp -s "$d/out/$f" "$d/out/old/$f" || same=differs
    done
    note "peer.$n.same" "$same"
  fi
}

# gentrax clean on a whole genome (DH, 500 individuals, 20 linkage groups of 150 cM, 1 % errors)
# with its score table, beside smooth run on the 20 files of gentrax split one after another:
# the same work, since each split file holds one group and smooth writes its score table too.
bench_clean() {
  n=$1
  d=$DATA/genome$n
  mkdir -p "$d/split"
  if [ ! -f "$d/g.loc" ]; then
    gen --pop DH --loci "$n" --ind 500 --groups 20 --errors 0.01 --bare --seed 16 --out "$d/g" --formats dat,map
    (cd "$d" && "$B/gxdma" i=g.dat m=g.map o=g.loc o s >/dev/null 2>&1) || die "gxdma on $d/g.dat failed"
    rm -f "$d/g.dat"
  fi
  (cd "$d" && "$B/gentrax" split g.loc -d split >/dev/null) || die "gentrax split on $d/g.loc failed"
  # smooth on one thread, as the files would be run by hand one after another
  printf 'for f in *.LOC; do : > "${f%%.LOC}.SML"; GENTRAX_THREADS=1 "%s" "${f%%.LOC}" 0.9 > /dev/null || exit 1; done\n' \
    "$B/smooth" >"$d/split/all.sh"
  r=$(runs_for "$n")
  [ "$n" -ge 1000000 ] && r=3
  say "gentrax clean, $n loci x 500 DH individuals in 20 linkage groups"
  measure "clean.$n.gentrax" "$r" "$d" "" "$B/gentrax clean g.loc -t 0.9 -j 8 -o out.loc --scores out.scores.tsv"
  measure "clean.$n.gentrax_noscores" "$r" "$d" "" "$B/gentrax clean g.loc -t 0.9 -j 8 -o out.loc"
  measure "clean.$n.smooth20" "$r" "$d/split" "" "sh all.sh"
  # the same removals: every split file's log against the removal table
  (cd "$d" && "$B/gentrax" clean g.loc -t 0.9 -j 8 -o out.loc --removed out.removed.tsv >/dev/null 2>&1)
  mine=$(tail -n +2 "$d/out.removed.tsv" 2>/dev/null | awk -F'\t' '{print $2, $4}' | sort | md5sum)
  theirs=$(cd "$d/split" && for f in *.SML; do tail -n +2 "$f" | tr -d '\r'; done | awk '{n = $0; sub(/ +[0-9]+$/, "", n);
    i = substr($0, length(n) + 1); gsub(/ /, "", i); print n, i}' | sort | md5sum)
  if [ "$mine" = "$theirs" ]; then note "clean.$n.same" "same"; else note "clean.$n.same" "differs"; fi
  rm -f "$d/out.loc" "$d/out.scores.tsv" "$d/split/"*.PRO "$d/split/Results.txt"
}

# gentrax stats beside R/qtl's geno.table on the F2 data of 20000 loci x 500 (gxdma's output with
# the map), and gentrax plot geno of 100000 loci x 1000 F2 individuals.
bench_views() {
  d=$DATA/n20000
  say "gentrax stats and plot"
  if [ -f "$d/f2.dat" ]; then
    (cd "$d" && "$B/gxdma" i=f2.dat m=f2.map o=out/views.loc o s >/dev/null 2>&1)
    measure "views.20000.stats" "$RUNS" "$d" "" "$B/gentrax stats out/views.loc -o out/views"
    measure "views.20000.stats_j1" "$RUNS" "$d" "" "$B/gentrax stats out/views.loc -o out/views -j 1"
    if [ -n "$RQTL" ]; then
      sr=$(slow_runs_for 20000)
      measure "views.20000.rgeno_script" 1 "$d" "" "Rscript $BENCH/r/genotable.R f2.csvr $sr out/genotable.txt"
      if [ -f "$d/out/genotable.txt" ]; then
        read -r t_read t_med t_min t_max <"$d/out/genotable.txt"
        printf '%s\t%s\t%s\t%s\t\t%s\n' "views.20000.genotable" "$t_med" "$t_min" "$t_max" "$sr" >>"$RES"
      fi
    fi
  fi
  d=$DATA/plot100k
  mkdir -p "$d/out"
  if [ ! -f "$d/x.loc" ]; then
    gen --pop F2 --loci 100000 --ind 1000 --groups 10 --errors 0.01 --seed 16 --out "$d/x" --formats dat,map
    (cd "$d" && "$B/gxdma" i=x.dat m=x.map o=x.loc o s >/dev/null 2>&1 && rm -f x.dat)
  fi
  measure "views.100000.cat" "$RUNS" "$d" "" "cat x.loc > out/cat.txt"
  measure "views.100000.plot_geno" "$RUNS" "$d" "" "$B/gentrax plot geno x.loc -o out/geno.png"
  measure "views.100000.plot_geno_j1" "$RUNS" "$d" "" "$B/gentrax plot geno x.loc -o out/geno.png -j 1"
}

# ---------------------------------------------------------------- quality of smooth's removals

# scenario NAME LOCI: DH, 150 individuals, one group of 150 cM, 2 % missing, 1 % errors of which
# 30 % in runs of 2 or 3 loci; smooth at each threshold and R/qtl's two methods, scored.
quality() {
  q=$1
  d=$DATA/q$q
  mkdir -p "$d"
  [ -f "$d/q.LOC" ] || gen --pop DH --loci "$2" --ind 150 --length 150 --missing 0.02 --errors 0.01 --runs 0.3 \
    --seed 21 --out "$d/q" --formats loc,csvr,truth
  say "quality, $q: $2 loci"
  for t in $THRESHOLDS; do
    (cd "$d" && : >q.SML && "$B/smooth" q "$t" >/dev/null) || continue
    printf '%s\t%s\t%s\n' "quality.$q.smooth.$t" "score" "$("$T/benchscore" "$d/q.truth" "$d/q.SML")" >>"$RES"
  done
  if [ -n "$RQTL" ]; then
    say "  R/qtl calc.errorlod and cleanGeno (calc.errorlod grows with the square of the loci)"
    if (cd "$d" && Rscript "$BENCH/r/clean.R" q.csvr rq >rq.log 2>&1); then
      printf '%s\t%s\t%s\n' "quality.$q.errorlod" "score" "$("$T/benchscore" "$d/q.truth" "$d/rq.errorlod")" >>"$RES"
      printf '%s\t%s\t%s\n' "quality.$q.cleangeno" "score" "$("$T/benchscore" "$d/q.truth" "$d/rq.cleangeno")" >>"$RES"
      note "quality.$q.rtimes" "$(cat "$d/rq.times")"
    fi
  fi
  note "quality.$q.errors" "$(grep -vc '^;' "$d/q.truth")"
}

# ---------------------------------------------------------------- profile

profile() {
  make_data 20000
  d=$DATA/n20000
  e=$DATA/dh20000
  p=$BUILD/profile
  mkdir -p "$p"
  if command -v perf >/dev/null 2>&1 && perf record -o "$p/probe.data" true >/dev/null 2>&1; then
    say "profile with perf"
    (cd "$d" && perf record -F 10000 -o "$p/gxdma.data" "$B/gxdma" i=f2.dat m=f2.map o=out/prof.loc o s \
      >/dev/null 2>&1)
    (cd "$e" && : >dh.SML && perf record -F 10000 -o "$p/smooth.data" "$B/smooth" dh 0.9 >/dev/null 2>&1)
    for prog in gxdma smooth; do
      perf report -i "$p/$prog.data" --stdio --no-children --sort sym 2>/dev/null |
        grep '%' | grep -v '^#' | head -n 12 >"$p/$prog.sym"
      perf report -i "$p/$prog.data" --stdio --no-children --sort sym,srcline 2>/dev/null |
        grep '%' | grep -v '^#' | head -n 16 |
        awk '{f = ""; for (i = 3; i < NF; i++) f = f (f == "" ? "" : " ") $i; printf "%8s  %-44s %s\n", $1, f, $NF}' \
          >"$p/$prog.line"
    done
    PROFILER="perf record -F 10000 (samples of the CPU time; Release build with debug lines)"
  elif command -v valgrind >/dev/null 2>&1; then
    say "profile with callgrind"
    (cd "$d" && valgrind --tool=callgrind --callgrind-out-file="$p/gxdma.cg" "$B/gxdma" i=f2.dat m=f2.map \
      o=out/prof.loc o s >/dev/null 2>&1)
    (cd "$e" && : >dh.SML && valgrind --tool=callgrind --callgrind-out-file="$p/smooth.cg" "$B/smooth" dh 0.9 \
      >/dev/null 2>&1)
    for prog in gxdma smooth; do
      callgrind_annotate "$p/$prog.cg" 2>/dev/null | grep -E '^ *[0-9,]+ \(' | head -n 14 >"$p/$prog.sym"
      : >"$p/$prog.line"
    done
    PROFILER="valgrind --tool=callgrind (instructions executed)"
  else
    say "no profiler (perf or valgrind) available: profile left out"
    PROFILER=""
  fi
}

# ---------------------------------------------------------------- error LODs (gentrax clean --method errorlod)

# Speed of gentrax clean --method errorlod: F2, 3 groups x 200 loci x 300 individuals, beside
# R/qtl's calc.errorlod on the same data (same flagged points checked); 10^6 loci x 500 individuals
# on 8 threads. The quality rows use benchlod (the same library code, every cut-off in one run).
bench_errorlod() {
  d=$DATA/lodf2
  mkdir -p "$d/out"
  [ -f "$d/f2.dat" ] || gen --pop F2 --loci 600 --ind 300 --groups 3 --missing 0.02 --errors 0.01 --seed 31 \
    --out "$d/f2" --formats dat,map,csvr,truth
  (cd "$d" && "$B/gxdma" i=f2.dat m=f2.map o=f2.loc o s >/dev/null) || die "gxdma failed on $d/f2.dat"
  say "error LODs, F2 600 loci x 300 individuals"
  clean="$B/gentrax clean f2.loc --method errorlod -o out/c.loc --removed out/c.tsv"
  measure "lod.f2.gentrax" "$RUNS" "$d" "" "$clean -j 1"
  measure "lod.f2.gentrax8" "$RUNS" "$d" "" "$clean -j 8"
  tail -n +2 "$d/out/c.tsv" | awk -F'\t' '{print $2, $4}' >"$d/out/g.3"
  if [ -n "$RQTL" ]; then
    measure "lod.f2.rqtl" "$SLOW_RUNS" "$d" "" "Rscript $BENCH/r/lodtime.R f2.csvr out/r f2 A,H,B"
    [ -f "$d/out/r.time" ] && note "lod.f2.rinside" "$(cat "$d/out/r.time")"
    if sort "$d/out/g.3" | cmp -s - "$(sort "$d/out/r.3" >"$d/out/r.sorted" && echo "$d/out/r.sorted")"; then
      note "lod.f2.same" "the same $(wc -l <"$d/out/g.3") points as calc.errorlod"
    else
      note "lod.f2.same" "NOT the same points as calc.errorlod"
    fi
  fi
  note "lod.f2.score" "$("$T/benchscore" "$d/f2.truth" "$d/out/g.3")"
  d=$DATA/lodbig
  mkdir -p "$d/out"
  if [ ! -f "$d/big.loc" ]; then
    gen --pop F2 --loci 1000000 --ind 500 --groups 10 --missing 0.02 --errors 0.01 --seed 32 --out "$d/big" \
      --formats dat,map
    (cd "$d" && "$B/gxdma" i=big.dat m=big.map o=big.loc o s >/dev/null && rm -f big.dat) || die "gxdma failed on $d/big.dat"
  fi
  say "error LODs, F2 10^6 loci x 500 individuals"
  measure "lod.big.gentrax8" 1 "$d" "" "$B/gentrax clean big.loc --method errorlod -j 8 -o out/c.loc --removed out/c.tsv"
  rm -f "$d/out/c.loc" "$d/out/c.tsv"
}

# lod_score KEY TRUTH FLAGGED: the benchscore figures of one method on one set.
lod_score() { [ -f "$3" ] && printf '%s\t%s\t%s\n' "$1" "score" "$("$T/benchscore" "$2" "$3")" >>"$RES"; }

# Quality of the error LODs: crosses simulated by R/qtl (BC, F2, RIL by selfing and by sib mating;
# 2 groups of 100 cM, 40 or 200 markers each, 150 individuals, 2 % missing, 1 % independent errors)
# with R/qtl's calc.errorlod and cleanGeno; and benchgen's DH and F2 with 30 % of the errors in
# runs of 2 or 3 loci (the sets of smooth's quality rows), with smooth where it applies.
quality_errorlod() {
  for set in bc.40 bc.200 f2.40 f2.200 riself.40 riself.200 risib.40 risib.200; do
    type=${set%.*} nmar=${set#*.}
    d=$DATA/lodq/$set
    mkdir -p "$d"
    say "error-LOD quality, $type, 2 x $nmar markers"
    if [ -n "$RQTL" ] && [ ! -f "$d/s.times" ]; then
      Rscript "$BENCH/r/simlod.R" "$type" 2 "$nmar" 150 41 "$d/s" >"$d/r.log" 2>&1 || continue
    fi
    [ -f "$d/s.dat" ] || continue
    (cd "$d" && "$B/gxdma" i=s.dat m=s.map o=s.loc o s >/dev/null) || continue
    sib=""
    [ "$type" = risib ] && sib=--sib
    "$T/benchlod" "$d/s.loc" $sib -j 1 --lod 2,3,4 --out "$d/g" || continue
    for L in 2 3 4; do
      lod_score "lodq.$set.gentrax.$L" "$d/s.truth" "$d/g.$L"
      lod_score "lodq.$set.rqtl.$L" "$d/s.truth" "$d/s.r$L"
    done
    lod_score "lodq.$set.cleangeno" "$d/s.truth" "$d/s.cleangeno"
    note "lodq.$set.errors" "$(grep -vc '^;' "$d/s.truth")"
    note "lodq.$set.rtimes" "$(cat "$d/s.times")"
  done
  for set in dh.300 dh.1000 f2.300 f2.1000 cp.300; do
    type=${set%.*} n=${set#*.}
    pop=DH
    [ "$type" = f2 ] && pop=F2
    [ "$type" = cp ] && pop=CP
    d=$DATA/lodq/runs.$set
    mkdir -p "$d"
    say "error-LOD quality, $pop with runs of errors, $n loci"
    fm=dat,map,csvr,truth
    [ "$pop" = DH ] && fm=$fm,loc
    [ -f "$d/q.dat" ] || gen --pop "$pop" --loci "$n" --ind 150 --length 150 --missing 0.02 --errors 0.01 --runs 0.3 \
      --seed 21 --out "$d/q" --formats "$fm"
    (cd "$d" && "$B/gxdma" i=q.dat m=q.map o=q.gx.loc o s >/dev/null) || continue
    "$T/benchlod" "$d/q.gx.loc" -j 1 --lod 2,3,4 --out "$d/g" || continue
    for L in 2 3 4; do lod_score "lodq.runs.$set.gentrax.$L" "$d/q.truth" "$d/g.$L"; done
    if [ "$pop" = DH ]; then
      for t in 0.5 0.9; do
        (cd "$d" && : >q.SML && "$B/smooth" q "$t" >/dev/null) && lod_score "lodq.runs.$set.smooth.$t" "$d/q.truth" "$d/q.SML"
      done
    fi
    # R/qtl's calc.errorlod grows with the square of the loci per group: the F2 of 1000 loci is left out
    if [ -n "$RQTL" ] && [ "$pop" != CP ] && { [ "$pop" = DH ] || [ "$n" -le 300 ]; }; then
      g=A,B
      [ "$pop" = F2 ] && g=A,H,B
      (cd "$d" && Rscript "$BENCH/r/lodtime.R" q.csvr r "$type" "$g" >r.log 2>&1) &&
        lod_score "lodq.runs.$set.rqtl.3" "$d/q.truth" "$d/r.3" && note "lodq.runs.$set.rtime" "$(cat "$d/r.time")"
    fi
    note "lodq.runs.$set.errors" "$(grep -vc '^;' "$d/q.truth")"
  done
}



# ---------------------------------------------------------------- the run-aware error model (gentrax clean --method hmm)

# HMM_SETS: TYPE.SPACING of the crosses R/qtl simulates for the run-aware model's quality rows
# (2 chromosomes of 100 cM, 200 individuals, 3 % missing; three error models on each clean cross).
HMM_SETS="bc.0.5 bc.5 dh.0.5 dh.5 f2.1 f2.5 riself.1 riself.5 risib.1 risib.5"
HMM_MODELS="single runs mixed"

# removed_points TSV OUT: the points of a removal table of gentrax clean, "locus individual".
removed_points() { tail -n +2 "$1" | awk -F'\t' '{print $2, $4}' >"$2"; }

# Speed of the run-aware model beside calc.errorlod on a cross of the size where calc.errorlod
# takes tens of seconds: R/qtl's F2, 2 chromosomes of 100 cM at 0.2 cM (1002 loci), 300
# individuals, the mixed errors; gentrax on one thread, the learning of the rates included.
speed_hmm() {
  d=$DATA/hmmspeed
  mkdir -p "$d"
  say "run-aware model speed, F2 1002 loci x 300 individuals"
  if [ ! -f "$d/s.mixed.times" ]; then
    Rscript "$BENCH/r/simruns.R" f2 0.2 300 71 "$d/s" mixed >"$d/r.log" 2>&1 || { say "  simruns.R failed"; return 0; }
  fi
  (cd "$d" && "$B/gxdma" i=s.mixed.dat m=s.mixed.map o=s.loc o s >/dev/null) || return 0
  measure "hmmspeed.hmm" "$RUNS" "$d" "" "$B/gentrax clean s.loc --method hmm -j 1 -o h.loc --removed h.tsv"
  measure "hmmspeed.hmm8" "$RUNS" "$d" "" "$B/gentrax clean s.loc --method hmm -j 8 -o h.loc --removed h.tsv"
  measure "hmmspeed.errorlod" "$RUNS" "$d" "" "$B/gentrax clean s.loc --method errorlod -j 1 -o e.loc --removed e.tsv"
  removed_points "$d/h.tsv" "$d/h.pts"
  lod_score "hmmspeed.score" "$d/s.mixed.truth" "$d/h.pts"
  note "hmmspeed.rtime" "$(cut -d' ' -f1 "$d/s.mixed.times")"
}

quality_hmm() {
  [ -n "$RQTL" ] || { say "R/qtl not available: the run-aware model's quality rows are left out"; return 0; }
  note run.hmm_sets "$HMM_SETS"
  speed_hmm
  for set in $HMM_SETS; do
    type=${set%%.*} sp=${set#*.}
    d=$DATA/hmmq/$set
    mkdir -p "$d"
    say "run-aware model quality, $type, markers $sp cM apart"
    if [ ! -f "$d/s.mixed.times" ]; then
      seed=$(printf '%s' "$set" | cksum | cut -d' ' -f1)
      Rscript "$BENCH/r/simruns.R" "$type" "$sp" 200 "$((seed % 100000))" "$d/s" >"$d/r.log" 2>&1 || { say "  simruns.R failed"; continue; }
    fi
    ri=""
    [ "$type" = risib ] && ri="--ri-mating sib"
    for m in $HMM_MODELS; do
      k=hmmq.$set.$m
      (cd "$d" && "$B/gxdma" i=s.$m.dat m=s.$m.map o=s.$m.loc o s >/dev/null) || continue
      measure "$k.hmmtime" "$RUNS" "$d" "" "$B/gentrax clean s.$m.loc --method hmm $ri -j 1 -o h.$m.loc --removed h.$m.tsv"
      (cd "$d" && "$B/gentrax" clean "s.$m.loc" --method hmm $ri -j 1 -o "h.$m.loc" --removed "h.$m.tsv" >"h.$m.txt")
      removed_points "$d/h.$m.tsv" "$d/h.$m"
      lod_score "$k.hmm" "$d/s.$m.truth" "$d/h.$m"
      note "$k.rates" "$(awk '$1 == "all" && NF == 6 {print $2, $3, $4}' "$d/h.$m.txt")"
      (cd "$d" && "$B/gentrax" clean "s.$m.loc" --method hmm --cut f1 $ri -j 1 -o "f.$m.loc" --removed "f.$m.tsv" >"f.$m.txt")
      removed_points "$d/f.$m.tsv" "$d/f.$m"
      lod_score "$k.hmmf1" "$d/s.$m.truth" "$d/f.$m"
      note "$k.f1cut" "$(sed -n 's/.*posterior of an error above \([0-9.]*\).*/\1/p' "$d/f.$m.txt" | head -n 1)"
      sib=""
      [ "$type" = risib ] && sib=--sib
      "$T/benchlod" "$d/s.$m.loc" $sib -j 1 --lod 2,3 --out "$d/e.$m" || continue
      for L in 2 3; do
        lod_score "$k.errorlod.$L" "$d/s.$m.truth" "$d/e.$m.$L"
        lod_score "$k.rqtl.$L" "$d/s.$m.truth" "$d/s.$m.r$L"
      done
      lod_score "$k.cleangeno" "$d/s.$m.truth" "$d/s.$m.cleangeno"
      if [ "$type" != f2 ]; then
        for t in 0.5 0.9; do
          (cd "$d" && "$B/gentrax" clean "s.$m.loc" -t "$t" -o "sm.$m.loc" --removed "sm.$m.tsv" >/dev/null) &&
            removed_points "$d/sm.$m.tsv" "$d/sm.$m.$t" && lod_score "$k.smooth.$t" "$d/s.$m.truth" "$d/sm.$m.$t"
        done
      fi
      note "$k.rtimes" "$(cat "$d/s.$m.times")"
      note "$k.errors" "$(grep -vc '^;' "$d/s.$m.truth")"
    done
  done
}

# ---------------------------------------------------------------- the facts of the run

# note_run: what the report says about the machine and the run, as notes of $RES, so that
# bench/report.sh gives the same report from the same results file.
note_run() {
  note run.start "$START"
  note run.sizes "$SIZES"
  note run.thresholds "$THRESHOLDS"
  note run.clean_size "$CLEAN_SIZE"
  note run.large "$LARGE"
  note run.quality "$QUALITY"
  note run.profile "$PROFILE"
  note run.profiler "${PROFILER:-}"
  note run.runs "$RUNS"
  note run.load_start "$LOAD_START"
  note run.load_end "$(cut -d' ' -f1-3 /proc/loadavg 2>/dev/null || echo unknown)"
  note run.cpu "$(awk -F': ' '/model name/ {print $2; exit}' /proc/cpuinfo 2>/dev/null)"
  note run.cores "$(nproc)"
  note run.memory "$(awk '/MemTotal/ {printf "%.0f GiB", $2 / 1048576}' /proc/meminfo 2>/dev/null)"
  commit=$(git -C "$ROOT" rev-parse --short HEAD 2>/dev/null || echo unknown)
  dirty=$(git -C "$ROOT" status --porcelain -- . ':!bench' 2>/dev/null | wc -l)
  [ "$dirty" -gt 0 ] && commit="$commit with $dirty changed or new files outside bench/"
  note run.commit "$commit"
  note run.compiler "$(c++ --version 2>/dev/null | head -n 1)"
  timer="bench's own timer (bench/timer.cpp)"
  [ -n "$HYPERFINE" ] && timer=$(hyperfine --version)
  note run.timer "$timer"
  plink="PLINK 1.9 not available"
  [ -n "$PLINK" ] && plink=$($PLINK --version 2>/dev/null | head -n 1)
  [ -n "$PLINK2" ] && plink="$plink; $($PLINK2 --version 2>/dev/null | head -n 1)"
  note run.plink "$plink"
  rqtl="R/qtl not available"
  [ -n "$RQTL" ] && rqtl="R/qtl $(Rscript -e 'cat(as.character(packageVersion("qtl")))' 2>/dev/null) on $(R --version 2>/dev/null | head -n 1)"
  note run.rqtl "$rqtl"
  note dhw.input_kib "$(( $(stat -c %s "$DATA/dhw/dh.LOC" 2>/dev/null || echo 0) / 1024 ))"
}

# ---------------------------------------------------------------- the run

mkdir -p "$BUILD" "$DATA"
install_missing
find_tools
build
if [ "$ONLY_HMM" = 1 ]; then
  RES=$BUILD/results-hmm.tsv
  : >"$RES"
  quality_hmm
  note run.runs "$RUNS"
  # the section replaces its old self (up to the next section or the notes), or goes before the notes
  sh "$BENCH/report.sh" "$RES" --section hmm | sed '1{/^$/d}' >"$BUILD/hmm.md" || die "the report could not be written"
  awk -v sec="$BUILD/hmm.md" '
    function put() { while ((getline l < sec) > 0) print l; done = 1 }
    /^## The run-aware error model/ { skip = 1; next }
    skip && (/^## / || /^<!-- notes below/) { skip = 0; put(); print ""; }
    !done && /^<!-- notes below/ { put(); print "" }
    !skip { print }
    END { if (!done) put() }' "$OUT" >"$OUT.tmp" && mv "$OUT.tmp" "$OUT"
  cat "$BUILD/hmm.md"
  say "results written to $OUT"
  exit 0
fi
: >"$RES"
for n in $SIZES; do
  make_data "$n"
  bench_conversion "$n"
  bench_smoothing "$n"
  bench_import "$n"
done
bench_gxdma_large
bench_scaling
PEER_SIZES=200000
[ "$GENOME" = 1 ] && PEER_SIZES="200000 1000000"
note run.peer_sizes "$PEER_SIZES"
for n in $PEER_SIZES; do bench_vcf_peers "$n"; done
CLEAN_SIZE=100000
[ "$GENOME" = 1 ] && CLEAN_SIZE=1000000
bench_clean "$CLEAN_SIZE"
case " $SIZES " in *" 20000 "*) bench_views ;; esac
[ "$WIDE" = 1 ] && bench_smooth_wide
if [ "$QUALITY" = 1 ]; then
  quality dense 1000
  quality sparse 300
fi
bench_errorlod
[ "$QUALITY" = 1 ] && quality_errorlod
[ "$QUALITY" = 1 ] && quality_hmm
[ "$PROFILE" = 1 ] && profile
# gentrax map: quality beside R/qtl, speed beside est.rf, the whole chain (bench/map.sh)
[ "$MAPS" = 1 ] && GENTRAX_THREADS=$JOBS sh "$BENCH/map.sh" --build "$BUILD"
note_run
sh "$BENCH/report.sh" "$RES" "$OUT" || die "the report could not be written"
[ "$MAPS" = 1 ] && [ -f "$BUILD/map/section.md" ] && { printf '\n'; cat "$BUILD/map/section.md"; } >>"$OUT"
say ""
sed -n '/^Ratios of the same job/,/^Other population types/p' "$OUT" | sed '$d'
sed -n '/^| loci | cleanGeno/,/^$/p' "$OUT"
sed -n '/^## Targets/,/^## Quality/p' "$OUT" | sed '$d'
say "results written to $OUT"
