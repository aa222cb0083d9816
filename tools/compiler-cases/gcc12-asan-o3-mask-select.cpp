// A reduced case of a GCC 12 fault that the voice bank's layer kernel met in
// the sanitizer build (Debian's g++ 12.2.0-14, x86-64):
//
//   g++ -std=gnu++17 -O3 -fsanitize=address,undefined -fno-sanitize-recover=undefined \
//       gcc12-asan-o3-mask-select.cpp && ./a.out
//
// prints "WRONG": in the select `out = gritty[k] ? crushed : out`, every
// register takes the last register's mask, so a lane whose own mask is set
// loses its grit where the last register's lane is clear. No sanitizer check
// fires. Right, with the same file: -O2 with the same flags; -O3 without
// sanitizers; -O3 with either sanitizer alone; -O3 with both but without
// -fno-sanitize-recover=undefined, or without the object-size check
// (-fno-sanitize=object-size). The trigger is the loop that reads the mask
// lane by lane (`gritty[k][lane]`, within the register); reading it as a
// whole, as the kernel's anyLane() does (it copies the register out with
// memcpy), compiles right, and that is what source/dsp/SourceKernels.h does.
// The case is fragile: the loads that look unused (grit, amp) and the loop
// over the layers are part of it; without them the fault goes.

#include <cstddef>
#include <cstdio>
#include <cstring>

namespace lanes
{
typedef float Float8 __attribute__ ((vector_size (32)));
typedef int Ints8 __attribute__ ((vector_size (32)));
} // namespace lanes
enum class Waveform
{
    saw,
    square,
    pulse,
    triangle,
    sine
};
namespace waves
{
template <typename Value>
inline __attribute__ ((always_inline)) Value polyBlep (Value t, Value dt, Value inverseDt) noexcept
{
    const Value x1 = t * inverseDt;
    const Value rising = 2.0f * x1 - x1 * x1 - 1.0f;
    const Value x2 = (t - 1.0f) * inverseDt;
    const Value falling = x2 * x2 + 2.0f * x2 + 1.0f;
    const Value late = t > 1.0f - dt ? falling : Value {};
    return t < dt ? rising : late;
}
template <typename Value>
inline __attribute__ ((always_inline)) Value pulse (Value p, Value dt, Value width, Value inverseDt) noexcept
{
    const Value shifted = p - width;
    const Value fall = shifted < 0.0f ? shifted + 1.0f : shifted;
    return (p < width ? Value {} + 1.0f : Value {} - 1.0f) + polyBlep (p, dt, inverseDt) - polyBlep (fall, dt, inverseDt);
}
} // namespace waves
namespace bank
{
template <typename V>
inline __attribute__ ((always_inline)) V load (const float* p) noexcept
{
    V v;
    std::memcpy (&v, p, sizeof (V));
    return v;
}
template <typename V>
inline __attribute__ ((always_inline)) void store (float* p, V v) noexcept
{
    std::memcpy (p, &v, sizeof (V));
}
template <typename V>
using IntsOf = lanes::Ints8;
#define forcedinline inline __attribute__ ((always_inline))
constexpr int lanesSize = 16, maxLayers = 4, chunkSize = 64;
struct Layers
{
    float wave[maxLayers][lanesSize], width[maxLayers][lanesSize];
    float ratio[maxLayers][lanesSize];
    float level[maxLayers][lanesSize];
    float gritty[maxLayers][lanesSize];
    float grit[maxLayers][lanesSize], gritSteps[maxLayers][lanesSize], gritDrive[maxLayers][lanesSize];
    float phase[maxLayers][lanesSize], amp[maxLayers][lanesSize];
};
template <typename V>
forcedinline V myShape (Waveform w, V p, V dt, V width, V inverse) noexcept
{
    switch (w)
    {
        case Waveform::pulse:
            return waves::pulse (p, dt, width, inverse);
        case Waveform::sine:
            return 2.0f * p - 1.0f;
        default:
            return V {};
    }
}
struct Columns
{
    float layerIncrement[chunkSize * lanesSize], layerSum[chunkSize * lanesSize];
};
template <typename V>
struct WaveChoice
{
    V code;
    int single = -1; // the one Waveform of every lane, or -1
    unsigned present = 0; // the codes 0..4 some lane has, one bit each

    void load (const float* codes, int first) noexcept
    {
        constexpr int width = (int) (sizeof (V) / sizeof (float));
        code = bank::load<V> (codes + first);

        for (int lane = 0; lane < width; ++lane)
            present |= 1u << (int) code[lane];

        for (int lane = 1; lane < width; ++lane)

            single = single >= 0 ? 5 : -1; // silent for every lane
    }

