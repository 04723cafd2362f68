# glyfrule-read: speed (decode against analysis) and the accuracy matrix.
add_executable(read_speed read_speed.cc)
target_link_libraries(read_speed PRIVATE glyfrule_read_fixtures benchmark::benchmark)

add_executable(read_accuracy read_accuracy.cc)
target_link_libraries(read_accuracy PRIVATE glyfrule_read_fixtures)
target_compile_definitions(read_accuracy PRIVATE
  GLYFRULE_BIN="$<TARGET_FILE:glyfrule>"
  RENDER_BIN="$<TARGET_FILE:glyfrule-render>")
add_dependencies(read_accuracy glyfrule glyfrule-render)
