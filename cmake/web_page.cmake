# build/web/: the intro for the browser, from one wasm core. Included from src/CMakeLists.txt
# in the browser build.
#   intro.js       an ES module, the wasm inside, that defines the <diskette-intro> element
#   intro.html     the page, one self-contained file built on that element (file:// works)
#   intro-sw.js    the page's service worker, for offline use where a server serves it
# The page carries the finished VGA screen of its sample, as a picture and as words, for a
# reader without JavaScript: page_poster writes both at build time, under node.
add_executable(intro_core ${CMAKE_CURRENT_SOURCE_DIR}/web/page_exports.cc)
target_link_libraries(intro_core PRIVATE intro_web)
# The code is compiled for speed (a screen draws in about 2 ms) and linked for size. The
# core is a factory, createIntroCore(), so that each element has a run-time of its own. Its
# wasm is a file of its own (intro_core.wasm) that goes into the page deflated
# (scripts/wasm_inline.py); the element hands it to the factory as wasmBinary, so the
# run-time never fetches it.
target_link_options(intro_core PRIVATE
  -Os
  -sENVIRONMENT=web
  -sFILESYSTEM=0
  -sALLOW_MEMORY_GROWTH=1
  -sMODULARIZE=1
  -sEXPORT_NAME=createIntroCore
  "-sEXPORTED_FUNCTIONS=_malloc,_free"
  "-sEXPORTED_RUNTIME_METHODS=UTF8ToString"
  # The smaller allocator: 6 KB less wasm, and the screens draw as fast (measured on the page).
  -sMALLOC=emmalloc
  # The run-time reads only wasmBinary from the element, decodes text with the browser's
  # TextDecoder and has no setjmp.
  -sINCOMING_MODULE_JS_API=wasmBinary
  -sTEXTDECODER=2
  -sSUPPORT_LONGJMP=0)
set_target_properties(intro_core PROPERTIES SUFFIX .js)

# The element's and the page's own script are minified; the core comes minified from em++.
find_program(INTRO_TERSER terser)
if(NOT INTRO_TERSER)
  message(FATAL_ERROR "The page's script is minified with terser: install the Debian package "
                      "terser (scripts/install-deps.sh web)")
endif()

add_executable(page_poster ${CMAKE_CURRENT_SOURCE_DIR}/web/page_poster.cc)
target_link_libraries(page_poster PRIVATE intro_web)
target_link_options(page_poster PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1)
find_program(INTRO_POSTER_NODE node REQUIRED)
set(poster_dir ${CMAKE_CURRENT_BINARY_DIR}/web_page)
add_custom_command(
  OUTPUT ${poster_dir}/poster.txt ${poster_dir}/words.html
  COMMAND ${CMAKE_COMMAND} -E make_directory ${poster_dir}
  # node 20 fetches the wasm file as a URL unless told not to.
  COMMAND ${INTRO_POSTER_NODE} --no-experimental-fetch $<TARGET_FILE:page_poster> ${poster_dir}/poster.txt
          ${poster_dir}/words.html
  # The browser build writes stored blocks: the picture goes into the page deflated.
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/png_deflate.py ${poster_dir}/poster.txt
  DEPENDS page_poster ${CMAKE_SOURCE_DIR}/scripts/png_deflate.py
  COMMENT "Drawing the page's picture for readers without JavaScript"
  VERBATIM)

set(core_wasm ${poster_dir}/core_wasm.js)
add_custom_command(
  OUTPUT ${core_wasm}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${poster_dir}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/wasm_inline.py
          $<TARGET_FILE_DIR:intro_core>/intro_core.wasm ${core_wasm}
  DEPENDS intro_core ${CMAKE_SOURCE_DIR}/scripts/wasm_inline.py
  COMMENT "Deflating the wasm core for the page"
  VERBATIM)

set(web_dir ${CMAKE_CURRENT_SOURCE_DIR}/web)
set(web_parts ${web_dir}/diskette_intro.js ${web_dir}/page.js ${web_dir}/shell.html
              ${web_dir}/service_worker.js)
add_custom_command(
  OUTPUT ${INTRO_WEB_OUTPUT_DIR}/intro.html ${INTRO_WEB_OUTPUT_DIR}/intro.js
         ${INTRO_WEB_OUTPUT_DIR}/intro-sw.js
  COMMAND ${CMAKE_COMMAND} -DCORE=$<TARGET_FILE:intro_core> -DCORE_WASM=${core_wasm} -DWEB=${web_dir}
          -DOUT=${INTRO_WEB_OUTPUT_DIR} -DWORK=${poster_dir}
          -DTERSER=${INTRO_TERSER} -P ${CMAKE_SOURCE_DIR}/cmake/web_assemble.cmake
  DEPENDS intro_core ${core_wasm} ${web_parts} ${poster_dir}/poster.txt ${poster_dir}/words.html
          ${CMAKE_SOURCE_DIR}/cmake/web_assemble.cmake
  COMMENT "Writing the page, the element and the service worker"
  VERBATIM)
add_custom_target(intro_page ALL DEPENDS ${INTRO_WEB_OUTPUT_DIR}/intro.html)
