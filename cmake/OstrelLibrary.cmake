# ostrel_library(NAME SOURCES src... [EARLIER_SOURCES src...] [DEPS name...])
#
# One library per subsystem (target ostrel_NAME), linked into `ostrel` and
# `ostrel-static` alike: the executables differ in the dialect they hand to
# the phases (driver/executable.h), not in how the libraries are compiled.
#
# The rule language is still compiled once more for the earlier dialect, with
# OSTREL_EARLIER_VARIANT=1 and its EARLIER_SOURCES (target
# ostrel_NAME_earlier), and so is every library that links it; all others
# are shared.  DEPS name other subsystems by their short NAME.
function(ostrel_library NAME)
  cmake_parse_arguments(ARG "" "" "SOURCES;EARLIER_SOURCES;DEPS" ${ARGN})
  set(deps "")
  set(deps_earlier "")
  set(twice FALSE)
  if(ARG_EARLIER_SOURCES)
    set(twice TRUE)
  endif()
  foreach(dep IN LISTS ARG_DEPS)
    list(APPEND deps ostrel_${dep})
    get_property(dep_earlier GLOBAL PROPERTY OSTREL_EARLIER_TARGET_${dep})
    list(APPEND deps_earlier ${dep_earlier})
    if(NOT dep_earlier STREQUAL "ostrel_${dep}")
      set(twice TRUE)
    endif()
  endforeach()

  set_property(GLOBAL APPEND PROPERTY OSTREL_LIBRARIES ${NAME})

  add_library(ostrel_${NAME} STATIC ${ARG_SOURCES})
  target_include_directories(ostrel_${NAME} PUBLIC ${PROJECT_SOURCE_DIR}/src
                                                   ${PROJECT_BINARY_DIR}/src)
  target_link_libraries(ostrel_${NAME} PUBLIC ${deps})

  if(twice AND OSTREL_BUILD_STATIC)
    target_compile_definitions(ostrel_${NAME} PUBLIC OSTREL_EARLIER_VARIANT=0)
    add_library(ostrel_${NAME}_earlier STATIC ${ARG_SOURCES} ${ARG_EARLIER_SOURCES})
    target_include_directories(ostrel_${NAME}_earlier PUBLIC ${PROJECT_SOURCE_DIR}/src
                                                             ${PROJECT_BINARY_DIR}/src)
    target_compile_definitions(ostrel_${NAME}_earlier PUBLIC OSTREL_EARLIER_VARIANT=1)
    target_link_libraries(ostrel_${NAME}_earlier PUBLIC ${deps_earlier})
    set_property(GLOBAL PROPERTY OSTREL_EARLIER_TARGET_${NAME} ostrel_${NAME}_earlier)
  else()
    if(twice)
      target_compile_definitions(ostrel_${NAME} PUBLIC OSTREL_EARLIER_VARIANT=0)
    endif()
    set_property(GLOBAL PROPERTY OSTREL_EARLIER_TARGET_${NAME} ostrel_${NAME})
  endif()
endfunction()

# Links the executables `ostrel`, `ostrel-static` and the tests'
# ostrel-search-test with every subsystem library, highest subsystem first,
# so that the linker sees each library before the ones it needs.  Called once
# all subsystems are known.
function(ostrel_link_executables)
  get_property(names GLOBAL PROPERTY OSTREL_LIBRARIES)
  list(REVERSE names)
  foreach(name IN LISTS names)
    target_link_libraries(ostrel PRIVATE ostrel_${name})
    if(TARGET ostrel-search-test)
      target_link_libraries(ostrel-search-test PRIVATE ostrel_${name})
    endif()
    if(TARGET ostrel-static)
      get_property(earlier GLOBAL PROPERTY OSTREL_EARLIER_TARGET_${name})
      target_link_libraries(ostrel-static PRIVATE ${earlier})
    endif()
  endforeach()
endfunction()
