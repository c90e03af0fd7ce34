#!/bin/sh
# The man pages: each lints clean, renders, and names every option its program accepts.
#   man_pages.sh BIN_DIR MAN_DIR
# gentrax's options are read from each command's --help, so the check follows the code; the
# other programs take the options listed below. -h/--help, which every gentrax command has, is
# described once in gentrax(1).
set -u
bin=$1
man=$2
bad=0
say() { echo "$*"; bad=1; }

# the words of a page after its font escapes are dropped; TAGS=1: only the tags of .TP items
words() {
  awk -v tags="${TAGS:-0}" '
    { gsub(/\\f[BIRP]/, ""); gsub(/\\f\(CW/, ""); gsub(/\\-/, "-"); gsub(/\\&/, ""); gsub(/\\\(aq/, "") }
    tags == 1 && prev == ".TP" { print }
    tags == 0 { print }
    { prev = $1 }' "$1" | sed 's/^\.[A-Za-z]*//' | tr ' \t,"()[]|' '\n\n\n\n\n\n\n\n' | sed '/^$/d' | sort -u
}
# every token of a list must be a word of the page (or begin a word, for "x=")
need() {
  page=$1; shift
  list=$(words "$page")
  for t in "$@"; do
    case $t in
      *=) printf '%s\n' "$list" | grep -q -F -x -e "$t" || printf '%s\n' "$list" | grep -q "^$(printf '%s' "$t" | sed 's/[.?*]/\\&/g')" ||
            say "$page: option $t not described" ;;
      *) printf '%s\n' "$list" | grep -q -F -x -e "$t" || say "$page: option $t not described" ;;
    esac
  done
}

for page in "$man"/*.[1-9]; do
  out=$(mandoc -T lint -W warning "$page" 2>&1)
  [ $? -eq 0 ] && [ -z "$out" ] || say "lint: $out"
  mandoc -T utf8 "$page" >/dev/null 2>&1 || say "$page: does not render"
  [ "$(mandoc -T utf8 "$page" 2>/dev/null | grep -c .)" -gt 10 ] || say "$page: renders almost nothing"
  for s in NAME DESCRIPTION "SEE ALSO"; do
    grep -q "^\.SH \"*$s" "$page" || say "$page: no $s section"
  done
  case $page in
    *.7) ;;
    *.5) ;;
    *) for s in SYNOPSIS OPTIONS "EXIT STATUS" EXAMPLES; do grep -q "^\.SH \"*$s" "$page" || say "$page: no $s section"; done ;;
  esac
done

TAGS=1 need "$man/gxdma.1" i= d= m= o= l= x= r= f= a o s silent h help '?'

# every program has a page (each build of smooth too, a link to smooth(1)), and the rule for
# output files is written once, in gentrax(7), which the pages of the four programs name
for p in gxdma smooth smooth-fixed-count smooth-profile-only smooth-one-line Tailcut gentrax; do
  [ -x "$bin/$p" ] || continue
  [ -f "$man/$p.1" ] || say "$p: no page $p.1"
done
grep -q '^\.SH "OUTPUT FILES"' "$man/gentrax.7" || say "gentrax.7: no OUTPUT FILES section"
for page in gxdma.1 smooth.1 Tailcut.1 gentrax.1; do
  grep -q '^\.BR gentrax (7)' "$man/$page" || say "$page: does not point to gentrax(7)"
done
TAGS=1 need "$man/smooth.1" smooth smooth-fixed-count smooth-profile-only smooth-one-line base threshold
TAGS=1 need "$man/Tailcut.1" base
TAGS=1 need "$man/gentrax.1" --version --help -j --threads --map

# the options of a --help text of CLI11: the first column of the option lines
options() { sed -n 's/^  \(-[^ ]*\).*/\1/p' | tr ',' '\n' | grep -v -x -e -h -e --help; }
# a command's subcommands: CLI11's list, or the words of its usage lines ("gentrax plot geno|qc ...")
subcommands() {
  text=$(cat)
  printf '%s\n' "$text" | sed -n '/^Subcommands:/,/^$/p' | sed -n 's/^  \([a-z][a-z0-9-]*\).*/\1/p'
  printf '%s\n' "$text" | sed -n "s/^\(Usage:\)\{0,1\} *gentrax $1 \([a-z][a-z0-9|-]*\).*/\2/p" | tr '|' '\n'
}

for cmd in $("$bin/gentrax" --help | sed -n 's/^  \([a-z][a-z-]*\) .*/\1/p'); do
  help=$("$bin/gentrax" "$cmd" --help 2>&1)
  if [ $? -ne 0 ]; then
    case $help in *"not built yet"*) echo "gentrax $cmd: not built yet, no page checked"; continue ;; esac
    say "gentrax $cmd --help failed: $help"; continue
  fi
  page="$man/gentrax-$cmd.1"
  [ -f "$page" ] || { say "gentrax $cmd: no page $page"; continue; }
  opts=$(printf '%s\n' "$help" | options)
  for sub in $(printf '%s\n' "$help" | subcommands "$cmd" | sort -u); do
    grep -q -w -e "$sub" "$page" || say "$page: subcommand $sub not described"
    opts="$opts $("$bin/gentrax" "$cmd" "$sub" --help | options)"
  done
  # shellcheck disable=SC2086
  need "$page" $opts
done
[ "$bad" = 0 ] && echo "man pages: clean"
exit "$bad"
