#!/bin/sh
# One version: gentrax --version and gxdma's banner show the version of the top CMakeLists.txt.
#   version.sh BIN_DIR VERSION
set -u
bad=0
out=$("$1/gentrax" --version)
[ "$out" = "gentrax $2" ] || { echo "gentrax --version: '$out', expected 'gentrax $2'"; bad=1; }
line=$("$1/gxdma" h | sed -n 3p)
expected=$(printf '\t|............ GXDMA  Version %s/a .............|' "$2")
[ "$line" = "$expected" ] || { echo "gxdma banner: '$line', expected '$expected'"; bad=1; }
[ "$bad" = 0 ] && echo "version $2 everywhere"
exit "$bad"
