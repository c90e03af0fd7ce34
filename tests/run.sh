#!/bin/sh
# Builds the project twice and runs the whole test suite on each build: once with warnings as
# errors, once with AddressSanitizer and UndefinedBehaviorSanitizer; then lints the sources.
set -eu
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)

cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Release -DGENTRAX_WERROR=ON -DGENTRAX_TESTS=ON
cmake --build build-test -j "$jobs"
ctest --test-dir build-test --output-on-failure -j "$jobs"

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DGENTRAX_SANITIZE=ON -DGENTRAX_FUZZ_REPLAY=ON -DGENTRAX_TESTS=ON
cmake --build build-asan -j "$jobs"
LSAN_OPTIONS="suppressions=$(pwd)/tests/lsan.supp:print_suppressions=0" ctest --test-dir build-asan --output-on-failure -j "$jobs"

# trailing blanks and missing final line breaks in the sources (fixtures are left alone)
bad=0
for f in $(git ls-files -- . ':!tests/e2e/fixtures' ':!tests/e2e/expected' ':!examples' ':!fuzz/corpus' ':!fuzz/regressions' ':!fuzz/seeds' ':!fuzz/files' 2>/dev/null); do
  [ -f "$f" ] || continue
  grep -Iq . "$f" || continue  # pictures and other binary files
  if grep -n '[[:blank:]]$' "$f" >/dev/null; then echo "trailing blanks: $f"; bad=1; fi
  if [ -s "$f" ] && [ "$(tail -c 1 "$f" | od -An -c | tr -d ' ')" != '\n' ]; then echo "no final line break: $f"; bad=1; fi
done
[ "$bad" = 0 ] && echo "lint: clean"
exit "$bad"
