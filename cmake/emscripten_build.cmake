# The browser build, configured with emcmake: the portable layers, the renderer, the web page
# and the core's tests. Included from the top CMakeLists.txt when EMSCRIPTEN is set.

# The run-time's numbered errors are C++ exceptions: without -fexceptions at compile and link
# a throw reaches the page as a bare number and no catch runs.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# Link-time optimisation across the layers: the page's core comes out a fifth smaller at the
# same drawing speed, as the code stays compiled for speed (-O3, the Release default). Code
# compiled for size instead draws slower even where the renderer alone keeps -O3, as the
# library templates the renderer shares with the rest then come from the size-optimised copies.
add_compile_options(-flto)
add_link_options(-flto)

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
