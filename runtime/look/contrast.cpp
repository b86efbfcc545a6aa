// SPDX-License-Identifier: MIT
#include "contrast.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace korvessa {
namespace {

// x^(1/5) for 0 < x <= 1, by Newton's method from 1, which falls to the
// root from above.
constexpr double FifthRoot(double x) noexcept
{
    double root = 1.0;
    for (int step = 0; step < 100; ++step) {
        const double fourth = root * root * root * root;
        const double next = root - (fourth * root - x) / (5.0 * fourth);
        if (next >= root)
            break;
        root = next;
    }
    return root;
}

// A channel's share of linear light, from its sRGB value, for all 256
// values, worked out when the program is built, so that checking the
// window's few colours at start reads a table instead of paging in the
// maths library's power function and its tables (bench/README.md).
constexpr std::array<double, 256> kLinear = [] {
    std::array<double, 256> linear{};
    for (std::size_t channel = 0; channel < linear.size(); ++channel) {
        const double value = static_cast<double>(channel) / 255.0;
        const double base = (value + 0.055) / 1.055;
        const double fifth = FifthRoot(base);
        // base^2.4 = base^2 * (base^(1/5))^2
        linear[channel] = value <= 0.04045 ? value / 12.92 : base * base * fifth * fifth;
    }
    return linear;
}();

double Linear(int channel) noexcept
{
    return kLinear[static_cast<std::size_t>(std::clamp(channel, 0, 255))];
}

}  // namespace

double RelativeLuminance(Rgb colour) noexcept
{
    return 0.2126 * Linear(colour.red) + 0.7152 * Linear(colour.green) + 0.0722 * Linear(colour.blue);
}

double ContrastRatio(Rgb a, Rgb b) noexcept
{
    const double la = RelativeLuminance(a);
    const double lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

double LeastContrastForText(double points, int weight) noexcept
{
    const bool large = points >= 18 || (points >= 14 && weight >= 700);
    return large ? 3.0 : 4.5;
}

Rgb ReadableTextColour(Rgb face, Rgb preferred, std::span<const Rgb> alternatives, double least) noexcept
{
    if (ContrastRatio(preferred, face) >= least)
        return preferred;
    for (const Rgb& colour : alternatives)
        if (ContrastRatio(colour, face) >= least)
            return colour;
    return ContrastRatio(kBlack, face) >= ContrastRatio(kWhite, face) ? kBlack : kWhite;
}

}  // namespace korvessa
