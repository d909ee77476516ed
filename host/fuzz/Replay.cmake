# Every fuzz target also builds with a plain main (replay_main.cpp) that runs it once over its
# committed seeds and over the inputs that once broke it (crashes/<target>), as a CTest test of
# the normal build: no libFuzzer, any compiler.
set(GLYPHERY_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})
foreach(target download_url file_name store_file asset_path channel_message)
  add_executable(fuzz_replay_${target} ${GLYPHERY_FUZZ_DIR}/${target}_fuzz.cpp ${GLYPHERY_FUZZ_DIR}/replay_main.cpp)
  target_link_libraries(fuzz_replay_${target} PRIVATE glyphery_core)
  target_compile_options(fuzz_replay_${target} PRIVATE -Wall -Wextra)
  set(_folders ${GLYPHERY_FUZZ_DIR}/corpus/${target})
  if(IS_DIRECTORY ${GLYPHERY_FUZZ_DIR}/crashes/${target})
    list(APPEND _folders ${GLYPHERY_FUZZ_DIR}/crashes/${target})
  endif()
  glyphery_add_test(fuzz_replay_${target} fuzz_replay_${target} ${_folders})
endforeach()
