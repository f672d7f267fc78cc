#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "figures/colormap.h"

namespace vantorel {
namespace {

// The published 8-bit form of Turbo starts at (48, 18, 59), passes (164, 252, 60) in the
// middle and ends at (122, 4, 3): an independent check of the table's ends and centre.
TEST(Turbo, EntriesMatchThePublishedBytes)
{
    EXPECT_EQ(turbo_entry(0), (Color{48, 18, 59}));
    EXPECT_EQ(turbo_entry(128), (Color{164, 252, 60}));
    EXPECT_EQ(turbo_entry(255), (Color{122, 4, 3}));
}

// Turbo is a smooth curve: the second differences of every channel stay below 0.001 (the
// largest, 0.00096, sits at the blue peak). An entry off by 0.001 or more in any channel
// makes a second difference of at least twice that, so a mistyped digit cannot hide.
TEST(Turbo, TableIsSmooth)
{
    const auto table = turbo_table();
    for (std::size_t i = 1; i + 1 < table.size(); ++i)
        for (int c = 0; c < 3; ++c)
            EXPECT_LT(std::abs(table[i - 1][c] - 2.0f * table[i][c] + table[i + 1][c]), 0.001f)
                << "entry " << i << " channel " << c;
}

TEST(Turbo, NormalisedValueSelectsItsBin)
{
    const Normalize norm{100.0, 200.0};
    struct Case {
        double value;
        int entry;
    };
    const Case cases[] = {
        {50.0, 0},     // below vmin: lowest colour
        {100.0, 0},    // vmin
        {125.0, 64},   // t = 0.25 -> bin 64 of 256
        {150.0, 128},  // t = 0.5
        {199.9, 255},  // t = 0.999 -> last bin
        {200.0, 255},  // vmax belongs to the last bin
        {1e9, 255},    // above vmax: highest colour
    };
    for (const Case& c : cases)
        EXPECT_EQ(map_color(ColorMap::Turbo, norm, c.value), turbo_entry(c.entry)) << "value " << c.value;
}

TEST(Turbo, DegenerateRangeGivesTheLowestColour)
{
    const Normalize norm{5.0, 5.0};
    EXPECT_EQ(map_color(ColorMap::Turbo, norm, 5.0), turbo_entry(0));
}

}  // namespace
}  // namespace vantorel
