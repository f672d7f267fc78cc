#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "app/entries.h"
#include "contours/tic.h"
#include "core/console.h"
#include "core/errors.h"
#include "moc/ideal_contour.h"
#include "test_support.h"

namespace vantorel {
namespace {

using test::FreshStore;

class Tic : public FreshStore {
protected:
    void SetUp() override
    {
        parameters().set("n_lines", 20);  // a coarse net keeps the table fast; the rules do not depend on it
        ideal_ = run_MoC(nullptr, std::nullopt, true);
    }
    // Only `key` set among the five criteria.
    void only(const char* key, Value v)
    {
        for (const char* k : {"max_length", "max_length_percent", "ER", "max_width", "exit_angle"})
            parameters().set(k, 0);
        parameters().set(key, std::move(v));
    }
    Record ideal_;
};

// The lip lies on the ideal wall where the criterion is met exactly; every kept point before
// it misses the criterion, and the rest continues the ideal wall from the lip.
TEST_F(Tic, EachCriterionCutsWhereItIsMetExactly)
{
    const Sequence& ix = ideal_.sequence("contour_x");
    const Sequence& iy = ideal_.sequence("contour_y");
    const double L = ix.back();
    const struct {
        const char* key;
        double value;
        std::function<double(double x, double y, double theta)> quantity;  // equals `level` at the lip
        double level;
        bool falling;
    } rows[] = {
        {"max_length", 3000, [](double x, double, double) { return x; }, 3000, false},
        {"max_length_percent", 40, [](double x, double, double) { return x; }, 0.4 * L, false},
        {"max_width", 1500, [](double, double y, double) { return y; }, 1500, false},
        {"ER", 20, [](double, double y, double) { return (y / 261.0) * (y / 261.0); }, 20, false},
        {"exit_angle", 12, [](double, double, double th) { return th; }, 12, true},
    };
    for (const auto& r : rows) {
        only(r.key, r.value);
        const Record t = run_TIC(nullptr, std::nullopt, std::nullopt, true);
        const Sequence& kx = t.sequence("contour_x");
        const Sequence& ky = t.sequence("contour_y");
        const Sequence& kt = t.sequence("theta_contour");
        const Sequence& rx = t.sequence("v_x_wall");
        const Sequence& ry = t.sequence("v_y_wall");
        ASSERT_GE(kx.size(), 2u) << r.key;
        EXPECT_NEAR(r.quantity(kx.back(), ky.back(), kt.back()), r.level, 1e-9 * std::abs(r.level)) << r.key;
        for (std::size_t i = 0; i + 1 < kx.size(); ++i) {
            const double q = r.quantity(kx[i], ky[i], kt[i]);
            if (r.falling) {
                if (kx[i] >= 391.5) {
                    EXPECT_GT(q, r.level) << r.key << " " << i;
                }
            } else {
                EXPECT_LT(q, r.level) << r.key << " " << i;
            }
            EXPECT_EQ(kx[i], ix[i]) << r.key << " " << i;  // the kept points are the ideal wall's
        }
        // The lip lies on the ideal wall polyline, and the rest starts there.
        const std::size_t k = kx.size() - 1;
        EXPECT_NEAR(ky[k], iy[k - 1] + (kx[k] - ix[k - 1]) / (ix[k] - ix[k - 1]) * (iy[k] - iy[k - 1]), 1e-9 * iy[k])
            << r.key;
        EXPECT_EQ(rx[0], kx.back()) << r.key;
        EXPECT_EQ(ry[0], ky.back()) << r.key;
        EXPECT_EQ(rx.back(), ix.back()) << r.key;
    }
}

TEST_F(Tic, ImpossibleExpansionRatioIsRefused)
{
    only("ER", 1e6);
    EXPECT_TRUE(
        test::throws_with<CalculationError>([] { run_TIC(nullptr, std::nullopt, std::nullopt, true); },
                                            "desired Expansion Ratio can not be achieved with this contour\n"
                                            "increase (Mach_exit) in parameters or decrease (ER) in parameters"));
}

TEST_F(Tic, ThresholdEqualToAWallPointCutsAtThatPoint)
{
    const Sequence& ix = ideal_.sequence("contour_x");
    only("max_length", ix[30]);
    const Record t = run_TIC(nullptr, std::nullopt, std::nullopt, true);
    EXPECT_EQ(t.sequence("contour_x").size(), 31u);
    EXPECT_EQ(t.sequence("contour_x").back(), ix[30]);
    EXPECT_EQ(t.sequence("v_x_wall")[0], ix[30]);
    EXPECT_EQ(t.sequence("v_x_wall")[1], ix[31]);
}

TEST_F(Tic, FullLengthAndNetAreThoseOfTheIdealContour)
{
    only("max_length_percent", 100);  // the last point is never tested: no cut
    std::vector<std::string> lines;
    ThreadConsoleRedirect capture([&](std::string_view l) { lines.emplace_back(l); });
    const Record t = run_TIC(nullptr, std::nullopt, std::nullopt, true);
    EXPECT_EQ(lines, std::vector<std::string>{"calculating MOC Points..."});

    std::vector<std::string> names;
    for (const auto& [n, v] : t.entries()) names.push_back(n);
    EXPECT_EQ(names,
              (std::vector<std::string>{"contour_x", "contour_y", "theta_contour", "Ma_contour", "v_x_wall", "v_y_wall",
                                        "v_theta_wall", "v_Mach_wall", "x", "y", "theta", "Ma", "x_IVL", "y_IVL",
                                        "theta_IVL", "Mach_IVL", "theta_max", "last_kernel_x", "V_sum"}));
    for (const char* s : {"v_x_wall", "v_y_wall", "v_theta_wall", "v_Mach_wall"}) EXPECT_TRUE(t.is_null(s)) << s;
    for (const char* s : {"contour_x", "contour_y", "theta_contour", "Ma_contour", "x", "y", "theta", "Ma", "V_sum",
                          "x_IVL", "theta_max", "last_kernel_x"})
        EXPECT_EQ(t.at(s), ideal_.at(s)) << s;

    // An exit Mach number override reaches the ideal contour; the net stays whole when cut.
    const Record cut = run_TIC(nullptr, 3.0, 50.0, true);
    EXPECT_EQ(cut.at("x"), run_MoC(nullptr, 3.0, true).at("x"));
}

TEST_F(Tic, TruncationOverrideWinsOverStoredCriteria)
{
    parameters().set("ER", 1e6);  // would fail on its own, and conflicts with the percentage
    const Record t = run_TIC(nullptr, std::nullopt, 30.0, true);
    EXPECT_NEAR(t.sequence("contour_x").back(), 0.3 * ideal_.sequence("contour_x").back(), 1e-9);
}

TEST_F(Tic, RefusedCombinations)
{
    const struct {
        std::vector<std::pair<const char*, Value>> set;
        const char* message;
    } rows[] = {
        {{{"max_length_percent", 0}}, "given TIC parameters are not compatible with each other"},
        {{{"ER", 5}}, "given TIC parameters are not compatible with each other"},  // with the default 20 %
        {{{"max_length_percent", false}, {"max_length", 1000}, {"max_width", 100000}, {"exit_angle", 5}},
         "given TIC parameters are not compatible with each other"},
        {{{"max_length_percent", 0}, {"max_width", 200}}, "is met already at the throat point"},
        {{{"max_length_percent", -5}}, "max_length_percent = -5"},
    };
    for (const auto& r : rows) {
        ScopedFreshParameters fresh;
        parameters().set("n_lines", 20);
        for (const auto& [k, v] : r.set) parameters().set(k, v);
        EXPECT_TRUE(
            test::throws_with<CalculationError>([] { run_TIC(nullptr, std::nullopt, std::nullopt, true); }, r.message));
    }
    // Length and half-width together: whichever is met first.
    only("max_length", 4000);
    parameters().set("max_width", 1000);
    const Record t = run_TIC(nullptr, std::nullopt, std::nullopt, true);
    const double lip_x = t.sequence("contour_x").back(), lip_y = t.sequence("contour_y").back();
    EXPECT_TRUE(std::abs(lip_y - 1000) < 1e-9 || std::abs(lip_x - 4000) < 1e-9) << lip_x << " " << lip_y;
    EXPECT_LE(lip_y, 1000 + 1e-9);
    EXPECT_LE(lip_x, 4000 + 1e-9);
}

// Each design exit Mach number builds its own nozzle: a search over the exit Mach number
// sees every step (a kernel that stopped at the first axis point past the design Mach
// number built one contour for 3.68 ... 3.86).
TEST_F(Tic, NeighbouringExitMachNumbersBuildDifferentNozzles)
{
    parameters().set("n_lines", 40);
    double previous = 0.0;
    for (double M = 3.68; M < 3.87; M += 0.02) {
        const Record t = run_TIC(nullptr, M, 98.0, true);
        const double y = t.sequence("contour_y").back();
        EXPECT_GT(y, previous) << M;
        previous = y;
    }
}

}  // namespace
}  // namespace vantorel
