# Fails unless every manual page in PAGES (a ;-list) carries the suite's
# VERSION in its .TH line, as "GlyfRule VERSION".
foreach(page IN LISTS PAGES)
  file(STRINGS "${page}" th REGEX "^\\.TH ")
  if(NOT th MATCHES "\"GlyfRule ${VERSION}\"")
    message(FATAL_ERROR "${page}: '${th}' does not carry GlyfRule ${VERSION}")
  endif()
endforeach()
