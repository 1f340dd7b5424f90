#!/usr/bin/env bash
# Runs one fuzz target for a number of seconds at the lowest priority, with its seed corpora and
# the XML dictionary; what it learns is kept in <build>/corpus/<target> for the next run.
#   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DKEYSTEAD_FUZZ=ON -DKEYSTEAD_TESTS=OFF
#   cmake --build build-fuzz --target fuzz_exchange_import
#   bash tools/fuzz/run.sh fuzz_exchange_import 300 [build-fuzz]
# Crashes are written to <build>/crashes/<target>/.
set -euo pipefail
target=${1:?target}
seconds=${2:-300}
build=${3:-build-fuzz}
src=$(cd "$(dirname "$0")/../.." && pwd)
fuzz="$src/tools/fuzz"

dict=(-dict="$fuzz/xml.dict")
case "$target" in
  fuzz_exchange_import) seeds=("$src/tests/fixtures/exchange" "$fuzz/seeds/exchange") ;;
  fuzz_layout)          seeds=("$src/dist/files/layouts") ;;
  fuzz_xml_document)    seeds=("$fuzz/seeds/xml" "$src/dist/files/layouts" "$src/tests/fixtures/exchange") ;;
  fuzz_unzip)           seeds=("$fuzz/seeds/zip"); dict=() ;;
  fuzz_ini_file)        seeds=("$fuzz/seeds/ini"); dict=() ;;
  fuzz_sdk_packets)     seeds=("$fuzz/seeds/sdk"); dict=() ;;
  *) echo "unknown target $target" >&2; exit 2 ;;
esac

corpus="$build/corpus/$target"
crashes="$build/crashes/$target"
mkdir -p "$corpus" "$crashes"
exec nice -n 19 "$build/fuzz/$target" "${dict[@]}" -max_total_time="$seconds" -print_final_stats=1 \
  -artifact_prefix="$crashes/" -rss_limit_mb=2048 "$corpus" "${seeds[@]}"
