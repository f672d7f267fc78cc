#pragma once
// A characteristic net as parallel sequences (struct of arrays). Position 0 is a
// placeholder at the origin with every value 0; real points start at position 1.

#include <cstddef>
#include <limits>
#include <vector>

#include "moc/functions_moc.h"

namespace vantorel {

struct Net {
    std::vector<double> x, y, Ma, theta, V;  // mm, mm, -, degrees, m/s
    std::vector<FlowState> state;            // velocity state of each computed point

    std::size_t size() const { return x.size(); }
    // Room for `points` positions, of which the first `with_state` keep their velocity state.
    void reserve(std::size_t points, std::size_t with_state)
    {
        for (auto* s : {&x, &y, &Ma, &theta, &V}) s->reserve(points);
        state.reserve(with_state);
    }
    void reserve(std::size_t n) { reserve(n, n); }
    void resize(std::size_t n)
    {
        for (auto* s : {&x, &y, &Ma, &theta, &V}) s->resize(n, 0.0);
        state.resize(n);
    }
    // More positions whose velocity state is not kept (a construction that needs it only
    // for the line it is working on keeps it itself).
    void resize_without_state(std::size_t n)
    {
        for (auto* s : {&x, &y, &Ma, &theta, &V}) s->resize(n, 0.0);
    }
    void set(std::size_t i, const NetPoint& p)
    {
        x[i] = p.x, y[i] = p.y, Ma[i] = p.Ma, theta[i] = p.theta, V[i] = p.V;
        if (i < state.size()) state[i] = p.state;
    }
    // A position the construction leaves undefined (outside the flow).
    void set_undefined(std::size_t i)
    {
        constexpr double nan = std::numeric_limits<double>::quiet_NaN();
        x[i] = y[i] = Ma[i] = theta[i] = V[i] = nan;
        if (i < state.size()) state[i] = {nan, nan, nan, nan};
    }
    // A point set by a unit process, with its velocity state (positions that keep it).
    KnownPoint known(std::size_t i) const { return {x[i], y[i], Ma[i], theta[i], true, state[i]}; }
};

}  // namespace vantorel
