add_executable(render_bench render_bench.cc ${PROJECT_SOURCE_DIR}/tests/print/memory_printer_port.cc)
target_include_directories(render_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(render_bench PRIVATE glyfrule_render_lib glyfrule_print benchmark::benchmark)
