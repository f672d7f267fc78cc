#pragma once
// Shared test helpers: tolerance checks of the form |a - b| <= max(rtol |b|, atol), and a
// fixture that gives each test a fresh parameter store.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "io/design_from_store.h"
#include "io/parameters.h"

namespace vantorel::test {

inline testing::AssertionResult close(double actual, double expected, double rtol, double atol = 0.0)
{
    const double tol = std::max(rtol * std::abs(expected), atol);
    if (std::abs(actual - expected) <= tol) return testing::AssertionSuccess();
    return testing::AssertionFailure() << actual << " differs from " << expected << " by "
                                       << std::abs(actual - expected) << " > " << tol;
}

// Each test starts from the defaults and leaves the process-wide store untouched.
class FreshStore : public testing::Test {
protected:
    ScopedFreshParameters store_;
};

// Runs `f` and checks that it throws E whose message contains `fragment`.
template <typename E, typename F>
testing::AssertionResult throws_with(F&& f, const std::string& fragment)
{
    try {
        f();
    } catch (const E& e) {
        if (std::string(e.what()).find(fragment) != std::string::npos) return testing::AssertionSuccess();
        return testing::AssertionFailure() << "message \"" << e.what() << "\" lacks \"" << fragment << "\"";
    }
    return testing::AssertionFailure() << "nothing was thrown";
}

// The figures' options as the store holds them now.
inline PlotOptions stored_plot_options() { return plot_options_from_store(parameters()); }
// The design as the store holds it now.
inline NozzleDesign stored_design() { return design_from_store(parameters()); }

}  // namespace vantorel::test
