#include <gtest/gtest.h>

#include <string>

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
        for (const char* k : {"max_length", "max_length_percent", "ER", "max_width", "exit_angle"}) parameters().set(k, 0);
        parameters().set(key, std::move(v));
    }
    Record ideal_;
};

TEST_F(Tic, EachCriterionCutsAtTheFirstPointThatMeetsIt)
{
    const Sequence& ix = ideal_.sequence("contour_x");
    const double L = ix.back();
    const struct {
        const char* key;
        double value;
        std::function<bool(double x, double y, double theta)> meets;
    } rows[] = {
        {"max_length", 3000, [](double x, double, double) { return x >= 3000; }},
        {"max_length_percent", 40, [L](double x, double, double) { return x >= 0.4 * L; }},
        {"max_width", 1500, [](double, double y, double) { return y >= 1500; }},
        {"exit_angle", 12, [](double x, double, double th) { return x >= 391.5 && th <= 12; }},
    };
    for (const auto& r : rows) {
        only(r.key, r.value);
        const Record t = run_TIC(nullptr, std::nullopt, std::nullopt, true);
        const Sequence& kx = t.sequence("contour_x");
        const Sequence& ky = t.sequence("contour_y");
        const Sequence& kt = t.sequence("theta_contour");
        const Sequence& rx = t.sequence("v_x_wall");
        ASSERT_FALSE(kx.empty()) << r.key;
        EXPECT_EQ(kx.size() + rx.size(), ix.size()) << r.key;
        for (std::size_t i = 0; i < kx.size(); ++i) EXPECT_FALSE(r.meets(kx[i], ky[i], kt[i])) << r.key << " " << i;
        EXPECT_TRUE(r.meets(rx[0], t.sequence("v_y_wall")[0], t.sequence("v_theta_wall")[0])) << r.key;
        EXPECT_EQ(rx[0], ix[kx.size()]) << r.key;  // the rest begins with the meeting point
    }
}

TEST_F(Tic, ExpansionRatioRefersToTheFirstArcPoint)
{
    only("ER", 20);
    const Record t = run_TIC(nullptr, std::nullopt, std::nullopt, true);
    const double y1 = ideal_.sequence("contour_y")[1];
    const double last_kept = t.sequence("contour_y").back(), first_rest = t.sequence("v_y_wall")[0];
    EXPECT_LT((last_kept / y1) * (last_kept / y1), 20);
    EXPECT_GE((first_rest / y1) * (first_rest / y1), 20);

    only("ER", 1e6);
    EXPECT_TRUE(test::throws_with<CalculationError>([] { run_TIC(nullptr, std::nullopt, std::nullopt, true); },
                                                    "desired Expansion Ratio can not be achieved with this contour\n"
                                                    "increase (Mach_exit) in parameters or decrease (ER) in parameters"));
}

TEST_F(Tic, ThresholdEqualToAWallPointStartsTheRestThere)
{
    const Sequence& ix = ideal_.sequence("contour_x");
    only("max_length", ix[30]);
    const Record t = run_TIC(nullptr, std::nullopt, std::nullopt, true);
    EXPECT_EQ(t.sequence("contour_x").size(), 30u);
    EXPECT_EQ(t.sequence("v_x_wall")[0], ix[30]);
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
    EXPECT_EQ(names, (std::vector<std::string>{"contour_x", "contour_y", "theta_contour", "Ma_contour", "v_x_wall",
                                               "v_y_wall", "v_theta_wall", "v_Mach_wall", "x", "y", "theta", "Ma",
                                               "x_IVL", "y_IVL", "theta_IVL", "Mach_IVL", "theta_max",
                                               "last_kernel_x", "V_sum"}));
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
    EXPECT_GE(t.sequence("v_x_wall")[0], 0.3 * ideal_.sequence("contour_x").back());
    EXPECT_LT(t.sequence("contour_x").back(), 0.3 * ideal_.sequence("contour_x").back());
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
        EXPECT_TRUE(test::throws_with<CalculationError>([] { run_TIC(nullptr, std::nullopt, std::nullopt, true); },
                                                        r.message));
    }
    // Length and half-width together: whichever is met first.
    only("max_length", 4000);
    parameters().set("max_width", 1000);
    const Record t = run_TIC(nullptr, std::nullopt, std::nullopt, true);
    EXPECT_TRUE(t.sequence("v_y_wall")[0] >= 1000 || t.sequence("v_x_wall")[0] >= 4000);
    EXPECT_LT(t.sequence("contour_y").back(), 1000);
    EXPECT_LT(t.sequence("contour_x").back(), 4000);
}

}  // namespace
}  // namespace vantorel
