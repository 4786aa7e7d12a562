# build/web/intro.html: the intro as one self-contained page, the wasm inside, no file
# system, no network. Included from src/CMakeLists.txt in the browser build.
add_executable(intro_page ${CMAKE_CURRENT_SOURCE_DIR}/web/page_exports.cc)
target_link_libraries(intro_page PRIVATE intro_web)
set(page_shell ${CMAKE_CURRENT_SOURCE_DIR}/web/shell.html)
# The code is compiled for speed (a screen draws in about 2 ms) and linked for size.
target_link_options(intro_page PRIVATE
  -Os
  --shell-file ${page_shell}
  -sSINGLE_FILE=1
  -sENVIRONMENT=web
  -sFILESYSTEM=0
  -sALLOW_MEMORY_GROWTH=1
  # The HTML minifier is not packaged; the page is small without it.
  -sMINIFY_HTML=0
  "-sEXPORTED_FUNCTIONS=_malloc,_free"
  "-sEXPORTED_RUNTIME_METHODS=UTF8ToString")
set_target_properties(intro_page PROPERTIES
  OUTPUT_NAME intro
  SUFFIX .html
  RUNTIME_OUTPUT_DIRECTORY ${INTRO_WEB_OUTPUT_DIR}
  LINK_DEPENDS ${page_shell})

