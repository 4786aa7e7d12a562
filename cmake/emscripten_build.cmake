# The browser build, configured with emcmake: the portable layers, the renderer, the web page
# and the core's tests. Included from the top CMakeLists.txt when EMSCRIPTEN is set.

# The run-time's numbered errors are C++ exceptions: without -fexceptions at compile and link
# a throw reaches the page as a bare number and no catch runs.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

set(INTRO_WEB_OUTPUT_DIR ${CMAKE_BINARY_DIR}/web CACHE PATH "Where the browser build puts intro.html")

add_subdirectory(src)

if(INTRO_TESTS)
  enable_testing()
  # GoogleTest from Debian's sources (googletest package), built for the browser build.
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  add_subdirectory(tests/support)
  add_subdirectory(tests)
endif()
