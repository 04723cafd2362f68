# cmake -DBUILD_DIR=... -DTARGET=... -DHEADER=... -DEXPECT=compiles|hidden -P expect_build.cmake
# Builds TARGET in BUILD_DIR. "compiles": the build must succeed.
# "hidden": it must fail, and fail because HEADER is not found, so that a
# case broken some other way does not pass for an enforced room.
execute_process(
  COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${TARGET}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
string(FIND "${output}" "${HEADER}: No such file or directory" notFound)
if(EXPECT STREQUAL "compiles")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${TARGET} should compile:\n${output}")
  endif()
elseif(EXPECT STREQUAL "hidden")
  if(result EQUAL 0)
    message(FATAL_ERROR "${TARGET} compiled, but ${HEADER} lies outside the rooms it links")
  endif()
  if(notFound EQUAL -1)
    message(FATAL_ERROR "${TARGET} failed, but not for want of ${HEADER}:\n${output}")
  endif()
else()
  message(FATAL_ERROR "EXPECT is compiles or hidden, not '${EXPECT}'")
endif()
