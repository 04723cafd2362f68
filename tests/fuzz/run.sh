#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a while on its
# seed corpus. Usage: run.sh BUILD_DIR SECONDS_PER_TARGET [TARGET...]
#   A longer run:  bash tests/fuzz/run.sh build-fuzz 1800
#   One target:    bash tests/fuzz/run.sh build-fuzz 600 fuzz_read
# A crash leaves its input in BUILD_DIR/findings/ and fails the run.
set -euo pipefail
src="$(cd "$(dirname "$0")/../.." && pwd)"
build="$1"
seconds="${2:-15}"
shift 2 || true

# The libraries get the fuzzer's coverage hooks and ASan and UBSan, so the
# fuzzer sees into them and a fault inside them is caught.
CC=clang CXX=clang++ cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link \
  -DGLYFRULE_FUZZ=ON -DGLYFRULE_SANITIZE=ON -DGLYFRULE_TESTS=ON -DGLYFRULE_BENCH=OFF >/dev/null
targets="$*"
[ -n "$targets" ] || targets=$(ninja -C "$build" -t targets all | sed -n 's/^\(fuzz_[a-z_]*\): .*/\1/p' | sort -u)
ninja -C "$build" $targets >/dev/null

mkdir -p "$build/findings"
status=0
for t in $targets; do
  name=${t#fuzz_}
  work="$build/corpus/$name"
  mkdir -p "$work"
  dict=()
  [ -f "$src/tests/fuzz/$name.dict" ] && dict=(-dict="$src/tests/fuzz/$name.dict")
  echo "fuzz: $t for ${seconds}s"
  if ! "$build/bin/$t" "$work" "$src/tests/fuzz/corpus/$name" "${dict[@]}" \
      -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
      -artifact_prefix="$build/findings/$name-" -print_final_stats=1 2>"$build/$name.log"; then
    status=1
    tail -40 "$build/$name.log"
  fi
  grep -E '^stat::number_of_executed_units|^Done' "$build/$name.log" | sed "s/^/fuzz: $name: /" || true
done
exit $status
