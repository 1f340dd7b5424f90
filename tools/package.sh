#!/usr/bin/env bash
# Builds the Debian package: installs the build packages, builds a release into build-release/
# and writes build-release/keystead_<version>_<arch>.deb. Checks it with lintian when present.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/install-deps.sh"
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S "$root" -B "$root/build-release" -DCMAKE_BUILD_TYPE=Release -DKEYSTEAD_TESTS=OFF
cmake --build "$root/build-release" -j"$jobs"
(cd "$root/build-release" && cpack -G DEB)
deb=$(ls -t "$root"/build-release/keystead_*.deb | head -n 1)
echo "package: $deb"
if command -v lintian >/dev/null 2>&1; then
    lintian --fail-on error "$deb"
fi
