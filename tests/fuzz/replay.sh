#!/usr/bin/env bash
# Replays the fuzz corpora through the three programs, as a user would run
# them, and checks what each failure says: exactly one line on standard
# error (glyfrule-read's status 3 lists its unread characters, a line
# each, and nothing else).
# Usage: replay.sh BIN_DIR [CORPUS_ROOT...]
#   BIN_DIR      where glyfrule, glyfrule-render and glyfrule-read are
#                (an ordinary build's bin/)
#   CORPUS_ROOT  folders holding corpus/NAME folders' contents by target
#                name (options/, run/, read_args/, render/, raster/,
#                read/, load/); default: the seeds in tests/fuzz/corpus. Give a
#                fuzz build's corpus/ folder too for what the fuzzer grew.
# python3 splits the load inputs into their files.
# Prints each offending input with its exit status and standard error, then
# a count per program; exits 1 when any failure broke the rule.
set -uo pipefail
src="$(cd "$(dirname "$0")/../.." && pwd)"
bin="$(cd "${1:?usage: replay.sh BIN_DIR [CORPUS_ROOT...]}" && pwd)"
shift
roots=()
for root in "$@"; do roots+=("$(cd "$root" && pwd)"); done
[ ${#roots[@]} -gt 0 ] || roots=("$src/tests/fuzz/corpus")

# Seconds one run may take before it counts as hung.
kRunSeconds=60
# glyfrule-read reads each image as this job: one page of large type, the
# job the read and page fuzz targets read.
kReadJob=(-P=72 -D)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
declare -A runs=() failed=() broken=()

# True when file $1 holds exactly one line.
one_line() { [ -s "$1" ] && [ "$(wc -l <"$1")" -eq 1 ] && [ "$(tail -c 1 "$1" | od -An -c | tr -d ' ')" = '\n' ]; }

# True when every line of file $1 is an unread character of glyfrule-read's.
unread_lines() {
  [ -s "$1" ] && ! grep -qv '^glyfrule-read: page [0-9]*: character [0-9]* not read: ' "$1"
}

# Runs program $1 (a label) as the rest of the arguments, stdin from
# /dev/null, and checks its ending. $input names the corpus file.
check() {
  local label=$1
  shift
  runs[$label]=$((${runs[$label]:-0} + 1))
  local err="$work/err" status=0
  (cd "$work/out" && timeout "$kRunSeconds" "$@" </dev/null >/dev/null 2>"$err") || status=$?
  rm -rf "$work/out"/* "$work/out"/.[!.]* 2>/dev/null
  [ "$status" -eq 0 ] && return 0
  failed[$label]=$((${failed[$label]:-0} + 1))
  if one_line "$err" && [ "$status" -ne 124 ]; then return 0; fi
  if [ "$label" = glyfrule-read ] && [ "$status" -eq 3 ] && unread_lines "$err"; then return 0; fi
  broken[$label]=$((${broken[$label]:-0} + 1))
  echo "== $label $(basename "$(dirname "$input")")/$(basename "$input"): status $status, $(wc -l <"$err") lines:"
  head -c 600 "$err" | cat -v | sed 's/^/   /'
  echo
}

# The files of a load input $1 (a byte of switches, then at most eight
# files between separators, as fuzz_load.cc splits them) written to $2/1,
# $2/2, ...; an empty one is not written, a file that is not there. Sets
# `files` to all their paths.
split_files() {
  rm -rf "$2"
  mkdir -p "$2"
  mapfile -d '' files < <(python3 - "$1" "$2" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()[1:]
for k, part in enumerate(data.split(b"\n--file--\n")[:8]):
    path = f"{sys.argv[2]}/{k + 1}"
    if part:
        open(path, "wb").write(part)
    print(path, end="\0")
PY
)
}

# The arguments in file $1, split at NUL; after skipping $2 bytes.
read_args() { mapfile -d '' args < <(tail -c +$(($2 + 1)) "$1"); }

mkdir -p "$work/out"
for root in "${roots[@]}"; do
  for input in "$root"/options/* "$root"/run/*; do
    [ -f "$input" ] || continue
    skip=0
    [ "$(basename "$(dirname "$input")")" = run ] && skip=3  # the port's switches
    read_args "$input" "$skip"
    check glyfrule "$bin/glyfrule" "${args[@]}"
  done
  for input in "$root"/read_args/*; do
    [ -f "$input" ] || continue
    read_args "$input" 0
    check glyfrule-read "$bin/glyfrule-read" "${args[@]}"
  done
  for input in "$root"/render/* "$root"/raster/*; do
    [ -f "$input" ] || continue
    stream="$input"
    if [ "$(basename "$(dirname "$input")")" = raster ]; then  # one byte of switches first
      tail -c +2 "$input" >"$work/stream"
      stream="$work/stream"
    fi
    check glyfrule-render "$bin/glyfrule-render" -o page "$stream"
  done
  for input in "$root"/read/*; do
    [ -f "$input" ] || continue
    check glyfrule-read "$bin/glyfrule-read" "${kReadJob[@]}" "$input"
  done
  # Several files at once, each page drawn as its overlay too.
  for input in "$root"/load/*; do
    [ -f "$input" ] || continue
    split_files "$input" "$work/files"
    check glyfrule-read "$bin/glyfrule-read" "${kReadJob[@]}" --overlay="$work/out/overlay" "${files[@]}"
  done
done

status=0
for label in glyfrule glyfrule-render glyfrule-read; do
  echo "replay: $label: ${runs[$label]:-0} runs, ${failed[$label]:-0} failed," \
    "${broken[$label]:-0} of them not with one line"
  [ "${broken[$label]:-0}" -eq 0 ] || status=1
done
exit $status
