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

// The wall table takes the calculation's own wall angle and Mach number where the record has them
// point by point, and the polyline's direction (no Mach number) where it has not.
TEST(WallCsv, WallTableOfEachKindOfRecord)
{
    Record ideal;
    ideal.set("contour_x", Sequence{0.0, 1.0, 2.0});
    ideal.set("contour_y", Sequence{1.0, 1.5, 1.75});
    ideal.set("theta_contour", Sequence{0.0, 20.0, 10.0});
    ideal.set("Ma_contour", Sequence{1.1, 2.0, 2.5});
    EXPECT_EQ(wall_table_csv(*wall_table_of(ideal)),
              "x_mm,y_mm,wall_angle_deg,wall_Mach\n0.0,1.0,0.0,1.1\n1.0,1.5,20.0,2.0\n2.0,1.75,10.0,2.5\n");

    Record parabola;  // a wall without its flow: a straight 45-degree line here
    parabola.set("contour_x", Sequence{0.0, 1.0, 2.0});
    parabola.set("contour_y", Sequence{1.0, 2.0, 3.0});
    parabola.set("Ma_contour", Sequence{2.0});  // not point by point: not used
    const WallTable t = *wall_table_of(parabola);
    for (const double angle : t.angle_deg) EXPECT_NEAR(angle, 45.0, 1e-12);
    EXPECT_TRUE(t.Mach.empty());
    const std::string csv = wall_table_csv(t);
    const std::string first_row = csv.substr(csv.find('\n') + 1, csv.find('\n', csv.find('\n') + 1) - csv.find('\n'));
    EXPECT_TRUE(first_row.starts_with("0.0,1.0,45")) << first_row;
    EXPECT_TRUE(first_row.ends_with(",\n")) << first_row;  // no Mach number

    Record performance;
    performance.set("x_wall", Sequence{0.0, 3.0});
    performance.set("y_wall", Sequence{1.0, 1.0});
    EXPECT_EQ(wall_table_of(performance)->angle_deg, (Sequence{0.0, 0.0}));
    EXPECT_FALSE(wall_table_of(Record{}).has_value());
}

}  // namespace
}  // namespace vantorel
