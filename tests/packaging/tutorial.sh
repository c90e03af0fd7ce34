#!/bin/sh
# The README's quick start and then its tutorial, run as written, in that order, as a user
# would run them in the source tree (here a copy of examples/ with the built programs in
# build/bin): the job of the quick start (the first command after the build) must succeed and
# leave examples/ as it was; the tutorial's ```sh block (PATH and the folder to work in) is run
# next, and in the folder it leaves, every line "$ command" of every ```console block of
# README.md is run (sh, the built programs first on PATH), must succeed, and must print, on
# standard output and standard error together, the lines that follow it up to the next command
# or the end of the block. A line "..." stands for any number of lines.
#   tutorial.sh BIN_DIR SOURCE_DIR
set -u
bin=$(cd "$1" && pwd)
src=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
tree=$tmp/tree
mkdir -p "$tree/build" "$tmp/t"
cp -R "$src/examples" "$tree/examples"
rm -f "$tree"/examples/*.loc  # left by an earlier quick start of the README, which wrote there
ln -s "$bin" "$tree/build/bin"
ls -R "$tree/examples" >"$tmp/examples.before"

# the quick start: what follows the build on the first line of the README's first ```sh block
quick=$(awk '/^```sh$/ { getline; print; exit }' "$src/README.md" | sed -n 's/.*cmake --build build -j 4 && //p')
[ -n "$quick" ] || { echo "README.md: no quick start after 'cmake --build build -j 4 && '"; exit 1; }
(cd "$tree" && sh -c "$quick") >"$tmp/quick.out" 2>&1 || { echo "the quick start fails: $quick"; cat "$tmp/quick.out"; exit 1; }
ls -R "$tree/examples" >"$tmp/examples.after"
cmp -s "$tmp/examples.before" "$tmp/examples.after" || { echo "the quick start writes into examples/:"; diff "$tmp/examples.before" "$tmp/examples.after"; exit 1; }

# the tutorial's setting up: its ```sh block, run in the tree; the folder it ends in is the
# one the tutorial works in (mktemp's folders made below $tmp)
setup=$(awk '/^## Tutorial/ { t = 1 } t && /^```sh$/ { s = 1; next } s && /^```/ { exit } s { print }' "$src/README.md")
[ -n "$setup" ] || { echo "README.md: the tutorial has no \`\`\`sh block"; exit 1; }
work=$(cd "$tree" && TMPDIR="$tmp/t" sh -c "$setup
pwd" 2>"$tmp/setup.err" | tail -n 1)
[ -d "$work" ] && [ -f "$work/barley.dat" ] || { echo "the tutorial's setting up fails:"; printf '%s\n' "$setup"; cat "$tmp/setup.err"; exit 1; }

# the blocks, cut into files: cmd.N (the command) and want.N (what it prints)
awk -v dir="$tmp" '
  /^```console$/ { inblock = 1; next }
  /^```/ { inblock = 0; next }
  !inblock { next }
  /^\$ / { n++; print substr($0, 3) > (dir "/cmd." n); printf "" > (dir "/want." n); next }
  n { print > (dir "/want." n) }
  END { print n > (dir "/count") }' "$src/README.md"
count=$(cat "$tmp/count")
[ "$count" -gt 0 ] || { echo "README.md has no tutorial commands"; exit 1; }

# lines of want match lines of got, a "..." line matching any run of lines (up to the next match)
matches() {
  awk 'NR == FNR { want[++w] = $0; next } { got[++g] = $0 }
    END {
      i = 1; j = 1
      while (i <= w) {
        if (want[i] == "...") {
          if (i == w) exit 0
          while (j <= g && got[j] != want[i + 1]) j++
          if (j > g) exit 1
          i++; continue
        }
        if (j > g || got[j] != want[i]) exit 1
        i++; j++
      }
      exit j <= g
    }' "$1" "$2"
}

bad=0
k=1
while [ "$k" -le "$count" ]; do
  cmd=$(cat "$tmp/cmd.$k")
  (cd "$work" && PATH="$bin:$PATH" sh -c "$cmd") >"$tmp/got.$k" 2>&1
  rc=$?
  if [ "$rc" -ne 0 ]; then
    echo "\$ $cmd: exit status $rc"; cat "$tmp/got.$k"; bad=1
  elif ! matches "$tmp/want.$k" "$tmp/got.$k"; then
    echo "\$ $cmd: prints"; cat "$tmp/got.$k"; echo "where the README shows"; cat "$tmp/want.$k"; bad=1
  fi
  k=$((k + 1))
done
[ "$bad" = 0 ] && echo "tutorial: the quick start, then $count commands as the README shows them"
exit "$bad"
