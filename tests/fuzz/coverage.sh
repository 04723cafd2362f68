#!/usr/bin/env bash
# Line coverage of the code each fuzz target names, from its corpus: the
# targets are built with clang's source-based coverage, every input is run
# once, and llvm-cov reports the target's own files.
# Usage: coverage.sh BUILD_DIR [CORPUS_ROOT...] [-- TARGET...]
#   BUILD_DIR    a build folder of its own (configured here)
#   CORPUS_ROOT  folders of corpus/NAME folders besides the seeds, such
#                as a fuzz build's corpus/ after a long run
# Prints one line per target: its line coverage over the files it names,
# then each file's; BUILD_DIR/coverage/NAME.txt keeps llvm-cov's report.
set -euo pipefail
src="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:?usage: coverage.sh BUILD_DIR [CORPUS_ROOT...] [-- TARGET...]}"
shift
roots=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do roots+=("$1"); shift; done
[ "${1:-}" = -- ] && shift
targets="$*"

# The files each target is there to reach, under src/.
declare -A names=(
  [options]="options/number_text.cc options/parse_command_line.cc options/parse_result.cc setup/derive_metrics.cc setup/font_select.cc setup/grid_layout.cc print/grid.cc print/pages.cc print/primitives.cc"
  [run]="run/run_job.cc run/exits.cc run/console.cc options/parse_command_line.cc print/pages.cc"
  [render]="render/pcl_tokenizer.cc render/printer.cc render/escapement.cc render/page_geometry.cc"
  [raster]="render/raster_device.cc render/font_face.cc render/font_resolve.cc render/page_raster.cc render/png_out.cc render/pc8.cc render/widths_out.cc render/printer.cc files/atomic_file.cc"
  [read]="read/image_input.cc read/ink_image.cc"
  [load]="read/page_sources.cc read/image_input.cc"
  [overlay]="read/overlay.cc image/png_writer.cc"
  [read_args]="read/read_command_line.cc options/parse_command_line.cc"
  [render_args]="render/render_options.cc render/page_geometry.cc"
  [table]="read/width_table.cc read/metric_files.cc formats/csv_writer.cc"
  [rows]="read/period.cc"
  [band]="read/grid_sighting.cc read/rule_pattern.cc read/registration.cc read/sheet_reader.cc read/row_sampler.cc read/row_reader.cc read/ink_box.cc read/label_line.cc"
  [label]="read/label_line.cc"
  [page]="read/job_reader.cc read/label_line.cc read/sheet_reader.cc read/grid_sighting.cc read/rule_pattern.cc read/registration.cc read/row_sampler.cc read/row_slot.cc read/sheet_model.cc read/dot_frame.cc read/period.cc read/ink_image.cc read/even_light.cc"
)

flags="-fprofile-instr-generate -fcoverage-mapping -fsanitize=fuzzer-no-link"
CC=clang CXX=clang++ cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS=-fprofile-instr-generate \
  -DGLYFRULE_FUZZ=ON -DGLYFRULE_SANITIZE=OFF -DGLYFRULE_TESTS=ON -DGLYFRULE_BENCH=OFF >/dev/null
[ -n "$targets" ] || targets=$(ninja -C "$build" -t targets all | sed -n 's/^\(fuzz_[a-z_]*\): .*/\1/p' | sort -u)
# The machine is shared: the build takes a few cores, not all.
ninja -C "$build" -j 4 $targets >/dev/null
mkdir -p "$build/coverage"

for t in $targets; do
  name=${t#fuzz_}
  dirs=("$src/tests/fuzz/corpus/$name")
  for root in "${roots[@]}"; do [ -d "$root/$name" ] && dirs+=("$root/$name"); done
  rm -f "$build/coverage/$name".prof*
  # -runs=0 runs every input once and fuzzes nothing.
  LLVM_PROFILE_FILE="$build/coverage/$name.profraw" "$build/bin/$t" -runs=0 -timeout=300 \
    -rss_limit_mb=4096 "${dirs[@]}" >"$build/coverage/$name.run.log" 2>&1 || true
  llvm-profdata-14 merge -sparse "$build/coverage/$name.profraw" -o "$build/coverage/$name.profdata"
  files=()
  for f in ${names[$name]:-}; do files+=("$src/src/$f"); done
  llvm-cov-14 report "$build/bin/$t" -instr-profile="$build/coverage/$name.profdata" "${files[@]}" \
    >"$build/coverage/$name.txt"
  inputs=$(find -L "${dirs[@]}" -type f | wc -l)
  # TOTAL's columns: regions, missed, cover, functions, missed, executed, lines, missed, cover.
  awk -v n="$name" -v k="$inputs" '$1 == "TOTAL" {print "coverage: " n ": " $10 " of lines (" $8 - $9 " of " $8 ") over " k " inputs"}' "$build/coverage/$name.txt"
  # llvm-cov names the files from their common folder, or in full when one.
  awk -v n="$name" -v s="$src/src/" '/\.cc / {sub(s, "", $1); print "coverage: " n ":   " $1 " " $10}' "$build/coverage/$name.txt"
done
