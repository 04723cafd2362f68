# glyfrule-read as a whole process against a process that only decodes
# the same page (read_process/): no Google Benchmark, since what it times
# is other processes.
add_executable(decode_page read_process/decode_page.cc)
target_link_libraries(decode_page PRIVATE glyfrule_image glyfrule_files)

add_executable(read_process read_process/read_process.cc)
target_link_libraries(read_process PRIVATE PkgConfig::LEPT)
target_compile_definitions(read_process PRIVATE
  BIN_DIR="$<TARGET_FILE_DIR:glyfrule-read>"
  DECODE_BIN="$<TARGET_FILE:decode_page>")
add_dependencies(read_process glyfrule glyfrule-render glyfrule-read decode_page)
