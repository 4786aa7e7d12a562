# build/web/: the intro for the browser, from one wasm core. Included from src/CMakeLists.txt
# in the browser build.
#   intro.js       an ES module, the wasm inside, that defines the <diskette-intro> element
#   intro.html     the page, one self-contained file built on that element (file:// works)
#   intro-sw.js    the page's service worker, for offline use where a server serves it
add_executable(intro_core ${CMAKE_CURRENT_SOURCE_DIR}/web/page_exports.cc)
target_link_libraries(intro_core PRIVATE intro_web)
# The code is compiled for speed (a screen draws in about 2 ms) and linked for size. The
# core is a factory, createIntroCore(), so that each element has a run-time of its own.
target_link_options(intro_core PRIVATE
  -Os
  -sSINGLE_FILE=1
  -sENVIRONMENT=web
  -sFILESYSTEM=0
  -sALLOW_MEMORY_GROWTH=1
  -sMODULARIZE=1
  -sEXPORT_NAME=createIntroCore
  "-sEXPORTED_FUNCTIONS=_malloc,_free"
  "-sEXPORTED_RUNTIME_METHODS=UTF8ToString")
set_target_properties(intro_core PROPERTIES SUFFIX .js)

# The element's and the page's own script are minified; the core comes minified from em++.
find_program(INTRO_TERSER terser)
if(NOT INTRO_TERSER)
  message(FATAL_ERROR "The page's script is minified with terser: install the Debian package "
                      "terser (scripts/install-deps.sh web)")
endif()

set(web_dir ${CMAKE_CURRENT_SOURCE_DIR}/web)
set(web_parts ${web_dir}/diskette_intro.js ${web_dir}/page.js ${web_dir}/shell.html
              ${web_dir}/service_worker.js)
add_custom_command(
  OUTPUT ${INTRO_WEB_OUTPUT_DIR}/intro.html ${INTRO_WEB_OUTPUT_DIR}/intro.js
         ${INTRO_WEB_OUTPUT_DIR}/intro-sw.js
  COMMAND ${CMAKE_COMMAND} -DCORE=$<TARGET_FILE:intro_core> -DWEB=${web_dir}
          -DOUT=${INTRO_WEB_OUTPUT_DIR} -DWORK=${CMAKE_CURRENT_BINARY_DIR}/web_page
          -DTERSER=${INTRO_TERSER} -P ${CMAKE_SOURCE_DIR}/cmake/web_assemble.cmake
  DEPENDS intro_core ${web_parts} ${CMAKE_SOURCE_DIR}/cmake/web_assemble.cmake
  COMMENT "Writing the page, the element and the service worker"
  VERBATIM)
add_custom_target(intro_page ALL DEPENDS ${INTRO_WEB_OUTPUT_DIR}/intro.html)
