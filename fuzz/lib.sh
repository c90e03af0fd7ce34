# Shared by run.sh and replay.sh: the target table and the laying of a target's scratch folder.
# shellcheck shell=bash

FUZZ_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

trim() {
  local s=$1
  s=${s#"${s%%[![:space:]]*}"}
  printf '%s' "${s%"${s##*[![:space:]]}"}"
}

# The names of all targets, one a line.
target_names() {
  local name rest
  while IFS='|' read -r name rest; do
    name=$(trim "$name")
    [[ -z $name || $name == \#* ]] && continue
    printf '%s\n' "$name"
  done <"$FUZZ_DIR/targets"
}

# Sets T_PROGRAM, T_ARGS (array), T_INPUT and T_FIXED (array) for target $1; false if unknown.
load_target() {
  local name program args input fixed
  while IFS='|' read -r name program args input fixed; do
    name=$(trim "$name")
    [[ $name == "$1" ]] || continue
    T_PROGRAM=$(trim "$program")
    read -r -a T_ARGS <<<"$args"
    T_INPUT=$(trim "$input")
    read -r -a T_FIXED <<<"$fixed"
    return 0
  done <"$FUZZ_DIR/targets"
  return 1
}

# Lays the fixed files of the loaded target into the empty folder $1. For the driver the file
# set is handed over in GENTRAX_FUZZ_FILES instead, and the driver lays it before every run.
lay_scratch() {
  local dir=$1 word
  export GENTRAX_FUZZ_SCRATCH=$dir
  unset GENTRAX_FUZZ_FILES
  for word in "${T_FIXED[@]}"; do
    if [[ $word == *'->'* ]]; then
      ln -s "${word#*->}" "$dir/${word%%->*}"
    elif [[ $T_PROGRAM == gxdma-fuzz-driver ]]; then
      export GENTRAX_FUZZ_FILES=$FUZZ_DIR/$word
    else
      cp "$FUZZ_DIR/$word"/* "$dir"/
    fi
  done
  if [[ $T_PROGRAM == gxdma-fuzz-driver && -z ${GENTRAX_FUZZ_FILES:-} ]]; then
    export GENTRAX_FUZZ_FILES=$dir
  fi
}
