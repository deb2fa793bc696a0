# The command-line program under node: the host's files are its own (NODERAWFS), main's return
# is the exit code, and the wasm compiles synchronously so node needs no extra flags.
target_link_options(lanerush PRIVATE -sNODERAWFS=1 -sENVIRONMENT=node -sEXIT_RUNTIME=1
  -sWASM_ASYNC_COMPILATION=0 -sALLOW_MEMORY_GROWTH=1)

# The page: build-web/page/ holds index.html, the script, the wasm, the content as one data
# file, the portal interface, the manifest, the service worker and the icons, each with a gzip
# copy where it compresses. The page's own script (index.html) fetches lanerush.js, the wasm
# and the data once it has made sure the browser can draw.
file(GLOB PAGE_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/web/*.cpp)
file(GLOB_RECURSE PAGE_CONTENT CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/content/*)
set(WEB_SOURCE ${PROJECT_SOURCE_DIR}/src/web)
set(ICONS ${PROJECT_SOURCE_DIR}/packaging/icons/hicolor)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
# Where the page keeps the saves: the browser's IndexedDB, or (portal) the storage functions
# that a portal hands the page (LaneRush.storage, src/web/portal.js).
set(LANERUSH_WEB_SAVES indexeddb CACHE STRING "Where the page keeps the saves: indexeddb or portal")
set_property(CACHE LANERUSH_WEB_SAVES PROPERTY STRINGS indexeddb portal)
if(NOT LANERUSH_WEB_SAVES MATCHES "^(indexeddb|portal)$")
  message(FATAL_ERROR "LANERUSH_WEB_SAVES is '${LANERUSH_WEB_SAVES}': indexeddb or portal")
endif()
# The page's tests also build the other kind of page, into page-portal/ (one more link).
option(LANERUSH_WEB_TEST_PAGES "Also build the page that saves through a portal's storage" OFF)

# One page: `target` links the game into `dir` (lanerush.js, .wasm, .data), keeping the saves
# as `saves` says.
function(lanerush_page target dir saves)
  set(option_js ${CMAKE_BINARY_DIR}/${target}-saves.js)
  file(CONFIGURE OUTPUT ${option_js} CONTENT "Module.lanerushSavesThrough = '${saves}';\n")
  add_executable(${target} ${PAGE_SOURCES})
  target_link_libraries(${target} PRIVATE lanerush_app)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME lanerush SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${dir}
    LINK_DEPENDS "${WEB_SOURCE}/page.js;${option_js};${PAGE_CONTENT}")
  target_link_options(${target} PRIVATE -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -lidbfs.js
    "SHELL:--pre-js ${option_js}" "SHELL:--pre-js ${WEB_SOURCE}/page.js"
    "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/content@/content"
    -sEXPORTED_FUNCTIONS=_main,_lanerush_page_status,_lanerush_portal_pause,_lanerush_portal_resume
    -sEXPORTED_RUNTIME_METHODS=UTF8ToString)
  # Run on every build, after the link: the page's other files change the page without a
  # link, and its version follows every file.
  add_custom_target(${target}_files ALL
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${WEB_SOURCE}/portal.js ${dir}/portal.js
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${WEB_SOURCE}/manifest.webmanifest ${dir}/manifest.webmanifest
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${ICONS}/32x32/apps/lanerush.png ${dir}/icon-32.png
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${ICONS}/128x128/apps/lanerush.png ${dir}/icon-128.png
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${ICONS}/256x256/apps/lanerush.png ${dir}/icon-256.png
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/web/finish_page.py ${dir} ${WEB_SOURCE}
    VERBATIM)
  add_dependencies(${target}_files ${target})
endfunction()

lanerush_page(lanerush_page ${CMAKE_BINARY_DIR}/page ${LANERUSH_WEB_SAVES})
if(LANERUSH_WEB_TEST_PAGES)
  lanerush_page(lanerush_portal_page ${CMAKE_BINARY_DIR}/page-portal portal)
endif()
