#!/usr/bin/env bash
# Coverage-guided fuzzing of the readers of gxdma, smooth and Tailcut with AFL++.
#
#   fuzz/run.sh [TARGET|all] [MINUTES]   fuzz one target, or all at once, for MINUTES (10)
#   fuzz/run.sh save [TARGET|all]        minimise the queues of the last run into fuzz/corpus/
#   fuzz/run.sh summary [TARGET|all]     the figures and findings of the last run
#   fuzz/run.sh list                     the targets
#   fuzz/run.sh build                    only build the instrumented programs
#
# The programs are built with the fuzzing compiler, AddressSanitizer and UndefinedBehaviorSanitizer
# in FUZZ_BUILD (default: build-fuzz beside this folder). The fuzzer runs the real program on
# every input through its fork server, so the exit of a fatal error is a normal end; a crash, a
# sanitizer report (an abort) or a run past the time-out is a finding. Work folders, queues and
# findings go to FUZZ_WORK (default <FUZZ_BUILD>/runs/<target>).
set -eu
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

ROOT=$(cd "$FUZZ_DIR/.." && pwd)
BUILD=${FUZZ_BUILD:-$ROOT/build-fuzz}
WORK=${FUZZ_WORK:-$BUILD/runs}  # not below /tmp: afl-cmin refuses to work there
BIN=$BUILD/bin
TIMEOUT_MS=${FUZZ_TIMEOUT_MS:-1000}
PROGRAMS=(gxdma gxdma-fuzz-driver smooth smooth-fixed-count smooth-one-line Tailcut)

ensure_tools() {
  local tool missing=
  for tool in afl-fuzz afl-clang-fast++ afl-cmin; do command -v "$tool" >/dev/null || missing=1; done
  [[ -z $missing ]] && return
  echo "run.sh: installing AFL++ (Debian package afl++)"
  local sudo=
  ((EUID == 0)) || sudo=sudo
  $sudo apt-get update && $sudo apt-get install -y afl++ cmake
}

build() {
  ensure_tools
  cmake -S "$FUZZ_DIR" -B "$BUILD" -DCMAKE_CXX_COMPILER=afl-clang-fast++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DGENTRAX_SANITIZE=ON -DGENTRAX_TESTS=OFF >/dev/null
  cmake --build "$BUILD" --target "${PROGRAMS[@]}" -j8
}

sanitizer_env() {
  # malloc_limit_mb: no input of a megabyte may make a program ask for a gigabyte
  export ASAN_OPTIONS=abort_on_error=1:symbolize=0:detect_leaks=0:malloc_limit_mb=1024:allocator_may_return_null=1
  export UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:symbolize=0
  export AFL_NO_UI=1 AFL_SKIP_CPUFREQ=1
  unset GXDIR
}

# The fuzzer's command for the loaded target, run from its scratch folder.
afl_input_args() {
  if [[ $T_INPUT != - ]]; then AFL_FILE=(-f "$1/$T_INPUT"); else AFL_FILE=(); fi
}

start_target() {
  local target=$1 minutes=$2 dir=$WORK/$1
  load_target "$target" || { echo "run.sh: no target $target" >&2; exit 2; }
  rm -rf "$dir"
  mkdir -p "$dir/scratch" "$dir/in"
  local folder file
  for folder in seeds corpus regressions; do
    [[ -d $FUZZ_DIR/$folder/$target ]] || continue
    for file in "$FUZZ_DIR/$folder/$target"/*; do [[ -f $file ]] && cp "$file" "$dir/in/$folder-${file##*/}"; done
  done
  lay_scratch "$dir/scratch"
  afl_input_args "$dir/scratch"
  (cd "$dir/scratch" && exec afl-fuzz -i "$dir/in" -o "$dir/out" -V $((minutes * 60)) -t "$TIMEOUT_MS" \
      "${AFL_FILE[@]}" -- "$BIN/$T_PROGRAM" "${T_ARGS[@]}") >"$dir/afl.log" 2>&1 &
  echo "run.sh: $target fuzzing for $minutes min (pid $!, log $dir/afl.log)"
  PIDS+=($!)
}

stat_of() { sed -n "s/^$2 *: *//p" "$1" | head -n 1; }

summary() {
  echo "| target | minutes | executions | corpus (paths) | edges | crashes | hangs |"
  echo "|---|---|---|---|---|---|---|"
  local target stats
  for target in "$@"; do
    stats=$WORK/$target/out/default/fuzzer_stats
    if [[ ! -f $stats ]]; then echo "| $target | did not run: see $WORK/$target/afl.log |||||"; continue; fi
    echo "| $target | $(($(stat_of "$stats" run_time) / 60)) | $(stat_of "$stats" execs_done) |" \
      "$(stat_of "$stats" corpus_count) | $(stat_of "$stats" edges_found) of $(stat_of "$stats" total_edges) |" \
      "$(stat_of "$stats" saved_crashes) | $(stat_of "$stats" saved_hangs) |"
  done
  for target in "$@"; do
    for file in "$WORK/$target/out/default/crashes"/id:*; do
      [[ -f $file ]] && echo "finding: $target crash $file"
    done
    for file in "$WORK/$target/out/default/hangs"/id:*; do
      [[ -f $file ]] || continue
      if [[ $target == smooth-* ]] && declared_work "$target" "$file"; then
        echo "slow, not stuck: $target $file (declared $DECLARED)"
      else
        echo "finding: $target hang $file"
      fi
    done
  done
  return 0
}

