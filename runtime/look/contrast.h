// SPDX-License-Identifier: MIT
#pragma once

// Colour arithmetic for readable text, after WCAG 2: relative luminance,
// contrast ratio, the least ratio a text needs, and the pick of a text
// colour. Plain C++, no toolkit; it decides nothing about which controls
// need it (readable_text.h does).

#include <span>

namespace korvessa {

// A colour on screen, each channel 0 to 255 (sRGB).
struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;

    friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline constexpr Rgb kBlack{0, 0, 0};
inline constexpr Rgb kWhite{255, 255, 255};

// From 0 for black to 1 for white. Channels outside 0 to 255 count as the
// nearest end.
[[nodiscard]] double RelativeLuminance(Rgb colour) noexcept;

// From 1 (the same luminance) to 21 (black and white), whichever is lighter.
[[nodiscard]] double ContrastRatio(Rgb a, Rgb b) noexcept;

// 3 for large text, 18 pt or more, or 14 pt or more and bold (weight 700 or
// more on the 100-900 scale); 4.5 for any other.
[[nodiscard]] double LeastContrastForText(double points, int weight) noexcept;

// The text colour to draw on `face`: `preferred` where it has at least
// `least` contrast with the face; otherwise the first of `alternatives` that
// has; otherwise black or white, whichever contrasts more.
[[nodiscard]] Rgb ReadableTextColour(Rgb face, Rgb preferred, std::span<const Rgb> alternatives, double least) noexcept;

}  // namespace korvessa
