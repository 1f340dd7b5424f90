#!/usr/bin/env bash
# One entry for the two things a developer does on a fresh machine:
#   tools/build.sh run   install packages, build, start Keystead from build/program/
#   tools/build.sh test  install packages, build with ASan+UBSan, run every suite through ctest
#   tools/build.sh screenshots [set ...]  install packages, build, take docs/screenshots/ anew
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mode=${1:-run}
bash "$root/tools/install-deps.sh"
jobs=$(nproc 2>/dev/null || echo 2)
# A compiler cache, where installed, makes a rebuild of an unchanged tree (a fresh clone of the
# same commit on the same machine) take seconds instead of the whole compile.
if command -v ccache >/dev/null 2>&1; then
  export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
  export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
fi
case "$mode" in
  run|screenshots)
    cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKEYSTEAD_TESTS=OFF
    cmake --build "$root/build" -j"$jobs"
    if [ "$mode" = screenshots ]; then
      exec bash "$root/tools/screenshots/take.sh" "$root/build" "${@:2}"
    fi
    # Without a keyboard that config.xml lists, the program runs against the simulated one.
    if [ -z "${KEYSTEAD_DEVICE:-}" ] && ! bash "$root/tools/keyboard-attached.sh" "$root/build/program/config.xml"; then
      echo "No supported keyboard attached: starting with the simulated keyboard (KEYSTEAD_DEVICE=simulated)."
      export KEYSTEAD_DEVICE=simulated
    fi
    exec "$root/build/program/keystead"
    ;;
  test)
    cmake -S "$root" -B "$root/build-test" -DCMAKE_BUILD_TYPE=Debug -DKEYSTEAD_SANITIZE=ON -DKEYSTEAD_TESTS=ON
    cmake --build "$root/build-test" -j"$jobs"
    export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
    export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp:print_suppressions=0}
    export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
    ctest --test-dir "$root/build-test" --output-on-failure -j"$jobs" --timeout 300
    ;;
  *)
    echo "usage: $0 run|test|screenshots" >&2
    exit 2
    ;;
esac
