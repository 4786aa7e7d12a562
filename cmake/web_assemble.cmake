# Writes build/web/ from the wasm core (CORE) and the page's parts in WEB into OUT:
# intro.js is the core and the element as an ES module; intro.html the page with the same
# core and element inside, as an inline module, so that it works from file:// where a
# browser loads no module file; intro-sw.js the service worker.
file(READ ${CORE} core)
file(READ ${WEB}/diskette_intro.js element)
file(READ ${WEB}/page.js page)
file(READ ${WEB}/shell.html shell)

set(player "${core}\n${element}")
file(WRITE ${OUT}/intro.js
     "// <diskette-intro>: the diskette's intro as a custom element, its WebAssembly inside.\n"
     "${player}\nexport { DisketteIntro };\n")

string(FIND "${shell}" "{{{ SCRIPT }}}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "shell.html has no {{{ SCRIPT }}} for the page's script")
endif()
string(REPLACE "{{{ SCRIPT }}}" "<script type=\"module\">\n${player}\n${page}\n</script>" html "${shell}")
file(WRITE ${OUT}/intro.html "${html}")
configure_file(${WEB}/service_worker.js ${OUT}/intro-sw.js COPYONLY)
