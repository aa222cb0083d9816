#pragma once

#include <atomic>
#include <cstdlib>
#include <cstring>

//==============================================================================
/** The DSP's hot loops (kernels) come in two forms: one for the baseline
    instruction set (SSE2, 4 floats per register) and one for x86-64-v3 (AVX2 and
    FMA, 8 floats per register). Each kernel's entry point picks a form at every
    call from one switch, kernels::active(), so that a test, a benchmark or a
    developer can make every kernel run its SSE2 form on a processor that has
    AVX2. (The toolchain's own target clones pick their form in a loader hook
    from the processor alone, which nothing in the program can steer, and which
    runs before a sanitizer's runtime is ready.)

    A kernel is written once, as a body marked GLOOMWICK_KERNEL_BODY and named
    <name>Body, and GLOOMWICK_KERNEL_FORMS defines its entry point and the two
    forms around it. Each form is a function of its own that the body is
    inlined into, so the compiler vectorises the same loops once per
    instruction set.

    GLOOMWICK_WIDE_TARGET marks a function compiled for x86-64-v3 only; the
    caller must check kernels::active() first. GLOOMWICK_HAS_WIDE_TARGET says
    whether this build has such functions.
*/
#if defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__) && defined(__linux__)
#define GLOOMWICK_WIDE_TARGET __attribute__ ((target ("arch=x86-64-v3")))
#define GLOOMWICK_HAS_WIDE_TARGET 1
#else
#define GLOOMWICK_WIDE_TARGET
#define GLOOMWICK_HAS_WIDE_TARGET 0
#endif

#if defined(__GNUC__)
#define GLOOMWICK_KERNEL_BODY inline __attribute__ ((always_inline))
#define GLOOMWICK_KERNEL_FORM __attribute__ ((noinline))
#else
#define GLOOMWICK_KERNEL_BODY inline
#define GLOOMWICK_KERNEL_FORM
#endif

namespace gloomwick::dsp::kernels
{

//==============================================================================
/** The instruction sets the kernels are compiled for. */
enum class InstructionSet
{
    sse2, ///< 4 floats per register: every x86-64 processor
    avx2 ///< 8 floats per register, with fused multiply-adds
};

inline const char* nameOf (InstructionSet set) noexcept
{
    return set == InstructionSet::avx2 ? "AVX2" : "SSE2";
}

/** True where this build has AVX2 kernels and the processor runs them. */
inline bool avx2Available() noexcept
{
#if GLOOMWICK_HAS_WIDE_TARGET
    static const bool available = __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
    return available;
#else
    return false;
#endif
}

namespace detail
{
    /** GLOOMWICK_KERNELS=sse2 in the environment at start-up restricts every
        kernel to its SSE2 form.
    */
    inline std::atomic<bool>& sse2OnlySwitch() noexcept
    {
        static std::atomic<bool> sse2Only { []
                                            {
                                                const auto* value = std::getenv ("GLOOMWICK_KERNELS");
                                                return value != nullptr && std::strcmp (value, "sse2") == 0;
                                            }() };
        return sse2Only;
    }
} // namespace detail

/** True when every kernel is restricted to its SSE2 form, by GLOOMWICK_KERNELS=sse2
    at start-up or by restrictToSse2().
*/
inline bool restrictedToSse2() noexcept
{
    return detail::sse2OnlySwitch().load (std::memory_order_relaxed);
}

/** Restricts every kernel to its SSE2 form, or lifts the restriction. For tests,
    benchmarks and diagnosis; not while another thread renders.
*/
inline void restrictToSse2 (bool sse2Only) noexcept
{
    detail::sse2OnlySwitch().store (sse2Only, std::memory_order_relaxed);
}

/** The form every kernel runs now. */
inline InstructionSet active() noexcept
{
    return avx2Available() && ! restrictedToSse2() ? InstructionSet::avx2 : InstructionSet::sse2;
}

} // namespace gloomwick::dsp::kernels

//==============================================================================
/** Defines the entry point `name` of a free kernel and its two forms around
    `nameBody`, which must be declared before. parameters and arguments are the
    parenthesised parameter list and the matching argument list.
*/
#define GLOOMWICK_KERNEL_FORMS(name, parameters, arguments)                                         \
    namespace                                                                                       \
    {                                                                                               \
        GLOOMWICK_KERNEL_FORM void name##Sse2 parameters noexcept { name##Body arguments; }         \
        GLOOMWICK_KERNEL_FORM GLOOMWICK_WIDE_TARGET void name##Avx2 parameters noexcept             \
        {                                                                                           \
            name##Body arguments;                                                                   \
        }                                                                                           \
    }                                                                                               \
    void name parameters noexcept                                                                   \
    {                                                                                               \
        if (::gloomwick::dsp::kernels::active() == ::gloomwick::dsp::kernels::InstructionSet::avx2) \
            name##Avx2 arguments;                                                                   \
        else                                                                                        \
            name##Sse2 arguments;                                                                   \
    }
