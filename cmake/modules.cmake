# One static library per subsystem folder of src/, made from every .cpp in it.
# Files ending in _win.cpp are built only for Windows, _posix.cpp only elsewhere.
function(vt_sources out dir)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${dir}/*.cpp)
  set(kept)
  foreach(f ${files})
    if(NOT f MATCHES "${VT_PLATFORM_SKIP}\\.cpp$")
      list(APPEND kept ${f})
    endif()
  endforeach()
  set(${out} ${kept} PARENT_SCOPE)
endfunction()

function(vt_module name)
  cmake_parse_arguments(M "" "" "DEPS" ${ARGN})
  vt_sources(srcs ${CMAKE_CURRENT_SOURCE_DIR}/${name})
  if(srcs)
    add_library(vt_${name} STATIC ${srcs})
    target_include_directories(vt_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(vt_${name} PUBLIC vt_thirdparty ${M_DEPS})
  else()
    add_library(vt_${name} INTERFACE)
    target_include_directories(vt_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(vt_${name} INTERFACE vt_thirdparty ${M_DEPS})
  endif()
endfunction()

# A test program per folder of tests/, linked with the modules it names.
#
# Natively every GoogleTest case is a CTest test of its own ("capture.Suite.Case"),
# found when ctest starts, so `ctest -j` spreads one program's cases over the
# cores. The suites named by SLOW (end-to-end runs over a pseudo-terminal on
# the real clock) are listed the same way but labelled "e2e": `ctest -L e2e`
# runs only them, `ctest -LE e2e` everything else. The Windows
# build registers each program whole, as scripts/wine-tests.sh runs it.
include(GoogleTest)
function(vt_test name)
  cmake_parse_arguments(T "" "" "DEPS;SLOW" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  set(kept)
  foreach(f ${srcs})
    if(NOT f MATCHES "${VT_PLATFORM_SKIP}\\.cpp$")
      list(APPEND kept ${f})
    endif()
  endforeach()
  if(NOT kept)
    return()
  endif()
  add_executable(test_${name} ${kept})
  target_include_directories(test_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/tools)
  target_link_libraries(test_${name} PRIVATE ${T_DEPS} vt_testsupport GTest::gtest_main)
  target_compile_definitions(test_${name} PRIVATE VT_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  if(CMAKE_CROSSCOMPILING)
    add_test(NAME ${name} COMMAND test_${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "VT_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
    return()
  endif()
  set(slow)
  foreach(suite ${T_SLOW})
    list(APPEND slow "${suite}.*")
  endforeach()
  list(JOIN slow ":" slow_filter)
  if(slow_filter)
    gtest_discover_tests(test_${name} TEST_PREFIX "${name}." DISCOVERY_MODE PRE_TEST
      TEST_FILTER "-${slow_filter}"
      PROPERTIES ENVIRONMENT "VT_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
    gtest_discover_tests(test_${name} TEST_PREFIX "${name}." DISCOVERY_MODE PRE_TEST
      TEST_FILTER "${slow_filter}"
      PROPERTIES ENVIRONMENT "VT_SOURCE_DIR=${PROJECT_SOURCE_DIR}" LABELS e2e)
  else()
    gtest_discover_tests(test_${name} TEST_PREFIX "${name}." DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT "VT_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  endif()
endfunction()
