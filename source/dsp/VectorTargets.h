#pragma once

//==============================================================================
/** Marks a function whose loops are worth compiling twice: once for the
    baseline instruction set and once for x86-64-v3 (AVX2 and FMA), with the
    right one chosen once when the program loads. Where the toolchain cannot do
    that, the function is simply compiled once for the baseline.

    GLOOMWICK_WIDE_TARGET marks a function compiled for x86-64-v3 only; the
    caller must check the processor first. GLOOMWICK_HAS_WIDE_TARGET says
    whether such functions exist in this build.
*/
#if defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__) && defined(__linux__) && ! defined(GLOOMWICK_NO_VECTOR_CLONES)
#define GLOOMWICK_VECTOR_CLONES __attribute__ ((target_clones ("arch=x86-64-v3", "default")))
#define GLOOMWICK_WIDE_TARGET __attribute__ ((target ("arch=x86-64-v3")))
#define GLOOMWICK_HAS_WIDE_TARGET 1
#else
#define GLOOMWICK_VECTOR_CLONES
#define GLOOMWICK_WIDE_TARGET
#define GLOOMWICK_HAS_WIDE_TARGET 0
#endif
