#!/bin/sh
# cpack -G DEB from the build folder: a package with its run-time dependencies, description and
# licence, whose programs run when unpacked into a temporary folder.
#   deb.sh BUILD_DIR VERSION
set -u
build=$1
version=$2
bad=0
say() { echo "$*"; bad=1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
(cd "$build" && cpack -G DEB --config CPackConfig.cmake -B "$tmp/out" >"$tmp/cpack.log" 2>&1) ||
  { cat "$tmp/cpack.log"; echo "cpack failed"; exit 1; }
deb=$(ls "$tmp"/out/*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || { cat "$tmp/cpack.log"; echo "no .deb made"; exit 1; }
[ "$(dpkg-deb -f "$deb" Package)" = gentrax ] || say "package name: $(dpkg-deb -f "$deb" Package)"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || say "package version: $(dpkg-deb -f "$deb" Version)"
depends=$(dpkg-deb -f "$deb" Depends)
dpkg-deb -f "$deb" Description | grep -q 'linkage mapping' || say "no description"
case $depends in *fonts-dejavu-core*) ;; *) say "Depends lacks the font of gentrax plot: $depends" ;; esac
dpkg-deb -x "$deb" "$tmp/root"
# every library a program needs has its package among the dependencies
for so in $(for p in "$tmp"/root/usr/bin/*; do readelf -d "$p" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'; done | sort -u); do
  path=$(ldconfig -p | awk -v so="$so" '$1 == so { print $NF; exit }')
  [ -n "$path" ] || { say "$so not found on this system"; continue; }
  pkg=$(dpkg -S "$(readlink -f "$path")" 2>/dev/null | head -n 1 | cut -d: -f1)
  [ -n "$pkg" ] || pkg=$(dpkg -S "$path" 2>/dev/null | head -n 1 | cut -d: -f1)
  case ", $depends" in *", $pkg "* | *", $pkg,"* | *", $pkg") ;; *) say "$so ($pkg) missing in Depends: $depends" ;; esac
done
[ -f "$tmp/root/usr/share/doc/gentrax/copyright" ] || say "no copyright file"
cmp -s "$tmp/root/usr/share/doc/gentrax/copyright" "$(dirname "$0")/../../LICENSE" || say "copyright is not the licence"
[ -f "$tmp/root/usr/share/man/man1/gentrax.1" ] || say "no man page in the package"
out=$("$tmp/root/usr/bin/gentrax" --version) || say "unpacked gentrax --version failed"
[ "$out" = "gentrax $version" ] || say "unpacked gentrax --version: $out"
"$tmp/root/usr/bin/gxdma" h >"$tmp/h.txt" || say "unpacked gxdma h failed"
grep -q "GXDMA  Version $version/a" "$tmp/h.txt" || say "unpacked gxdma h: no banner"
[ "$bad" = 0 ] && echo "deb: $(basename "$deb"), Depends: $depends"
exit "$bad"
