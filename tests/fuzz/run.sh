#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a while on its
# seed corpus. Usage: run.sh [-j JOBS] [-s SEED] BUILD_DIR SECONDS_PER_TARGET [TARGET...]
#   A longer run:  bash tests/fuzz/run.sh -j 4 build-fuzz 1800
#   One target:    bash tests/fuzz/run.sh build-fuzz 600 fuzz_read
# -j runs that many targets at once, one process (one core) each; the
# default is one at a time. -s fixes the fuzzers' seed, so the run in the
# test suite tries the same inputs each time; 0 (the default) explores anew.
# A crash leaves its input in BUILD_DIR/findings/
# and fails the run; each target's log is BUILD_DIR/NAME.log.
set -euo pipefail
src="$(cd "$(dirname "$0")/../.." && pwd)"
jobs=1
seed=0
while getopts "j:s:" flag; do
  case $flag in
    j) jobs=$OPTARG ;;
    s) seed=$OPTARG ;;
    *) echo "usage: run.sh [-j JOBS] [-s SEED] BUILD_DIR SECONDS_PER_TARGET [TARGET...]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[[ $jobs =~ ^[1-9][0-9]*$ ]] || { echo "run.sh: -j needs a positive number" >&2; exit 2; }
[[ $seed =~ ^[0-9]+$ ]] || { echo "run.sh: -s needs a number" >&2; exit 2; }
build="$1"
seconds="${2:-15}"
shift 2 || true

# Inputs may grow this far past the largest seed, and never below
# kMinMaxLen bytes: a target sees whole sheets and pages, not their heads.
kMinMaxLen=4096
# Seconds one input may take: a whole page read under the sanitizers takes
# several, everything else well under one.
kTimeout=10
kPageTimeout=120
# fuzz_band's stages differ a thousandfold in cost (a typed label takes
# a tenth of a millisecond, the whole sheet's registration 90 ms): the
# fuzzer picks an input to mutate less often the slower it runs (a tenth
# as often at ten times the average), so the slow ones do not set the
# target's pace.
kBandSchedule=-entropic_scale_per_exec_time=1

# The libraries get the fuzzer's coverage hooks and ASan and UBSan, so the
# fuzzer sees into them and a fault inside them is caught.
CC=clang CXX=clang++ cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link \
  -DGLYFRULE_FUZZ=ON -DGLYFRULE_SANITIZE=ON -DGLYFRULE_TESTS=ON -DGLYFRULE_BENCH=OFF >/dev/null
targets="$*"
[ -n "$targets" ] || targets=$(ninja -C "$build" -t targets all | sed -n 's/^\(fuzz_[a-z_]*\): .*/\1/p' | sort -u)
# The machine is shared: the build takes a few cores, not all.
ninja -C "$build" -j 4 $targets >/dev/null
mkdir -p "$build/findings"

# The largest seed of corpus `name` plus half again, at least kMinMaxLen.
max_len_of() {
  local largest
  largest=$(find "$src/tests/fuzz/corpus/$1" -type f -printf '%s\n' | sort -n | tail -1)
  largest=${largest:-0}
  local len=$((largest + largest / 2))
  echo $((len > kMinMaxLen ? len : kMinMaxLen))
}

# The dictionary of a target: its own, or that of the input it shares.
dict_of() {
  local name=$1
  case $name in
    run | read_args) name=options ;;
    raster) name=render ;;
  esac
  [ -f "$src/tests/fuzz/$name.dict" ] && echo "-dict=$src/tests/fuzz/$name.dict"
  return 0
}

# Runs one target; its status is the fuzzer's.
run_one() {
  local t=$1 name=${1#fuzz_}
  local work="$build/corpus/$name" timeout=$kTimeout schedule=
  [ "$name" = page ] && timeout=$kPageTimeout
  [ "$name" = band ] && schedule=$kBandSchedule
  mkdir -p "$work"
  echo "fuzz: $t for ${seconds}s, max_len $(max_len_of "$name")"
  "$build/bin/$t" "$work" "$src/tests/fuzz/corpus/$name" $(dict_of "$name") \
    -max_total_time="$seconds" -timeout=$timeout -rss_limit_mb=2048 -max_len="$(max_len_of "$name")" \
    -seed="$seed" -artifact_prefix="$build/findings/$name-" -print_final_stats=1 $schedule >"$build/$name.log" 2>&1
}

for t in $targets; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  name=${t#fuzz_}
  rm -f "$build/$name.status"
  (
    status=0
    run_one "$t" || status=$?
    echo $status >"$build/$name.status"
  ) &
done
wait

status=0
for t in $targets; do
  name=${t#fuzz_}
  if [ "$(cat "$build/$name.status" 2>/dev/null)" != 0 ]; then
    status=1
    echo "fuzz: $name failed:"
    tail -40 "$build/$name.log"
  fi
  grep -E '^stat::number_of_executed_units|^Done' "$build/$name.log" | sed "s/^/fuzz: $name: /" || true
done
exit $status
