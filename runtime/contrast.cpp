// SPDX-License-Identifier: MIT
#include "contrast.h"

#include <algorithm>
#include <cmath>

namespace korvessa {
namespace {

// A channel's share of linear light, from its sRGB value.
double Linear(int channel) noexcept
{
    const double value = std::clamp(channel, 0, 255) / 255.0;
    // The sRGB curve is straight near black and a power above it: channel 10 (0.039) is divided by
    // 12.92, channel 11 (0.043) takes the power.
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

}  // namespace

// From 0 for black to 1 for white, as the three weights add up to 1.
double RelativeLuminance(Rgb colour) noexcept
{
    return 0.2126 * Linear(colour.red) + 0.7152 * Linear(colour.green) + 0.0722 * Linear(colour.blue);
}

double ContrastRatio(Rgb a, Rgb b) noexcept
{
    const double la = RelativeLuminance(a);
    const double lb = RelativeLuminance(b);
    // Lighter over darker, so the order of the arguments doesn't matter and the result is never
    // below 1. Black on white gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

double LeastContrastForText(double points, int weight) noexcept
{
    // At 14 points, weight 700 needs 3.0 but weight 600 needs 4.5.
    const bool large = points >= 18 || (points >= 14 && weight >= 700);
    return large ? 3.0 : 4.5;
}

Rgb ReadableTextColour(Rgb face, Rgb preferred, std::span<const Rgb> alternatives, double least) noexcept
{
    if (ContrastRatio(preferred, face) >= least)
        return preferred;
    // The first to reach `least` wins, not the one with the most contrast, so the caller's order
    // is a ranking.
    for (const Rgb& colour : alternatives)
        if (ContrastRatio(colour, face) >= least)
            return colour;
    // May fall short of `least`, though the better of black and white reaches about 4.58 on any
    // face, enough for either text minimum above.
    return ContrastRatio(kBlack, face) >= ContrastRatio(kWhite, face) ? kBlack : kWhite;
}

}  // namespace korvessa
