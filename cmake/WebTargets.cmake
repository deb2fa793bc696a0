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
set(PAGE_DIR ${CMAKE_BINARY_DIR}/page)
set(WEB_SOURCE ${PROJECT_SOURCE_DIR}/src/web)
# Where the page keeps the saves: the browser's IndexedDB, or (portal) the storage functions
# that a portal hands the page (LaneRush.storage, src/web/portal.js).
set(LANERUSH_WEB_SAVES indexeddb CACHE STRING "Where the page keeps the saves: indexeddb or portal")
set_property(CACHE LANERUSH_WEB_SAVES PROPERTY STRINGS indexeddb portal)
if(NOT LANERUSH_WEB_SAVES MATCHES "^(indexeddb|portal)$")
  message(FATAL_ERROR "LANERUSH_WEB_SAVES is '${LANERUSH_WEB_SAVES}': indexeddb or portal")
endif()
set(SAVES_OPTION_JS ${CMAKE_BINARY_DIR}/web-saves-option.js)
file(CONFIGURE OUTPUT ${SAVES_OPTION_JS} CONTENT "Module.lanerushSavesThrough = '${LANERUSH_WEB_SAVES}';\n")
add_executable(lanerush_page ${PAGE_SOURCES})
target_link_libraries(lanerush_page PRIVATE lanerush_app)
set_target_properties(lanerush_page PROPERTIES OUTPUT_NAME lanerush SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${PAGE_DIR}
  LINK_DEPENDS "${WEB_SOURCE}/page.js;${SAVES_OPTION_JS};${PAGE_CONTENT}")
target_link_options(lanerush_page PRIVATE -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -lidbfs.js
  "SHELL:--pre-js ${SAVES_OPTION_JS}" "SHELL:--pre-js ${WEB_SOURCE}/page.js"
  "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/content@/content"
  -sEXPORTED_FUNCTIONS=_main,_lanerush_page_status,_lanerush_portal_pause,_lanerush_portal_resume
  -sEXPORTED_RUNTIME_METHODS=UTF8ToString)
set(ICONS ${PROJECT_SOURCE_DIR}/packaging/icons/hicolor)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
# Run on every build, after the link: the page's other files change the page without a link,
# and its version follows every file.
add_custom_target(lanerush_page_files ALL
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${WEB_SOURCE}/portal.js ${PAGE_DIR}/portal.js
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${WEB_SOURCE}/manifest.webmanifest ${PAGE_DIR}/manifest.webmanifest
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${ICONS}/32x32/apps/lanerush.png ${PAGE_DIR}/icon-32.png
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${ICONS}/128x128/apps/lanerush.png ${PAGE_DIR}/icon-128.png
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${ICONS}/256x256/apps/lanerush.png ${PAGE_DIR}/icon-256.png
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/web/finish_page.py ${PAGE_DIR} ${WEB_SOURCE}
  VERBATIM)
add_dependencies(lanerush_page_files lanerush_page)
