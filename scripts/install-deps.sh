#!/bin/sh
# Installs the Debian packages that building (and, with --tests, testing) Gentrax needs, only
# those that are missing. Run as root, or with sudo available.
set -eu
build="cmake g++ make pkg-config libcli11-dev libhts-dev libcairo2-dev fonts-dejavu-core"
tests="libgtest-dev r-cran-qtl mandoc man-db librsvg2-bin poppler-utils tabix dpkg-dev file bsdutils chromium"
want=$build
[ "${1:-}" = "--tests" ] && want="$build $tests"
need=""
for p in $want; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || need="$need $p"
done
[ -n "$need" ] || exit 0
echo "installing:$need"
sudo=""
[ "$(id -u)" = 0 ] || sudo=sudo
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $need >/dev/null
