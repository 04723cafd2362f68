# glyfrule-read: speed (decode against analysis), on sheets the tests'
# fixtures draw, and the accuracy sweep (read_accuracy.cc and its parts
# in read_accuracy/).
find_package(OpenCV 4 REQUIRED COMPONENTS core imgproc calib3d)
if(NOT TARGET glyfrule_read_fixtures)
  add_library(glyfrule_read_fixtures STATIC ${PROJECT_SOURCE_DIR}/tests/read/synthetic_sheet.cc
    ${PROJECT_SOURCE_DIR}/tests/read/synthetic_photo.cc)
  target_include_directories(glyfrule_read_fixtures PUBLIC ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(glyfrule_read_fixtures PUBLIC glyfrule_read_lib ${OpenCV_LIBS})
endif()
add_executable(read_speed read_speed.cc)
target_link_libraries(read_speed PRIVATE glyfrule_read_fixtures benchmark::benchmark)
target_compile_definitions(read_speed PRIVATE
  GLYFRULE_BIN="$<TARGET_FILE:glyfrule>"
  RENDER_BIN="$<TARGET_FILE:glyfrule-render>")
add_dependencies(read_speed glyfrule glyfrule-render)

# The accuracy sweep runs the built programs as processes; it measures
# what users run, whatever the reader's insides become.
find_package(CLI11 CONFIG REQUIRED)
find_package(nlohmann_json REQUIRED)
if(NOT TARGET glyfrule_e2e_process)
  add_library(glyfrule_e2e_process STATIC ${PROJECT_SOURCE_DIR}/tests/e2e/process.cc)
  target_include_directories(glyfrule_e2e_process PUBLIC ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(glyfrule_e2e_process PUBLIC util)
endif()
add_library(read_accuracy_lib STATIC
  read_accuracy/case_runner.cc
  read_accuracy/case_score.cc
  read_accuracy/child_pool.cc
  read_accuracy/plan.cc
  read_accuracy/reader_output.cc
  read_accuracy/report.cc
  read_accuracy/scan_fault.cc
  read_accuracy/truth.cc)
target_include_directories(read_accuracy_lib PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(read_accuracy_lib PUBLIC glyfrule_options glyfrule_setup glyfrule_image glyfrule_e2e_process
  glyfrule_read_fixtures nlohmann_json::nlohmann_json)

add_executable(read_accuracy read_accuracy.cc)
target_link_libraries(read_accuracy PRIVATE read_accuracy_lib glyfrule_files CLI11::CLI11)
target_compile_definitions(read_accuracy PRIVATE
  BIN_DIR="$<TARGET_FILE_DIR:glyfrule-read>"
  CALIBRATION_DIR="${PROJECT_SOURCE_DIR}/../shared/calibration"
  CALIBRATION_SIZES_DIR="${PROJECT_SOURCE_DIR}/../shared/calibration-sizes")
add_dependencies(read_accuracy glyfrule glyfrule-render glyfrule-read)

if(GLYFRULE_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
  add_executable(read_accuracy_tests
    read_accuracy/case_score_test.cc
    read_accuracy/child_pool_test.cc
    read_accuracy/plan_test.cc
    read_accuracy/reader_output_test.cc
    read_accuracy/scan_fault_test.cc)
  target_link_libraries(read_accuracy_tests PRIVATE read_accuracy_lib GTest::gtest_main)
  gtest_discover_tests(read_accuracy_tests DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES)
endif()
