# Text files carried inside a target as C++ constants, so the program needs no file beside it
# at run time (the browser's build has no files but the content's) and an edit to one of them
# rebuilds only what includes it.
#
#   lanerush_embed_text(target NAMESPACE ns INCLUDE_PREFIX dir FILES file...)
#
# Each file becomes a header `dir/<file name>.h` in the build tree, on the target's private
# include path, which holds `inline constexpr char NAME[]` in `ns`: NAME is the file's name in
# capitals, words split at their capitals (ShadowDepth.vert: SHADOW_DEPTH_VERT). The text is a
# raw string, so the constant holds the file's bytes as they are. The header is made at build
# time by this same file run as a script (cmake -P), which needs nothing but CMake itself and so
# works under emcmake too.

set(LANERUSH_EMBED_DELIMITER "embed")

if(CMAKE_SCRIPT_MODE_FILE)
  # Script mode: INPUT, OUTPUT, SYMBOL and NAMESPACE come on the command line.
  file(READ "${INPUT}" text)
  # A raw string ends at the first `)delimiter"`; text holding one would end it early.
  string(FIND "${text}" ")${LANERUSH_EMBED_DELIMITER}\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${INPUT} holds ')${LANERUSH_EMBED_DELIMITER}\"', which cannot stand in the raw string it is embedded as")
  endif()
  get_filename_component(name "${INPUT}" NAME)
  file(WRITE "${OUTPUT}" "#pragma once
// Made at build time from ${name} by cmake/EmbedText.cmake: edit that file, not this one.
namespace ${NAMESPACE} {
inline constexpr char ${SYMBOL}[] = R\"${LANERUSH_EMBED_DELIMITER}(${text})${LANERUSH_EMBED_DELIMITER}\";
}  // namespace ${NAMESPACE}
")
  return()
endif()

set(LANERUSH_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

function(lanerush_embed_text target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "NAMESPACE;INCLUDE_PREFIX" "FILES")
  set(root ${CMAKE_CURRENT_BINARY_DIR}/embedded/${target})
  foreach(file ${ARG_FILES})
    get_filename_component(name ${file} NAME)
    string(REGEX REPLACE "([a-z0-9])([A-Z])" "\\1_\\2" symbol ${name})
    string(REGEX REPLACE "[^A-Za-z0-9]" "_" symbol ${symbol})
    string(TOUPPER ${symbol} symbol)
    set(header ${root}/${ARG_INCLUDE_PREFIX}/${name}.h)
    add_custom_command(OUTPUT ${header}
      COMMAND ${CMAKE_COMMAND} -DINPUT=${file} -DOUTPUT=${header} -DSYMBOL=${symbol} -DNAMESPACE=${ARG_NAMESPACE}
              -P ${LANERUSH_EMBED_SCRIPT}
      DEPENDS ${file} ${LANERUSH_EMBED_SCRIPT}
      COMMENT "Embedding ${name}"
      VERBATIM)
    target_sources(${target} PRIVATE ${header})
  endforeach()
  target_include_directories(${target} PRIVATE ${root})
endfunction()
