#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/wall_csv.h"

namespace vantorel {
namespace {

TEST(WallCsv, OneRowPerPointBothSequencesHave)
{
    const std::vector<double> x{0.0, 12.5, 391.5, 1e16};
    const std::vector<double> y{261.0, 261.30000000000001, 1e-05};
    const struct {
        std::vector<double> x, y;
        std::string csv;
    } cases[] = {
        {x, y, "x_mm,y_mm\n0.0,261.0\n12.5,261.3\n391.5,1e-05\n"},
        {y, x, "x_mm,y_mm\n261.0,0.0\n261.3,12.5\n1e-05,391.5\n"},
        {{-0.5}, {2.0}, "x_mm,y_mm\n-0.5,2.0\n"},
        {{}, y, "x_mm,y_mm\n"},
        {{}, {}, "x_mm,y_mm\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(wall_to_csv(c.x, c.y), c.csv);
}

}  // namespace
}  // namespace vantorel
