# The browser build driven from the native one: `cmake --build build --target web` (and the
# default build) configures build/web-build with emcmake and builds build/web/ (the page,
# the element and the service worker) and the core's tests for node in it. Included from
# the top CMakeLists.txt.
include(ExternalProject)

find_program(INTRO_EMCMAKE emcmake)
find_program(INTRO_NODE node)
if(NOT INTRO_EMCMAKE OR NOT INTRO_NODE)
  message(FATAL_ERROR "The web page needs emscripten and node: install the Debian packages "
                      "emscripten and nodejs (scripts/install-deps.sh), or configure with -DINTRO_WEB=OFF")
endif()

set(INTRO_WEB_BUILD_DIR ${CMAKE_BINARY_DIR}/web-build)
set(INTRO_WEB_PAGE ${CMAKE_BINARY_DIR}/web/intro.html ${CMAKE_BINARY_DIR}/web/intro.js
                   ${CMAKE_BINARY_DIR}/web/intro-sw.js)
# em++ at -Os needs node's own modules (acorn) from Debian's node path.
set(web_env ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
ExternalProject_Add(web
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${INTRO_WEB_BUILD_DIR}
  LIST_SEPARATOR |
  CONFIGURE_COMMAND
    ${web_env} ${INTRO_EMCMAKE} ${CMAKE_COMMAND} -S <SOURCE_DIR> -B <BINARY_DIR> -G Ninja
    -DCMAKE_BUILD_TYPE=Release
    # emcmake's own test runner passes node a flag node 20 refuses.
    -DCMAKE_CROSSCOMPILING_EMULATOR=${INTRO_NODE}|--no-experimental-fetch
    -DINTRO_WEB_OUTPUT_DIR=${CMAKE_BINARY_DIR}/web
    -DINTRO_TESTS=${INTRO_TESTS}
    -DINTRO_MAKER_NOTICE=${INTRO_MAKER_NOTICE}
  BUILD_COMMAND ${web_env} ${CMAKE_COMMAND} --build <BINARY_DIR> -j 8
  BUILD_ALWAYS TRUE
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS ${INTRO_WEB_PAGE}
  USES_TERMINAL_BUILD FALSE)
