# add_txtmerge_test(NAME SOURCES... [LIBS ...])
# One place that registers a QtTest and fixes its environment: no display,
# a pinned locale, so results do not depend on the machine running them.
function(add_txtmerge_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=en_US.UTF-8;LC_ALL=en_US.UTF-8;LANGUAGE=en_US"
    TIMEOUT 300)
endfunction()
