#!/bin/sh
# cmake --install into a temporary prefix: the programs, every man page (each renders), the
# README, the licence, the examples and the bash completion, which completes commands, options
# and file names by extension.
#   install.sh BUILD_DIR SOURCE_DIR
set -u
build=$1
src=$2
bad=0
say() { echo "$*"; bad=1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cmake --install "$build" --prefix "$tmp/usr" >/dev/null || { echo "cmake --install failed"; exit 1; }

for p in gxdma smooth smooth-fixed-count smooth-profile-only smooth-one-line Tailcut gentrax; do
  [ -x "$tmp/usr/bin/$p" ] || say "bin/$p missing"
done
for page in "$src"/docs/man/*.[1-9]; do
  name=${page##*/}
  f="$tmp/usr/share/man/man${name##*.}/$name"
  [ -f "$f" ] || { say "man page $name not installed"; continue; }
  if command -v man >/dev/null 2>&1; then
    MANPAGER=cat MANWIDTH=80 man -l "$f" 2>/dev/null | grep -q . || say "man -l $name shows nothing"
  else
    mandoc -T utf8 "$f" | grep -q . || say "$name does not render"
  fi
done
for f in README.md LICENSE copyright examples/cross.dat examples/cross.map examples/barley.dat examples/barley.map \
         examples/barley.LOG examples/barley.vcf examples/make-barley.sh; do
  [ -f "$tmp/usr/share/doc/gentrax/$f" ] || say "share/doc/gentrax/$f missing"
done
completion="$tmp/usr/share/bash-completion/completions/gentrax"
[ -f "$completion" ] || { say "bash completion missing"; exit 1; }

"$tmp/usr/bin/gentrax" --version | grep -q '^gentrax ' || say "installed gentrax --version fails"

# completion: the commands, a command's options, file names by extension
mkdir "$tmp/work" && cd "$tmp/work" && : >a.loc && : >b.vcf && : >c.txt && : >d.map && mkdir sub
complete_line() {
  PATH="$tmp/usr/bin:$PATH" bash -c '. "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _gentrax;
    printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " "' sh "$completion" "$@"
}
got=$(complete_line gentrax cl)
[ "$got" = "clean " ] || say "completion of 'gentrax cl': '$got'"
got=$(complete_line gentrax "")
for c in check clean split import export stats filter plot --help --version; do
  case " $got" in *" $c "*) ;; *) say "completion of 'gentrax ': $c missing in '$got'" ;; esac
done
got=$(complete_line gentrax clean "")
[ "$got" = "a.loc sub " ] || say "completion of 'gentrax clean ': '$got'"
got=$(complete_line gentrax import vcf "")
[ "$got" = "b.vcf sub " ] || say "completion of 'gentrax import vcf ': '$got'"
got=$(complete_line gentrax plot "")
[ "$got" = "geno map qc rf scores " ] || say "completion of 'gentrax plot ': '$got'"
got=$(complete_line gentrax plot map "")
[ "$got" = "d.map sub " ] || say "completion of 'gentrax plot map ': '$got'"
got=$(complete_line gentrax map "")
[ "$got" = "estimate group order rf " ] || say "completion of 'gentrax map ': '$got'"
got=$(complete_line gentrax map estimate --mo)
[ "$got" = "--model " ] || say "completion of 'gentrax map estimate --mo': '$got'"
got=$(complete_line gentrax plot geno --wi)
[ "$got" = "--width " ] || say "completion of 'gentrax plot geno --wi': '$got'"
got=$(complete_line gentrax stats --m)
[ "$got" = "--map " ] || say "completion of 'gentrax stats --m': '$got'"
# the values of the enumerated options
for c in "clean --method |errorlod hmm smooth " "export rqtl --format |csv csvr " "import rqtl --format csv|csv csvr " \
         "clean --map-function |haldane kosambi " "map estimate --model |independent runs " "import vcf --pop D|DH DH1 DH2 " "import rqtl --pop R|RI "; do
  words=${c%%|*}
  want=${c#*|}
  # the last word is the one completed: "--format csv" completes "csv", "--method " completes ""
  case $words in *" ") got=$(complete_line gentrax ${words% } "") ;; *) got=$(complete_line gentrax ${words% *} "${words##* }") ;; esac
  [ "$got" = "$want" ] || say "completion of 'gentrax $words': '$got', not '$want'"
done
[ "$bad" = 0 ] && echo "install: complete"
exit "$bad"
