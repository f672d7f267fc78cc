/*
 * Checks the one-line text that reports the discretisation error of a result, for records with no
 * estimate, numeric estimates and null ones.
 */
#include <gtest/gtest.h>

#include "io/error_estimate_text.h"

namespace vantorel {
namespace {

TEST(ErrorEstimateText, MagnitudesToThreeDigitsAndOnlyWhatTheRecordHas)
{
    // A record without error_estimate_n_lines gives no text at all, even though it holds a result.
    EXPECT_FALSE(error_estimate_text(Record{{"Cf", 1.7}}, 40).has_value());

    Record contour{{"error_estimate_n_lines", 20.0}, {"ExpansionRatio_error", 0.0}, {"nozzle_length_error", 6.1234}};
    EXPECT_EQ(error_estimate_text(contour, 40),
              "Discretisation error estimate (n_lines 40 against 20): Expansion Ratio \u00b1 0, Nozzle length "
              "\u00b1 6.12 mm");

    // A negative estimate (the value still falls with n) is shown by its size.
    Record performance{{"error_estimate_n_lines", 20.0},
                       {"ExpansionRatio_error", -0.07694},
                       {"nozzle_length_error", 1.2249},
                       {"Cf_error", 0.00014137}};
    // Three significant digits, not three decimals: 0.00014137 becomes 0.000141.
    EXPECT_EQ(error_estimate_text(performance, 41),
              "Discretisation error estimate (n_lines 41 against 20): Expansion Ratio \u00b1 0.0769, Nozzle length "
              "\u00b1 1.22 mm, Cf \u00b1 0.000141");

    Record none{
        {"error_estimate_n_lines", nullptr}, {"ExpansionRatio_error", nullptr}, {"nozzle_length_error", nullptr}};
    // The stored n_lines is null, so the 1 has to come from the argument: 3 halved, rounded down.
    EXPECT_EQ(error_estimate_text(none, 3), "Discretisation error estimate: none (n_lines 1 cannot build this design)");
}

}  // namespace
}  // namespace vantorel
