#!/bin/sh
# Progress of gentrax: every command that reads a locus file shows what it does on standard
# error when that is a terminal (script(1) gives the run one), clears the line before its
# summary or its error message, and writes nothing of it when standard error is a file.
# Skips (exit 0 with a note) where script(1) is not installed.
#   progress.sh BIN_DIR FIXTURES_DIR
set -u
bin=$(cd "$1" && pwd)
fix=$(cd "$2" && pwd)
if ! command -v script >/dev/null 2>&1; then
  echo "progress: skipped, script(1) is not installed"
  exit 0
fi
bad=0
say() { echo "$*"; bad=1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp" || exit 1
cp "$fix/gentrax_stats/cross.loc" "$fix/gentrax_clean/bc1.loc" "$fix/gentrax/f2.vcf" \
   "$fix/gentrax/f2_removed.loc" "$fix/gentrax/f2_import.map" .
printf 'name = x\npopt = BC1\nnloc = 1\nnind = 3\n\n; linkage group  1 (lg1):\nm1\n  a h\n' >short.loc
esc=$(printf '\033')
cr=$(printf '\r')

# runs "gentrax ARGS" on a terminal; the bytes it showed in $tmp/shown
on_terminal() {
  script -qec "$bin/gentrax $*" /dev/null >shown 2>&1 </dev/null
}

# ARGS | the progress line that must show | the start of the first line after it
while IFS='|' read -r args line after; do
  [ -n "$args" ] || continue
  on_terminal "$args"
  grep -q -F "${cr}${line}" shown || say "gentrax $args: no \"$line\" on the terminal"
  # the last progress line is cleared right before what the command prints next
  grep -q -F "${esc}[K${cr}${esc}[K${after}" shown || say "gentrax $args: \"$after\" not on a cleared line"
  "$bin/gentrax" $args >/dev/null 2>err </dev/null
  grep -q "[$esc$cr]" err && say "gentrax $args: progress written to a file: $(head -c 200 err)"
done <<EOF
stats cross.loc -o s|reading cross.loc|cross.loc: F2
filter cross.loc --max-missing-locus 0.2 -o kept.loc|filtering|dropped locus
clean bc1.loc -t 0.7 -o c.loc|judging the points of bc1.loc|bc1.loc: 11 of 470
check bc1.loc|checking bc1.loc|bc1.loc: population type
split bc1.loc -o parts|writing parts/bc1_chr01.LOC|parts/bc1_chr01.LOC: linkage group
plot qc cross.loc -o qc.png|drawing qc.png|
plot geno cross.loc -o g.png|drawing g.png|
export rqtl f2_removed.loc --map f2_import.map -o f2.csv|reading f2_removed.loc|f2.csv:
import vcf f2.vcf --pop F2 --parents P1,P2 -o f2i|writing f2i.dat|f2.vcf:
EOF

# an error clears the line before its message
on_terminal stats short.loc
grep -q -F "${esc}[K${cr}${esc}[Kgentrax stats: short.loc:7:" shown || say "the error of stats is not on a cleared line"
on_terminal clean short.loc -t 0.7
grep -q -F "${esc}[K${cr}${esc}[Kgentrax clean: short.loc:7:" shown || say "the error of clean is not on a cleared line"

[ "$bad" = 0 ] && echo "progress: shown on a terminal, cleared before every summary and message, never in a file"
exit "$bad"
