#pragma once
// Colours and the 'turbo' colour map as plain data, shared by the figure model and the
// renderer so that a dot and the colour bar beside it can never disagree.

#include <array>
#include <cstdint>
#include <span>

namespace vantorel {

// An opaque sRGB colour, 8 bits per channel.
struct Color {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;

    friend bool operator==(const Color&, const Color&) = default;
};

inline constexpr Color kBlack{0, 0, 0};
inline constexpr Color kRed{255, 0, 0};
inline constexpr Color kGreen{0, 128, 0};  // the named colour "green", not pure green
inline constexpr Color kBlue{0, 0, 255};

enum class ColorMap { Turbo };

// Google's Turbo map: 256 sRGB entries, each channel in 0..1, from dark blue to dark red.
std::span<const std::array<float, 3>, 256> turbo_table();

// Entry i of the table as an 8-bit colour (each channel rounded from the 0..1 value).
Color turbo_entry(int i);

// The colour of a normalised value t: the table is looked up, not interpolated, with t in
// [0, 1] split into 256 equal bins; t below 0 takes the first entry, above 1 the last.
// NaN has no colour: callers skip such values.
Color turbo_color(double t);

// Linear normalisation of vmin..vmax onto 0..1. A degenerate range (vmin == vmax) maps every
// value to 0, so a field of one value is drawn in the lowest colour instead of failing.
struct Normalize {
    double vmin = 0.0;
    double vmax = 1.0;

    double operator()(double value) const
    {
        if (!(vmax > vmin)) return 0.0;
        return (value - vmin) / (vmax - vmin);
    }
};

// turbo_color(norm(value)).
inline Color map_color(ColorMap map, const Normalize& norm, double value)
{
    switch (map) {
    case ColorMap::Turbo: return turbo_color(norm(value));
    }
    return kBlack;
}

}  // namespace vantorel
