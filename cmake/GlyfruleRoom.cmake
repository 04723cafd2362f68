# Rooms the build enforces. Every library gets an include directory of its
# own in the build tree, build/rooms/<target>/<folder>/, holding links to
# its headers in src/<folder>/ and nothing else. Sources keep including
# "folder/file.h"; a file whose target does not link a room finds none of
# that room's headers, and the compiler says so.

# glyfrule_room(<target> <folder> [HEADERS <header>...])
#   Exports to <target> and its users the headers named in HEADERS, or,
#   without HEADERS, every header of src/<folder>/ that no room named
#   before. A folder shared by two libraries names the smaller one's
#   headers first.
function(glyfrule_room target folder)
  cmake_parse_arguments(PARSE_ARGV 2 room "" "" "HEADERS")
  set(source ${PROJECT_SOURCE_DIR}/src/${folder})
  set(dir ${PROJECT_BINARY_DIR}/rooms/${target})
  if(room_HEADERS)
    set(headers ${room_HEADERS})
    set_property(GLOBAL APPEND PROPERTY glyfrule_room_named_${folder} ${headers})
  else()
    file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${source} ${source}/*.h)
    get_property(named GLOBAL PROPERTY glyfrule_room_named_${folder})
    foreach(header IN LISTS named)
      list(REMOVE_ITEM headers ${header})
    endforeach()
  endif()
  # Made afresh each time, so a header taken out of a room leaves it.
  file(REMOVE_RECURSE ${dir})
  file(MAKE_DIRECTORY ${dir}/${folder})
  foreach(header IN LISTS headers)
    file(CREATE_LINK ${source}/${header} ${dir}/${folder}/${header} SYMBOLIC)
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${dir})
  else()
    target_include_directories(${target} PUBLIC ${dir})
  endif()
endfunction()

# glyfrule_room_dir(<variable> <target>)
#   The include directory of <target>'s room, for the one place that needs
#   a room's headers without linking its library.
function(glyfrule_room_dir variable target)
  set(${variable} ${PROJECT_BINARY_DIR}/rooms/${target} PARENT_SCOPE)
endfunction()
