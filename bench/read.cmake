# glyfrule-read: speed (decode against analysis) and the accuracy matrix.
# The drawn and degraded sheets come from the tests' fixtures.
if(NOT TARGET glyfrule_read_fixtures)
  add_library(glyfrule_read_fixtures STATIC ${PROJECT_SOURCE_DIR}/tests/read/synthetic_sheet.cc)
  target_include_directories(glyfrule_read_fixtures PUBLIC ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(glyfrule_read_fixtures PUBLIC glyfrule_read_lib)
endif()
add_executable(read_speed read_speed.cc)
target_link_libraries(read_speed PRIVATE glyfrule_read_fixtures benchmark::benchmark)
target_compile_definitions(read_speed PRIVATE
  GLYFRULE_BIN="$<TARGET_FILE:glyfrule>"
  RENDER_BIN="$<TARGET_FILE:glyfrule-render>")
add_dependencies(read_speed glyfrule glyfrule-render)

add_executable(read_accuracy read_accuracy.cc)
target_link_libraries(read_accuracy PRIVATE glyfrule_read_fixtures)
target_compile_definitions(read_accuracy PRIVATE
  GLYFRULE_BIN="$<TARGET_FILE:glyfrule>"
  RENDER_BIN="$<TARGET_FILE:glyfrule-render>")
add_dependencies(read_accuracy glyfrule glyfrule-render)
