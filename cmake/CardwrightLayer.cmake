# Each layer is one static library made of every source file in its folders,
# so that adding a unit means adding its files, not editing build scripts.
function(cw_add_layer name)
  cmake_parse_arguments(L "" "" "DIRS;LIBS" ${ARGN})
  set(sources)
  foreach(dir IN LISTS L_DIRS)
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
    list(APPEND sources ${found})
  endforeach()
  set(compiled ${sources})
  list(FILTER compiled INCLUDE REGEX "\\.cpp$")
  if(NOT compiled)
    # A layer whose first units have not landed yet: nothing to compile,
    # but its dependants can already name it.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${L_LIBS})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${L_LIBS})
endfunction()

# One test program per test folder; ctest runs each as one test, or, with
# SHARDS n, as n tests that each run every n-th of its tests side by side
# (each program run has its own private folders). Shards are the long test
# programs: COST starts them among the first journeys rather than after
# them, where a fresh tree's run has no timings of its own yet.
function(cw_add_test_dir name dir)
  cmake_parse_arguments(T "" "SHARDS" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE cw_test_support ${T_LIBS})
  set(environment "QT_QPA_PLATFORM=offscreen;CW_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data")
  if(NOT T_SHARDS)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT 900)
    return()
  endif()
  math(EXPR last "${T_SHARDS} - 1")
  foreach(shard RANGE ${last})
    math(EXPR number "${shard} + 1")
    set(test ${name}_${number}of${T_SHARDS})
    add_test(NAME ${test} COMMAND ${name})
    set_tests_properties(${test} PROPERTIES
      ENVIRONMENT "${environment};GTEST_TOTAL_SHARDS=${T_SHARDS};GTEST_SHARD_INDEX=${shard}" TIMEOUT 900
      COST 950)
  endforeach()
endfunction()
