#!/bin/sh
# The README's tutorial, run as written: in every ```console block of README.md a line
# "$ command" is run (sh, in a temporary copy of examples/, the built programs first on PATH),
# must succeed, and must print, on standard output and standard error together, the lines
# that follow it up to the next command or the end of the block. A line "..." stands for any
# number of lines.
#   tutorial.sh BIN_DIR SOURCE_DIR
set -u
bin=$(cd "$1" && pwd)
src=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp -R "$src/examples" "$tmp/examples"
rm -f "$tmp"/examples/*.loc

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
  (cd "$tmp/examples" && PATH="$bin:$PATH" sh -c "$cmd") >"$tmp/got.$k" 2>&1
  rc=$?
  if [ "$rc" -ne 0 ]; then
    echo "\$ $cmd: exit status $rc"; cat "$tmp/got.$k"; bad=1
  elif ! matches "$tmp/want.$k" "$tmp/got.$k"; then
    echo "\$ $cmd: prints"; cat "$tmp/got.$k"; echo "where the README shows"; cat "$tmp/want.$k"; bad=1
  fi
  k=$((k + 1))
done
[ "$bad" = 0 ] && echo "tutorial: $count commands as the README shows them"
exit "$bad"
