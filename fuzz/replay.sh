#!/usr/bin/env bash
# Replays the saved fuzzing inputs through the built programs: every file of fuzz/corpus/<target>/
# and fuzz/regressions/<target>/ runs once, as the fuzzer ran it. A crash (a signal), a sanitizer
# report (anything on standard error: the programs write nothing there) or a run past the time
# limit fails the replay; every exit status is a normal end.
#
#   replay.sh --bin DIR                            all targets, all saved inputs
#   replay.sh --bin DIR --target T                 one target
#   replay.sh --bin DIR --target T --input FILE    one input, with its output shown
# GENTRAX_REPLAY_FOLDERS="seeds" replays the seed corpora instead.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

bin= only= one= limit=${GENTRAX_REPLAY_TIMEOUT:-10}
while (($#)); do
  case $1 in
    --bin) bin=$(cd "$2" && pwd); shift 2 ;;
    --target) only=$2; shift 2 ;;
    --input) one=$(realpath "$2"); shift 2 ;;
    *) echo "usage: replay.sh --bin DIR [--target NAME [--input FILE]]" >&2; exit 2 ;;
  esac
done
[[ -n $bin ]] || { echo "replay.sh: --bin is required" >&2; exit 2; }
[[ -z $one || -n $only ]] || { echo "replay.sh: --input needs --target" >&2; exit 2; }

# the defaults of a sanitizer build, except that a report must be told apart from exit status 1
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:malloc_limit_mb=2048:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
unset GXDIR

work=$(mktemp -d /tmp/gentrax-replay-XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0 runs=0

# Runs one input of the loaded target; prints a line and counts it when it is a finding.
replay_one() {
  local target=$1 file=$2 show=$3 scratch status
  scratch=$(mktemp -d "$work/run-XXXXXX")
  lay_scratch "$scratch"
  local stdin=/dev/null
  if [[ $T_INPUT == - ]]; then stdin=$file; else cp "$file" "$scratch/$T_INPUT"; fi
  (cd "$scratch" && exec timeout -s KILL "$limit" "$bin/$T_PROGRAM" "${T_ARGS[@]}" \
      <"$stdin" >"$work/stdout" 2>"$work/stderr")
  status=$?
  runs=$((runs + 1))
  local why=
  if ((status == 137)); then why="no end within $limit s (or killed)"
  elif ((status > 128 && status <= 128 + 64)); then why="ended by signal $((status - 128))"  # 203 is smooth's own
  elif [[ -s $work/stderr ]]; then why="wrote to standard error (sanitizer report?)"
  fi
  if [[ -n $show ]]; then
    echo "== exit status $status"; echo "== stdout"; head -c 4000 "$work/stdout"
    echo; echo "== stderr"; cat "$work/stderr"
  fi
  if [[ -n $why ]]; then
    failures=$((failures + 1))
    echo "FAIL $target ${file#"$FUZZ_DIR"/}: $why"
    [[ -n $show ]] || head -n 20 "$work/stderr"
  fi
  rm -rf "$scratch"
}

if [[ -n $one ]]; then
  load_target "$only" || { echo "replay.sh: no target $only" >&2; exit 2; }
  replay_one "$only" "$one" show
  exit $((failures > 0))
fi

for target in $(target_names); do
  [[ -z $only || $only == "$target" ]] || continue
  load_target "$target"
  [[ -x $bin/$T_PROGRAM ]] || { echo "FAIL $target: $bin/$T_PROGRAM not built"; failures=$((failures + 1)); continue; }
  for folder in ${GENTRAX_REPLAY_FOLDERS:-corpus regressions}; do
    [[ -d $FUZZ_DIR/$folder/$target ]] || continue
    for file in "$FUZZ_DIR/$folder/$target"/*; do
      [[ -f $file ]] && replay_one "$target" "$file" ""
    done
  done
done
echo "replayed $runs inputs, $failures failures"
exit $((failures > 0))
