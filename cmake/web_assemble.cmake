# Writes build/web/ from the wasm core (CORE, its run-time's script, and CORE_WASM, its
# deflated wasm as a constant) and the page's parts in WEB into OUT:
# intro.js is the core and the element as an ES module; intro.html the page with the same
# core and element inside, as an inline module, so that it works from file:// where a
# browser loads no module file; intro-sw.js the service worker. The element's and the
# page's scripts are minified with TERSER, in WORK, which also holds the picture and the
# words of the finished screen for a reader without JavaScript (poster.txt, words.html).
file(READ ${CORE} core)
file(READ ${CORE_WASM} core_wasm)
string(APPEND core "\n${core_wasm}")
file(READ ${WEB}/diskette_intro.js element)
file(READ ${WEB}/page.js page)
file(READ ${WEB}/shell.html shell)
file(MAKE_DIRECTORY ${WORK})

# The script as a minified module: its own top-level names shortened, its exports kept.
function(minify name text out)
  file(WRITE ${WORK}/${name}.js "${text}")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs
            ${TERSER} ${WORK}/${name}.js --module --compress --mangle -o ${WORK}/${name}.min.js
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "terser could not minify ${name}.js")
  endif()
  file(READ ${WORK}/${name}.min.js minified)
  set(${out} "${minified}" PARENT_SCOPE)
endfunction()

minify(element "${element}\nexport { DisketteIntro };\n" module_script)
file(WRITE ${OUT}/intro.js
     "// <diskette-intro>: the diskette's intro as a custom element, its WebAssembly inside.\n"
     "${core}\n${module_script}\n")

string(FIND "${shell}" "{{{ SCRIPT }}}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "shell.html has no {{{ SCRIPT }}} for the page's script")
endif()
minify(page "${element}\n${page}" page_script)
file(READ ${WORK}/poster.txt poster)
file(READ ${WORK}/words.html words)
foreach(mark POSTER WORDS)
  string(FIND "${shell}" "{{{ ${mark} }}}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "shell.html has no {{{ ${mark} }}}")
  endif()
endforeach()
string(REPLACE "{{{ POSTER }}}" "${poster}" shell "${shell}")
string(REPLACE "{{{ WORDS }}}" "${words}" shell "${shell}")
string(REPLACE "{{{ SCRIPT }}}" "<script type=\"module\">\n${core}\n${page_script}\n</script>" html "${shell}")
file(WRITE ${OUT}/intro.html "${html}")
configure_file(${WEB}/service_worker.js ${OUT}/intro-sw.js COPYONLY)
