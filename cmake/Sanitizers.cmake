# Sanitizer builds of the whole tree (JUCE included), so that the tests see every frame.
if (GLOOMWICK_SANITIZERS AND GLOOMWICK_TSAN)
    message (FATAL_ERROR "GLOOMWICK_SANITIZERS and GLOOMWICK_TSAN cannot be combined; use two build directories")
endif()

# The kernels' AVX2 forms are chosen by the program itself (VectorTargets.h), not
# by a loader hook, so sanitizer builds run the same kernels as the product.

if (GLOOMWICK_SANITIZERS)
    add_compile_options (-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options (-fsanitize=address,undefined)
endif()

if (GLOOMWICK_TSAN)
    add_compile_options (-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options (-fsanitize=thread)
endif()

# Fuzzing: every object carries the fuzzer's coverage hooks and AddressSanitizer.
if (GLOOMWICK_FUZZ)
    if (NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message (FATAL_ERROR "GLOOMWICK_FUZZ needs clang: configure with CC=clang CXX=clang++")
    endif()
    add_compile_options (-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
    add_link_options (-fsanitize=address,undefined)
endif()
