# Helpers that every folder's CMakeLists.txt uses, so that warnings, include
# paths and test registration are the same everywhere.

set(DEADLINE_WARNINGS -Wall -Wextra -Werror -Wno-missing-field-initializers)

# Adds every immediate sub-folder of DIR that has a CMakeLists.txt.
function(deadline_add_subdirs dir)
  if(NOT IS_DIRECTORY ${dir})
    return()
  endif()
  file(GLOB children RELATIVE ${dir} ${dir}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${dir}/${child} AND EXISTS ${dir}/${child}/CMakeLists.txt)
      add_subdirectory(${dir}/${child})
    endif()
  endforeach()
endfunction()

# Adds every folder below DIR that has a CMakeLists.txt, without descending into it.
function(deadline_add_subdirs_recursive dir)
  if(NOT IS_DIRECTORY ${dir})
    return()
  endif()
  file(GLOB children RELATIVE ${dir} ${dir}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${dir}/${child})
      if(EXISTS ${dir}/${child}/CMakeLists.txt)
        add_subdirectory(${dir}/${child})
      else()
        deadline_add_subdirs_recursive(${dir}/${child})
      endif()
    endif()
  endforeach()
endfunction()

# deadline_library(name SOURCES a.cpp ... DEPS lib ...)
function(deadline_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${DEADLINE_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# deadline_executable(name SOURCES a.cpp ... DEPS lib ...)
function(deadline_executable name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${DEADLINE_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
endfunction()

# deadline_test(name SOURCES a_test.cpp ... DEPS lib ... [LABELS l ...])
# One GoogleTest executable; every TEST becomes a CTest case.
function(deadline_test name)
  if(NOT DEADLINE_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  deadline_executable(${name} SOURCES ${ARG_SOURCES}
    DEPS ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  # tests read the game's data files through this one absolute folder (tests/support/Assets.h)
  target_compile_definitions(${name} PRIVATE DEADLINE_TEST_ASSETS="${CMAKE_SOURCE_DIR}/assets")
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    DISCOVERY_TIMEOUT 60)
  # gtest_discover_tests hands a list-valued property on as separate words (a second
  # label became a property of its own), so labels and the environment are set on the
  # discovered tests by a script that runs after the list is read.
  set(props "")
  if(ARG_LABELS)
    string(APPEND props " LABELS [==[${ARG_LABELS}]==]")
  endif()
  # Tests that open a window run the system's desktop-bus and GL driver libraries,
  # which leave allocations behind at exit. LeakSanitizer skips just those (by library,
  # in tests/support/lsan-graphics.supp) and still reports every leak of our own.
  if("gl" IN_LIST ARG_LABELS AND DEADLINE_SANITIZE MATCHES "address")
    string(APPEND props
      " ENVIRONMENT [==[LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/support/lsan-graphics.supp:print_suppressions=0]==]")
  endif()
  if(props)
    set(script "${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake")
    file(WRITE "${script}"
      "foreach(t IN LISTS ${name}_TESTS)\n  set_tests_properties(\"\${t}\" PROPERTIES${props})\nendforeach()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
  endif()
endfunction()

# deadline_bench(name SOURCES a_bench.cpp ... DEPS lib ...)
function(deadline_bench name)
  if(NOT DEADLINE_BUILD_BENCH)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  deadline_executable(${name} SOURCES ${ARG_SOURCES}
    DEPS ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()
