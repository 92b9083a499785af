# Helpers every folder uses to declare its targets.

# wardex_library(NAME SHARED|STATIC|MODULE|OBJECT [QT] [EXPORT_DEFINE define] SOURCES ...)
# A library of the system: warnings on, headers of its own folder public.
# A library whose folder has its export header NAMEGlobal.h is built with
# NAME_LIBRARY (upper case) defined, so that the header exports rather than
# imports its symbols; EXPORT_DEFINE names another define (a library whose
# header is named otherwise, or one built into another's symbols). QT makes
# it a Qt widgets library: Qt's Core, Gui and Widgets public, moc and rcc
# run on its sources.
function(wardex_library name kind)
  cmake_parse_arguments(PARSE_ARGV 2 L "QT" "EXPORT_DEFINE" "")
  add_library(${name} ${kind} ${L_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE wardex_warnings)
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  if(NOT L_EXPORT_DEFINE AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${name}Global.h)
    string(TOUPPER "${name}_LIBRARY" L_EXPORT_DEFINE)
  endif()
  if(L_EXPORT_DEFINE)
    target_compile_definitions(${name} PRIVATE ${L_EXPORT_DEFINE})
  endif()
  if(L_QT)
    # The imported targets belong to the calling folder, so its other
    # targets and its tests see them as before.
    find_package(Qt5 5.15 REQUIRED COMPONENTS Core Gui Widgets)
    set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON)
    target_link_libraries(${name} PUBLIC Qt5::Core Qt5::Gui Qt5::Widgets)
  endif()
  if(kind STREQUAL "SHARED" OR kind STREQUAL "MODULE")
    wardex_unloadable(${name})
  endif()
endfunction()

# A shared library or plug-in that dlclose can really unload (see
# WardexOptions.cmake for the other half, the flag against unique symbols).
function(wardex_unloadable name)
  set(map ${PROJECT_SOURCE_DIR}/cmake/unloadable.map)
  target_link_options(${name} PRIVATE "LINKER:--version-script=${map}")
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${map})
endfunction()

# The race detector makes a program five to fifteen times slower: the bound
# on a whole test grows with it (tests wait for events, not times).
set(WARDEX_TEST_TIMEOUT_SCALE 1)
if(WARDEX_SANITIZE_THREAD)
  set(WARDEX_TEST_TIMEOUT_SCALE 4)
endif()

# wardex_test(NAME SOURCES ... [LIBS ...] [QT] [TIMEOUT s] [XVFB screen] [LABELS label ...]
#             [FIXTURES name ...] [LOCKS resource ...])
# One GoogleTest program built on the shared test main. QT gives it an
# offscreen QApplication; TIMEOUT (default 300) is scaled as above. Tests
# are discovered one by one for ctest; every one carries all the labels,
# requires all the fixtures and holds all the locks while it runs.
function(wardex_test name)
  cmake_parse_arguments(T "QT" "TIMEOUT;XVFB" "SOURCES;LIBS;LABELS;FIXTURES;LOCKS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  # No test source declares a QObject class: the moc step a Qt folder turns
  # on would only cost build time (a test that needs it turns it on again).
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests AUTOMOC OFF)
  target_link_libraries(${name} PRIVATE wardex_warnings wardex_test_code wardex_sanitizer_defaults ${T_LIBS})
  if(T_QT)
    target_link_libraries(${name} PRIVATE wardex_test_main_qt)
  else()
    target_link_libraries(${name} PRIVATE wardex_test_main)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  math(EXPR T_TIMEOUT "${T_TIMEOUT} * ${WARDEX_TEST_TIMEOUT_SCALE}")
  # A run without the timings of an earlier one (a fresh build) starts the
  # long tests first, so that none of them is left running alone at the end.
  set(cost 1)
  if("slow" IN_LIST T_LABELS)
    set(cost 100)
  endif()
  # The time zone is pinned by the test main itself.
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests
    DISCOVERY_TIMEOUT 60
    TEST_LIST ${name}_TESTS
    PROPERTIES TIMEOUT ${T_TIMEOUT} COST ${cost})
  # gtest_discover_tests flattens list-valued properties (a second label
  # would be read as a property name), so labels and fixtures are set by a
  # script ctest runs after the discovered tests are declared.
  set(assignments "")
  if(T_LABELS)
    string(APPEND assignments " LABELS \"${T_LABELS}\"")
  endif()
  if(T_FIXTURES)
    string(APPEND assignments " FIXTURES_REQUIRED \"${T_FIXTURES}\"")
  endif()
  # Resources only one test at a time may use (a fixed port).
  if(T_LOCKS)
    string(APPEND assignments " RESOURCE_LOCK \"${T_LOCKS}\"")
  endif()
  # A slow test drives a whole world (client, server host, device, X
  # server) that computes more than one core's worth: it counts as two of
  # ctest's slots, so that the tests run beside it are the light, waiting
  # kind.
  if("slow" IN_LIST T_LABELS)
    set(slots 2)
    # A world of many tiles (label heavy) decodes several cores' worth
    # under a sanitizer: four slots, so that two such worlds do not starve
    # each other's timers.
    if("heavy" IN_LIST T_LABELS AND (WARDEX_SANITIZE_ADDRESS OR WARDEX_SANITIZE_THREAD))
      set(slots 4)
    endif()
    string(APPEND assignments " PROCESSORS ${slots}")
  endif()
  # A Qt test on a private X server of that screen (WIDTHxHEIGHTxDEPTH),
  # which the test main starts; listing the tests needs none.
  if(T_XVFB)
    string(APPEND assignments " ENVIRONMENT \"WARDEX_TEST_XVFB=${T_XVFB}\"")
    # Under AddressSanitizer its X platform and GL driver stay loaded to its
    # end, so that their blocks are named and passed over at the leak check
    # (testing/world/KeepPlatformLoaded.cpp).
    target_link_libraries(${name} PRIVATE $<TARGET_NAME_IF_EXISTS:wardex_keep_platform_loaded>)
  endif()
  if(assignments)
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}_test_properties.cmake)
    file(WRITE ${script}
      "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES${assignments})\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
  endif()
endfunction()

# Adds the calling folder's tests/ when tests are built and the folder has
# its own CMakeLists.txt.
macro(wardex_tests_folder)
  if(WARDEX_BUILD_TESTS AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/tests/CMakeLists.txt)
    add_subdirectory(tests)
  endif()
endmacro()

# wardex_sanitizer_defaults_for(NAME ...)
# Programs the tests start as children (the client, the simulators, probes)
# run Qt's, GLib's and the media libraries' own threads as the test
# programs do: in a sanitizer build they carry the same report defaults
# (testing/SanitizerDefaults.cpp), which a normal build leaves out.
function(wardex_sanitizer_defaults_for)
  if(WARDEX_SANITIZE_ADDRESS OR WARDEX_SANITIZE_THREAD)
    foreach(name IN LISTS ARGN)
      target_link_libraries(${name} PRIVATE wardex_sanitizer_defaults)
    endforeach()
  endif()
endfunction()
