#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "contours/tic.h"
#include "core/errors.h"
#include "io/atomic_file.h"
#include "io/stl.h"
#include "test_support.h"

namespace vantorel {
namespace {

using test::FreshStore;
using test::throws_with;

using Vertex = std::array<float, 3>;
struct Facet {
    std::array<float, 3> normal;
    std::array<Vertex, 3> v;
};

// The file read back by its layout, independently of the writer: little-endian fields.
std::uint32_t u32_at(const std::string& s, std::size_t at)
{
    std::uint32_t v = 0;
    for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(s[at + static_cast<std::size_t>(k)]);
    return v;
}
float f32_at(const std::string& s, std::size_t at) { return std::bit_cast<float>(u32_at(s, at)); }

std::vector<Facet> facets_of(const std::string& stl)
{
    EXPECT_GE(stl.size(), 84u);
    const std::uint32_t count = u32_at(stl, 80);
    EXPECT_EQ(stl.size(), 84u + 50u * count);
    std::vector<Facet> out(count);
    for (std::size_t t = 0; t < count; ++t) {
        const std::size_t at = 84 + 50 * t;
        for (int k = 0; k < 3; ++k) out[t].normal[k] = f32_at(stl, at + 4 * k);
        for (int v = 0; v < 3; ++v)
            for (int k = 0; k < 3; ++k) out[t].v[v][k] = f32_at(stl, at + 12 + 12 * v + 4 * k);
        EXPECT_EQ(stl[at + 48], 0);
        EXPECT_EQ(stl[at + 49], 0);
    }
    return out;
}

std::array<double, 3> sub(const Vertex& a, const Vertex& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
std::array<double, 3> cross(std::array<double, 3> a, std::array<double, 3> b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// Checks a closed, consistently oriented surface: every directed edge once, and its reverse
// once too (so every undirected edge belongs to exactly two triangles). Returns the enclosed
// volume by the divergence theorem, positive for outward-facing triangles.
double closed_volume(const std::vector<Facet>& facets)
{
    std::map<std::pair<Vertex, Vertex>, int> directed;
    double six_volume = 0.0;
    for (const Facet& f : facets) {
        for (int k = 0; k < 3; ++k) ++directed[{f.v[k], f.v[(k + 1) % 3]}];
        const auto n = cross(sub(f.v[1], f.v[0]), sub(f.v[2], f.v[0]));
        const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        EXPECT_GT(length, 0.0) << "a degenerate triangle";
        // The written normal is the one of the vertex order (counter-clockwise from outside).
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(f.normal[k], n[k] / length, 1e-5);
        const std::array<double, 3> a{f.v[0][0], f.v[0][1], f.v[0][2]};
        six_volume += a[0] * n[0] + a[1] * n[1] + a[2] * n[2];
    }
    int open = 0, repeated = 0;
    for (const auto& [edge, count] : directed) {
        if (count != 1) ++repeated;
        if (!directed.contains({edge.second, edge.first})) ++open;
    }
    EXPECT_EQ(open, 0) << "edges of one triangle only";
    EXPECT_EQ(repeated, 0) << "edges run twice in one direction";
    return six_volume / 6.0;
}

// Pappus: the volume of the region between the axis and the polyline revolved about the axis,
// frustum by frustum.
double revolved_volume(const std::vector<double>& x, const std::vector<double>& y)
{
    double v = 0.0;
    for (std::size_t i = 0; i + 1 < x.size(); ++i)
        v += std::numbers::pi / 3.0 * (x[i + 1] - x[i]) * (y[i] * y[i] + y[i] * y[i + 1] + y[i + 1] * y[i + 1]);
    return v;
}

TEST(Stl, SectorsFollowTheChordToleranceAtTheLargestRadius)
{
    for (const double r : {1.0, 261.0, 2300.0})
        for (const double tol : {0.001, 0.05, 1.0}) {
            const int n = stl_sectors(r, tol);
            EXPECT_LE(r * (1 - std::cos(std::numbers::pi / n)), tol * (1 + 1e-12)) << r << " " << tol;
            if (n > 3) {
                EXPECT_GT(r * (1 - std::cos(std::numbers::pi / (n - 1))), tol) << r << " " << tol;
            }
        }
    EXPECT_EQ(stl_sectors(1.0, 5.0), 3);  // a coarse tolerance still gives a solid
}

// The default TIC wall, revolved at the default tolerance: a closed solid, faces outward, whose
// volume is the profile's by Pappus within 0.1 %.
TEST_F(FreshStore, GasVolumeOfTheDefaultTicIsClosedAndHasPappusVolume)
{
    const NozzleDesign d = test::stored_design();
    const TicContour tic = compute_tic(d, d.exit_Mach(), std::nullopt);
    const std::vector<double>& x = tic.wall.x;
    const std::vector<double>& y = tic.wall.y;
    const std::string stl = stl_binary(x, y);
    EXPECT_EQ(stl.substr(0, 8), "Vantorel");
    const std::vector<Facet> facets = facets_of(stl);
    const int n = stl_sectors(*std::max_element(y.begin(), y.end()), 0.05);
    EXPECT_EQ(facets.size(), 2u * static_cast<std::size_t>(n) * x.size());
    const double volume = closed_volume(facets);
    const double pappus = revolved_volume(x, y);
    EXPECT_TRUE(test::close(volume, pappus, 1e-3));
    // Every face looks away from the axis (the wall) or along it out of the nozzle (the end discs).
    for (const Facet& f : facets) {
        const double cx = (f.v[0][0] + f.v[1][0] + f.v[2][0]) / 3.0;
        const double cy = (f.v[0][1] + f.v[1][1] + f.v[2][1]) / 3.0;
        const double cz = (f.v[0][2] + f.v[1][2] + f.v[2][2]) / 3.0;
        // A face of an end disc has a vertex on the axis.
        bool end = false;
        for (const Vertex& v : f.v) end = end || (v[1] == 0.0f && v[2] == 0.0f);
        const double middle = 0.5 * (x.front() + x.back());
        const double outward = end ? (cx < middle ? -f.normal[0] : f.normal[0]) : cy * f.normal[1] + cz * f.normal[2];
        EXPECT_GT(outward, 0.0);
    }
}

// A table of profiles: a cylinder, a cone, a profile written against the axis direction, one
// with a repeated point; each with and without a wall thickness.
TEST(Stl, ClosedSolidsAndShellsOfSimpleProfiles)
{
    const struct {
        const char* name;
        std::vector<double> x, y;
    } profiles[] = {
        {"cylinder", {0, 100}, {50, 50}},
        {"cone", {0, 40, 100}, {20, 35, 80}},
        {"reversed", {100, 40, 0}, {80, 35, 20}},
        {"repeated point", {0, 40, 40, 100}, {20, 35, 35, 80}},
        {"nozzle", {-50, -20, 0, 10, 60, 150}, {60, 35, 20, 21, 40, 70}},
    };
    for (const auto& p : profiles) {
        const double gas = closed_volume(facets_of(stl_binary(p.x, p.y, 0.01)));
        const double exact = std::abs(revolved_volume(p.x, p.y));
        EXPECT_TRUE(test::close(gas, exact, 1e-3)) << p.name;
        if (p.name == std::string("reversed")) continue;  // a wall thickness needs increasing x
        // A shell of thickness t: for a cylinder exactly the annulus between r and r + t.
        const double t = 2.0;
        const double shell = closed_volume(facets_of(stl_binary(p.x, p.y, 0.01, t)));
        EXPECT_GT(shell, 0.0) << p.name;
        if (p.name == std::string("cylinder")) {
            EXPECT_TRUE(test::close(shell, std::numbers::pi * (52.0 * 52.0 - 50.0 * 50.0) * 100.0, 1e-3));
        }
        // Roughly the wall's area times the thickness.
        double area = 0.0;
        for (std::size_t i = 0; i + 1 < p.x.size(); ++i)
            area += std::numbers::pi * (p.y[i] + p.y[i + 1]) * std::hypot(p.x[i + 1] - p.x[i], p.y[i + 1] - p.y[i]);
        EXPECT_TRUE(test::close(shell, area * t, 0.05)) << p.name << " " << shell << " " << area * t;
    }
}

TEST(Stl, RefusesProfilesItCannotRevolve)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        std::vector<double> x, y;
        double tolerance, thickness;
        const char* fragment;
    } cases[] = {
        {{}, {}, 0.05, 0, "at least two distinct points, it has 0"},
        {{1}, {5}, 0.05, 0, "at least two distinct points, it has 1"},
        {{1, 1}, {5, 5}, 0.05, 0, "at least two distinct points, it has 1"},
        {{0, 1}, {5}, 0.05, 0, "2 x and 1 y values"},
        {{0, nan}, {5, 6}, 0.05, 0, "point 1 of the profile is not finite"},
        {{0, 1}, {5, inf}, 0.05, 0, "point 1 of the profile is not finite"},
        {{0, 1}, {-5, 6}, 0.05, 0, "point 0 of the profile has radius -5 mm"},
        {{0, 1}, {5, 0}, 0.05, 0, "point 1 of the profile has radius 0 mm"},
        {{0, 1}, {5, 6}, 0, 0, "chord tolerance 0 mm"},
        {{0, 1}, {5, 6}, nan, 0, "chord tolerance"},
        {{0, 1}, {5, 6}, 1e-14, 0, "choose a larger tolerance"},
        {{0, 1}, {5, 6}, 0.05, -1, "wall thickness -1 mm"},
        {{1, 0}, {5, 6}, 0.05, 1, "x increases at every point"},
        // A sharp bend towards the axis folds the outer surface of a thick wall.
        {{0, 10, 10.5}, {50, 50, 40}, 0.05, 5, "outer surface folds"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(throws_with<CalculationError>([&] { stl_binary(c.x, c.y, c.tolerance, c.thickness); }, c.fragment))
            << c.fragment;
}

TEST(Stl, WriteStlWritesTheSameBytes)
{
    const std::filesystem::path path = std::filesystem::path(testing::TempDir()) / "stl_test_profile.stl";
    const std::vector<double> x{0, 40, 100}, y{20, 35, 80};
    write_stl(path, x, y, 0.1);
    EXPECT_EQ(read_text_file(path, 1u << 26), stl_binary(x, y, 0.1));
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace vantorel
