add_executable(print_bench print_bench.cc ${PROJECT_SOURCE_DIR}/tests/print/memory_printer_port.cc)
target_include_directories(print_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(print_bench PRIVATE glyfrule_print benchmark::benchmark)
