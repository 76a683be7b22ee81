# ostrel_library(NAME SOURCES src... [EARLIER_SOURCES src...] [DEPS name...])
#
# Every subsystem is compiled twice from the same sources: once as the current
# form (target ostrel_NAME, linked into `ostrel`) and, when the static
# deliverable is built, once with OSTREL_EARLIER_VARIANT=1 (target
# ostrel_NAME_earlier, linked into `ostrel-static`).  EARLIER_SOURCES are the
# subsystem's earlier forms kept under src/earlier-variant/: they are compiled
# into the earlier build only.  DEPS name other subsystems by their short
# NAME; the earlier build links their earlier build.
function(ostrel_library NAME)
  cmake_parse_arguments(ARG "" "" "SOURCES;EARLIER_SOURCES;DEPS" ${ARGN})
  set(deps "")
  set(deps_earlier "")
  foreach(dep IN LISTS ARG_DEPS)
    list(APPEND deps ostrel_${dep})
    list(APPEND deps_earlier ostrel_${dep}_earlier)
  endforeach()

  set_property(GLOBAL APPEND PROPERTY OSTREL_LIBRARIES ${NAME})

  add_library(ostrel_${NAME} STATIC ${ARG_SOURCES})
  target_include_directories(ostrel_${NAME} PUBLIC ${PROJECT_SOURCE_DIR}/src
                                                   ${PROJECT_BINARY_DIR}/src)
  target_compile_definitions(ostrel_${NAME} PUBLIC OSTREL_EARLIER_VARIANT=0)
  target_link_libraries(ostrel_${NAME} PUBLIC ${deps})

  if(OSTREL_BUILD_STATIC)
    add_library(ostrel_${NAME}_earlier STATIC ${ARG_SOURCES} ${ARG_EARLIER_SOURCES})
    target_include_directories(ostrel_${NAME}_earlier PUBLIC ${PROJECT_SOURCE_DIR}/src
                                                             ${PROJECT_BINARY_DIR}/src)
    target_compile_definitions(ostrel_${NAME}_earlier PUBLIC OSTREL_EARLIER_VARIANT=1)
    target_link_libraries(ostrel_${NAME}_earlier PUBLIC ${deps_earlier})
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
      target_link_libraries(ostrel-static PRIVATE ostrel_${name}_earlier)
    endif()
  endforeach()
endfunction()
