# ostrel_library(NAME SOURCES src... [DEPS name...])
#
# One library per subsystem (target ostrel_NAME), compiled once and linked
# into `ostrel`, `ostrel-static` and the tests alike: the executables differ
# in the dialect they hand to the phases (driver/executable.h), not in how
# the libraries are compiled.  DEPS name other subsystems by their short NAME.
function(ostrel_library NAME)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  set(deps "")
  foreach(dep IN LISTS ARG_DEPS)
    list(APPEND deps ostrel_${dep})
  endforeach()

  set_property(GLOBAL APPEND PROPERTY OSTREL_LIBRARIES ${NAME})

  add_library(ostrel_${NAME} STATIC ${ARG_SOURCES})
  target_include_directories(ostrel_${NAME} PUBLIC ${PROJECT_SOURCE_DIR}/src
                                                   ${PROJECT_BINARY_DIR}/src)
  target_link_libraries(ostrel_${NAME} PUBLIC ${deps})
endfunction()

# Links the executables `ostrel`, `ostrel-static` and the tests'
# ostrel-search-test with every subsystem library, highest subsystem first,
# so that the linker sees each library before the ones it needs.  Called once
# all subsystems are known.
function(ostrel_link_executables)
  get_property(names GLOBAL PROPERTY OSTREL_LIBRARIES)
  list(REVERSE names)
  foreach(executable IN ITEMS ostrel ostrel-static ostrel-search-test)
    if(TARGET ${executable})
      foreach(name IN LISTS names)
        target_link_libraries(${executable} PRIVATE ostrel_${name})
      endforeach()
    endif()
  endforeach()
endfunction()
