# The command-line program under node: the host's files are its own (NODERAWFS), main's return
# is the exit code, and the wasm compiles synchronously so node needs no extra flags.
target_link_options(lanerush PRIVATE -sNODERAWFS=1 -sENVIRONMENT=node -sEXIT_RUNTIME=1
  -sWASM_ASYNC_COMPILATION=0 -sALLOW_MEMORY_GROWTH=1)

# The page: build-web/page/ holds index.html, the script, the wasm, the content as one data
# file, and the icons. The page's own script (index.html) loads lanerush.js once it has made
# sure the browser can draw.
file(GLOB PAGE_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/web/*.cpp)
file(GLOB_RECURSE PAGE_CONTENT CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/content/*)
set(PAGE_DIR ${CMAKE_BINARY_DIR}/page)
add_executable(lanerush_page ${PAGE_SOURCES})
target_link_libraries(lanerush_page PRIVATE lanerush_app)
set_target_properties(lanerush_page PROPERTIES OUTPUT_NAME lanerush SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${PAGE_DIR}
  LINK_DEPENDS "${PROJECT_SOURCE_DIR}/src/web/page.js;${PAGE_CONTENT}")
target_link_options(lanerush_page PRIVATE -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -lidbfs.js
  "SHELL:--pre-js ${PROJECT_SOURCE_DIR}/src/web/page.js"
  "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/content@/content"
  -sEXPORTED_FUNCTIONS=_main,_lanerush_page_status -sEXPORTED_RUNTIME_METHODS=UTF8ToString)
set(ICONS ${PROJECT_SOURCE_DIR}/packaging/icons/hicolor)
add_custom_command(TARGET lanerush_page POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PROJECT_SOURCE_DIR}/src/web/index.html ${PAGE_DIR}/index.html
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${ICONS}/32x32/apps/lanerush.png ${PAGE_DIR}/icon-32.png
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${ICONS}/256x256/apps/lanerush.png ${PAGE_DIR}/icon-256.png)
