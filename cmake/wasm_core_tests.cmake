# The core's tests in the browser build: the pc, console, intro, render and web layers' tests
# built with em++ and run under node (the native build runs them once). Included from
# tests/CMakeLists.txt in the browser build.

include(GoogleTest)

# The test helpers that use the standard library only.
set(core_support_sources support/glx_file.cc support/intro_run.cc support/memory_disk.cc
                         support/screen_dump.cc support/test_pc.cc)
list(TRANSFORM core_support_sources PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
add_library(intro_core_test_support STATIC ${core_support_sources})
target_include_directories(intro_core_test_support PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(intro_core_test_support PUBLIC intro_web GTest::gtest)
target_compile_definitions(intro_core_test_support PUBLIC ${test_support_definitions})

foreach(layer pc console intro render web)
  file(GLOB layer_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${layer}/*_test.cc)
  if(layer_tests)
    add_executable(${layer}_tests ${layer_tests})
    target_link_libraries(${layer}_tests PRIVATE intro_core_test_support GTest::gtest_main GTest::gmock)
    # The golden files are read from the source tree: node's own file system, not a copy.
    target_link_options(${layer}_tests PRIVATE -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=node)
    # One test entry for each GoogleTest test, listed under node after the link, so that a
    # test skipped in the browser build shows as skipped rather than inside a pass.
    gtest_discover_tests(${layer}_tests TEST_PREFIX "Wasm." DISCOVERY_TIMEOUT 60
                         PROPERTIES LABELS web TIMEOUT 120)
  endif()
endforeach()
