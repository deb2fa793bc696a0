# The command-line program under node: the host's files are its own (NODERAWFS), main's return
# is the exit code, and the wasm compiles synchronously so node needs no extra flags.
target_link_options(lanerush PRIVATE -sNODERAWFS=1 -sENVIRONMENT=node -sEXIT_RUNTIME=1
  -sWASM_ASYNC_COMPILATION=0 -sALLOW_MEMORY_GROWTH=1)
