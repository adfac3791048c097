# Compiler settings of the fuzz build (NIMBRA_FUZZ): every library carries
# libFuzzer's coverage counters and the address and undefined-behaviour
# checks; only the fuzz programs link libFuzzer's driver (fuzz/CMakeLists.txt).
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "The fuzz build needs clang (libFuzzer); use the fuzz preset")
endif()
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                    -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
# libstdc++ 12 offers std::expected only when __cpp_concepts says 202002.
# clang 16 implements what that needs (conditionally trivial special members)
# but announces it from clang 17 on.
if(CMAKE_CXX_COMPILER_VERSION VERSION_LESS 17)
  add_compile_options(-U__cpp_concepts -D__cpp_concepts=202002L)
endif()
