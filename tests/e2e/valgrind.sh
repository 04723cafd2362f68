#!/usr/bin/env bash
# Runs the built tools on their end-to-end cases under valgrind: any
# invalid access or definite leak fails. Usage: valgrind.sh BIN_DIR WORK_DIR
set -uo pipefail
bin="$1"
work="$2"
mkdir -p "$work"
vg=(valgrind -q --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite)
failed=0

# check EXPECTED_STATUS COMMAND...: standard output goes to $work/out.
check() {
  local want="$1"; shift
  "${vg[@]}" "$@" >"$work/out" 2>"$work/err"
  local got=$?
  if [ "$got" != "$want" ]; then
    echo "valgrind: status $got (wanted $want): $*"
    cat "$work/err"
    failed=1
  fi
}

check 0 "$bin/glyfrule" Times
check 0 "$bin/glyfrule"
check 0 "$bin/glyfrule" /X
check 1 "$bin/glyfrule" /P=abc
check 0 "$bin/glyfrule" /S /B /I /P=24 Soft
check 0 "$bin/glyfrule" /P=218 /D

if [ -x "$bin/glyfrule-render" ]; then
  "$bin/glyfrule" Times > "$work/times.pcl"
  check 0 "$bin/glyfrule-render" -o "$work/times" "$work/times.pcl"
  head -c 3000 "$work/times.pcl" > "$work/cut.pcl"
  check 0 "$bin/glyfrule-render" -o "$work/cut" "$work/cut.pcl"
  if [ -x "$bin/glyfrule-read" ]; then
    check 0 "$bin/glyfrule-read" "$work/times-1.png" "$work/times-2.png"
    check 0 "$bin/glyfrule-read" --format=csv "--overlay=$work/ov" "$work/times-1.png" "$work/times-2.png"
  fi
fi
exit $failed
