#!/usr/bin/env bash
# Builds an optimised tree and runs every Google Benchmark program in Benchmarks/ (or those whose
# name contains $1): offscreen, and those whose name ends in _x11 inside the private desktop.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUOR_BUILD_BENCHMARKS=ON -DQUOR_BUILD_TESTS=ON
# CMake 3.25 does not re-run moc when a globbed folder gains a Q_OBJECT header in an existing
# build tree; dropping the autogen stamps makes it rescan (it only regenerates what changed).
find "build/bench" -path '*_autogen/timestamp' -delete 2>/dev/null || true
# Only the chosen programs, what they link and run, and the resources: the tests are test.sh's to
# build (with its own flags) and run.
targets=(quor_resources)
for source in Benchmarks/bench_*.cpp; do
  name=$(basename "$source" .cpp)
  if [ $# -gt 0 ] && [[ "$name" != *"$1"* ]]; then continue; fi
  targets+=("$name")
done
if [ ${#targets[@]} -eq 1 ]; then
  echo "bench: no benchmark program matches '$1'" >&2
  exit 1
fi
cmake --build build/bench ${QUOR_BUILD_JOBS:+-j "$QUOR_BUILD_JOBS"} --target "${targets[@]}"
status=0
for name in "${targets[@]:1}"; do
  bench=build/bench/bin/$name
  echo "== $name"
  if [[ "$name" == *_x11 ]]; then
    # Drives other X clients: runs on the private desktop's real display.
    env -u QT_QPA_PLATFORM QUORZUB_RESOURCES="$PWD/build/bench/share/quorzub" ./scripts/with-test-env.sh "$bench" || status=1
  else
    QT_QPA_PLATFORM=offscreen QUORZUB_RESOURCES="$PWD/build/bench/share/quorzub" "$bench" || status=1
  fi
done
exit $status
