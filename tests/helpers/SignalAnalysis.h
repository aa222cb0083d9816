#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace gloomwick::test
{

//==============================================================================
/** Fundamental frequency of a periodic signal from its normalised
    autocorrelation: the best lag within the period range given by minHz..maxHz,
    refined by a parabola through its neighbours.
*/
inline double estimateFrequency (const std::vector<float>& x, size_t begin, size_t end, double sampleRate, double minHz, double maxHz)
{
    const auto minLag = (size_t) std::floor (sampleRate / maxHz);
    const auto maxLag = (size_t) std::ceil (sampleRate / minHz);
    const auto length = end - begin - maxLag - 1;

    const auto correlation = [&] (size_t lag)
    {
        double xy = 0.0, xx = 0.0, yy = 0.0;

        for (size_t n = begin; n < begin + length; ++n)
        {
            const double a = x[n], b = x[n + lag];
            xy += a * b;
            xx += a * a;
            yy += b * b;
        }

        return xy / std::sqrt (xx * yy + 1.0e-30);
    };

    std::vector<double> r (maxLag + 2, -2.0);

    for (auto lag = std::max<size_t> (minLag, 1) - 1; lag <= maxLag + 1; ++lag)
        r[lag] = correlation (lag);

    auto best = std::max<size_t> (minLag, 1);

    for (auto lag = best; lag <= maxLag; ++lag)
        if (r[lag] > r[best])
            best = lag;

    const auto a = r[best - 1], b = r[best], c = r[best + 1];
    const auto denominator = a - 2.0 * b + c;
    const auto offset = std::abs (denominator) > 1.0e-12 ? 0.5 * (a - c) / denominator : 0.0;

    return sampleRate / ((double) best + offset);
}

/** Power of one frequency in a stretch of signal (Goertzel), normalised so that
    a unit-amplitude sine exactly on that frequency gives about 0.25.
*/
inline double tonePower (const std::vector<float>& x, size_t begin, size_t end, double sampleRate, double hz)
{
    const auto w = 2.0 * 3.14159265358979323846 * hz / sampleRate;
    const auto coefficient = 2.0 * std::cos (w);
    double s1 = 0.0, s2 = 0.0;

    for (auto n = begin; n < end; ++n)
    {
        const auto s0 = x[n] + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }

    const auto power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    const auto length = (double) (end - begin);
    return power / (length * length);
}

inline double meanSquare (const std::vector<float>& x, size_t begin, size_t end)
{
    double sum = 0.0;

    for (auto n = begin; n < end; ++n)
        sum += (double) x[n] * x[n];

    return sum / (double) (end - begin);
}

/** Share of a stretch's energy below the given frequency, from the stretch's own
    spectrum: the whole bins of its length below that frequency, the mean
    included, both halves of the spectrum counted.
*/
inline double energyShareBelow (const std::vector<float>& x, size_t begin, size_t end, double sampleRate, double hz)
{
    const auto binWidth = sampleRate / (double) (end - begin);
    auto low = tonePower (x, begin, end, sampleRate, 0.0);

    for (auto k = 1; k * binWidth < hz; ++k)
        low += 2.0 * tonePower (x, begin, end, sampleRate, k * binWidth);

    return low / meanSquare (x, begin, end);
}

inline double centsBetween (double hz, double referenceHz)
{
    return 1200.0 * std::log2 (hz / referenceHz);
}

} // namespace gloomwick::test