# smooth writes a line for each of the nloc loci of its header, nind points each, also past
# the end of the input: a header may ask for hours of work (its counts are 32-bit). A time-out
# of an input whose counts ask for a million points or more is that work, not a hang. The
# counts are read as smooth reads them.
declared_work() {
  local lead=7
  [[ $1 == smooth-one-line ]] && lead=0
  DECLARED=$(python3 - "$2" "$lead" <<'PY'
import re, sys
data = open(sys.argv[1], 'rb').read().split(b'\x1a')[0]
pos = 0
def skip_line():
    global pos
    m = re.compile(rb'[^\r\n]*(\r\n|\r|\n)?').match(data, pos)
    pos = m.end()
def count():
    global pos
    m = re.compile(rb'[^\r\n]{0,6}').match(data, pos)
    pos = m.end()
    while pos < len(data) and data[pos] <= 32:
        pos += 1
    m = re.compile(rb'[^\x00-\x20]*').match(data, pos)
    pos = m.end()
    skip_line()
    return int(m.group()) if re.fullmatch(rb'[+-]?[0-9]+', m.group()) else None
for _ in range(int(sys.argv[2]) + 2):
    skip_line()
nloc, nind = count(), count()
if nloc is not None and nind is not None:
    print('nloc %d, nind %d' % (nloc, nind))
    sys.exit(0 if nloc * nind >= 10**6 else 1)
sys.exit(1)
PY
)
}

# afl-cmin keeps the smallest set of queue entries with the same coverage; of those, at most
# FUZZ_KEEP (40) are saved, chosen greedily: each next one adds the most coverage not yet kept.
save_target() {
  local target=$1 dir=$WORK/$1
  load_target "$target"
  [[ -d $dir/out/default/queue ]] || { echo "run.sh: no queue for $target in $dir" >&2; return 1; }
  rm -rf "$dir/min" "$dir/maps" "$dir/scratch" && mkdir -p "$dir/scratch"
  lay_scratch "$dir/scratch"
  afl_input_args "$dir/scratch"
  (cd "$dir/scratch" && afl-cmin -i "$dir/out/default/queue" -o "$dir/min" -t "$TIMEOUT_MS" \
      "${AFL_FILE[@]}" -- "$BIN/$T_PROGRAM" "${T_ARGS[@]}") >"$dir/cmin.log" 2>&1 ||
    { echo "run.sh: minimising $target failed, see $dir/cmin.log" >&2; return 1; }
  # the coverage of each (afl-showmap here takes no -f: the input is laid by hand)
  mkdir -p "$dir/maps"
  local file stdin
  for file in "$dir/min"/*; do
    stdin=$file
    if [[ $T_INPUT != - ]]; then cp "$file" "$dir/scratch/$T_INPUT"; stdin=/dev/null; fi
    (cd "$dir/scratch" && afl-showmap -q -e -o "$dir/maps/${file##*/}" -t "$TIMEOUT_MS" \
        -- "$BIN/$T_PROGRAM" "${T_ARGS[@]}" <"$stdin") >>"$dir/cmin.log" 2>&1 || true
  done
  rm -rf "$FUZZ_DIR/corpus/$target" && mkdir -p "$FUZZ_DIR/corpus/$target"
  python3 - "$dir/maps" "$dir/min" "${FUZZ_KEEP:-40}" "$FUZZ_DIR/corpus/$target" <<'PY'
import os, shutil, sys
maps, inputs, keep, out = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
cover = {f: set(open(os.path.join(maps, f)).read().split()) for f in os.listdir(maps)}
everything = set().union(*cover.values()) if cover else set()
kept, covered = [], set()
while cover and len(kept) < keep:
    best = max(sorted(cover), key=lambda f: (len(cover[f] - covered), -os.path.getsize(os.path.join(inputs, f))))
    if not cover[best] - covered:
        break
    kept.append(best)
    covered |= cover.pop(best)
for n, f in enumerate(kept, 1):
    shutil.copy(os.path.join(inputs, f), os.path.join(out, '%03d' % n))
print('run.sh: %s: %d of %d minimised inputs saved, %d of %d edges' %
      (os.path.basename(out), len(kept), len(kept) + len(cover), len(covered), len(everything)))
PY
}

selected() { if [[ $1 == all ]]; then target_names; else echo "$1"; fi; }

cmd=${1:-all}
case $cmd in
  list) target_names ;;
  summary)
    # shellcheck disable=SC2046
    summary $(selected "${2:-all}") ;;
  build) build ;;
  save)
    sanitizer_env
    for target in $(selected "${2:-all}"); do save_target "$target"; done ;;
  *)
    minutes=${2:-10}
    build
    sanitizer_env
    PIDS=()
    targets=$(selected "$cmd")
    for target in $targets; do start_target "$target" "$minutes"; done
    wait "${PIDS[@]}" || true
    # shellcheck disable=SC2086
    summary $targets | tee "$WORK/summary.md" ;;
esac