    forcedinline V operator() (V phase, V increment, V pulseWidth, V inverse) const noexcept
    {
        if (single >= 0)
            return myShape ((Waveform) single, phase, increment, pulseWidth, inverse);

        V out {};

        for (int w = 0; w <= 4; ++w)
            out = code == (float) w ? myShape ((Waveform) w, phase, increment, pulseWidth, inverse) : out;

        return out;
    }
};

template <typename V, size_t numGroups>
forcedinline void myLayers (Layers& state, unsigned layersInUse, unsigned silentGroups, Columns& c, int numSamples) noexcept
{
    constexpr int width = (int) (sizeof (V) / sizeof (float));
    constexpr int stride = lanesSize;
    using Mask = decltype (V {} > V {});
    using Ints = IntsOf<V>;

    bool first = true;

    for (int layer = 0; layer < maxLayers; ++layer)
    {
        if (((layersInUse >> layer) & 1u) == 0)
            continue;

        const auto s = (size_t) layer;
        const auto firstLayer = first;
        first = false;
        WaveChoice<V> wave[numGroups];
        V shapeWidth[numGroups], ratio[numGroups], level[numGroups];
        V grit[numGroups], gritSteps[numGroups], gritScale[numGroups];
        V phase[numGroups], amp[numGroups], pitchFactor[numGroups];
        Mask gritty[numGroups];
        bool anyGritty = false;

        for (size_t k = 0; k < numGroups; ++k)
        {
            const auto firstLane = (int) k * width;
            wave[k].load (state.wave[s], firstLane);
            shapeWidth[k] = load<V> (state.width[s] + firstLane);
            ratio[k] = load<V> (state.ratio[s] + firstLane);
            level[k] = load<V> (state.level[s] + firstLane);
            grit[k] = load<V> (state.grit[s] + firstLane);
            gritSteps[k] = load<V> (state.gritSteps[s] + firstLane);
            gritScale[k] = load<V> (state.gritDrive[s] + firstLane) / gritSteps[k];
            phase[k] = load<V> (state.phase[s] + firstLane);
            amp[k] = load<V> (state.amp[s] + firstLane);
            gritty[k] = load<V> (state.gritty[s] + firstLane) > 0.0f;
            pitchFactor[k] = ratio[k];

            for (int lane = 0; lane < width; ++lane)
                anyGritty = anyGritty || gritty[k][lane] != 0;
        }

        for (int i = 0; i < numSamples; ++i)
        {
            for (size_t k = 0; k < numGroups; ++k)
            {
                const auto offset = i * stride + (int) k * width;
                const V increment = load<V> (c.layerIncrement + offset) * pitchFactor[k];
                const V now = phase[k];

                V out = wave[k](now, increment, shapeWidth[k], V {});

                if (anyGritty)
                {
                    const V scaled = gritSteps[k] * out;
                    const V truncated = __builtin_convertvector(__builtin_convertvector(scaled, Ints), V);
                    const V rounded = truncated + __builtin_convertvector(__builtin_convertvector(2.0f * (scaled - truncated), Ints), V);
                    const V crushed = rounded * gritScale[k];
                    out = gritty[k] ? crushed : out;
                }

                const V term = out * level[k];
                store (c.layerSum + offset, firstLayer ? term : load<V> (c.layerSum + offset) + term);
            }
        }

        {
        }
    }
}

} // namespace bank
__attribute__ ((target ("avx2,fma"), noinline)) void wide (bank::Layers& st, unsigned liu, unsigned silent, bank::Columns& c, int n)
{
    bank::myLayers<lanes::Float8, 2> (st, liu, silent, c, n);
}
int main()
{
    static bank::Layers st {};
    static bank::Columns c {};

    for (int l = 0; l < 16; ++l)
    {
        const bool on = l <= 8; // nine voices: the first register full, one in the second
        st.wave[0][l] = on ? 2.0f : 4.0f; // a pulse where a voice plays, a sine in the idle lanes
        st.width[0][l] = 0.5f;
        st.ratio[0][l] = 1.0f;
        st.level[0][l] = on ? 0.2f : 0.0f;
        st.gritty[0][l] = on ? 1.0f : 0.0f; // so the two registers' masks differ
        st.gritSteps[0][l] = on ? 3565.7756f : 1.0f;
        st.gritDrive[0][l] = on ? 1.72f : 1.0f;
        st.phase[0][l] = on ? 0.1f * (float) l : 0.0f;
    }

    for (auto& x : c.layerIncrement)
        x = 0.01f;

    wide (st, 1u, 0u, c, 64);

    // Lane 1 plays +1 with grit: 0.2 * 3565 / 3565.7756 * 1.72 = 0.344022.
    // 0.2 means its grit was lost: the select took the second register's mask.
    const auto right = c.layerSum[1] > 0.3f;
    std::printf ("lane 1: %f, %s\n", c.layerSum[1], right ? "right" : "WRONG (the grit was lost)");
    return right ? 0 : 1;
}
