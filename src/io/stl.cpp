#include "io/stl.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string_view>
#include <vector>

#include "core/errors.h"
#include "core/format.h"
#include "io/atomic_file.h"

namespace vantorel {

namespace {

[[noreturn]] void refuse(const std::string& why) { throw CalculationError("Cannot make the STL mesh: " + why); }

struct Vec3 {
    double x, y, z;
};

Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

using Triangle = std::array<std::uint32_t, 3>;

// The mesh as it is written: vertices already rounded to float32, so that a vertex two
// triangles share is the same number in both and the normals belong to the written triangles.
struct Mesh {
    std::vector<Vec3> vertices;
    std::vector<Triangle> triangles;

    std::uint32_t add(double x, double y, double z)
    {
        vertices.push_back({static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)});
        return static_cast<std::uint32_t>(vertices.size() - 1);
    }
    // Six times the enclosed volume (divergence theorem over the faces): positive when the
    // triangles run counter-clockwise seen from outside.
    double six_volume() const
    {
        double v = 0.0;
        for (const Triangle& t : triangles) v += dot(vertices[t[0]], cross(vertices[t[1]], vertices[t[2]]));
        return v;
    }
};

// One revolved polyline: ring i holds the points of profile point i at the n sector angles.
struct Rings {
    std::uint32_t first;  // index of ring 0, sector 0
    int n;
    std::uint32_t at(std::size_t i, int j) const
    {
        return first + static_cast<std::uint32_t>(i * static_cast<std::size_t>(n) + static_cast<std::size_t>(j % n));
    }
};

Rings revolve(Mesh& mesh, const std::vector<double>& x, const std::vector<double>& y, int n)
{
    const Rings rings{static_cast<std::uint32_t>(mesh.vertices.size()), n};
    for (std::size_t i = 0; i < x.size(); ++i)
        for (int j = 0; j < n; ++j) {
            const double phi = 2.0 * std::numbers::pi * j / n;
            mesh.add(x[i], y[i] * std::cos(phi), y[i] * std::sin(phi));
        }
    return rings;
}

// The band between rings a and b of sector j, two triangles whose normal points away from the
// axis for a profile running in +x (`outward`), or towards it.
void band(Mesh& mesh, std::uint32_t a0, std::uint32_t a1, std::uint32_t b0, std::uint32_t b1, bool outward)
{
    if (outward) {
        mesh.triangles.push_back({a0, b1, b0});
        mesh.triangles.push_back({a0, a1, b1});
    } else {
        mesh.triangles.push_back({a0, b0, b1});
        mesh.triangles.push_back({a0, b1, a1});
    }
}

void lateral(Mesh& mesh, const Rings& r, std::size_t points, bool outward)
{
    for (std::size_t i = 0; i + 1 < points; ++i)
        for (int j = 0; j < r.n; ++j)
            band(mesh, r.at(i, j), r.at(i, j + 1), r.at(i + 1, j), r.at(i + 1, j + 1), outward);
}

// The profile with consecutive equal points taken once, checked.
void checked_profile(std::span<const double> x, std::span<const double> y, std::vector<double>& px,
                     std::vector<double>& py)
{
    if (x.size() != y.size())
        refuse("the profile has " + std::to_string(x.size()) + " x and " + std::to_string(y.size()) + " y values");
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (!std::isfinite(x[i]) || !std::isfinite(y[i]))
            refuse("point " + std::to_string(i) + " of the profile is not finite (" + format_general(x[i]) + ", " +
                   format_general(y[i]) + ")");
        if (!(y[i] > 0.0))
            refuse("point " + std::to_string(i) + " of the profile has radius " + format_general(y[i]) +
                   " mm; every radius must be positive");
        if (!px.empty() && px.back() == x[i] && py.back() == y[i]) continue;
        px.push_back(x[i]);
        py.push_back(y[i]);
    }
    if (px.size() < 2) refuse("the profile needs at least two distinct points, it has " + std::to_string(px.size()));
}

// The profile moved outward by `thickness` along the normals of its segments; at an inner
// point along the bisector of the two segments' normals, by the length that keeps both
// offset segments at the thickness; at an end straight out from the axis, so that the end
// face of the wall is flat. Needs x strictly increasing.
void offset_profile(const std::vector<double>& x, const std::vector<double>& y, double thickness,
                    std::vector<double>& ox, std::vector<double>& oy)
{
    const std::size_t m = x.size();
    for (std::size_t i = 1; i < m; ++i)
        if (!(x[i] > x[i - 1])) refuse("a wall thickness needs a profile whose x increases at every point");
    // Unit normal of segment k (from point k to k + 1), away from the axis.
    auto normal = [&](std::size_t k) {
        const double dx = x[k + 1] - x[k], dy = y[k + 1] - y[k], length = std::hypot(dx, dy);
        return std::array<double, 2>{-dy / length, dx / length};
    };
    ox.resize(m);
    oy.resize(m);
    for (std::size_t i = 0; i < m; ++i) {
        if (i == 0 || i == m - 1) {
            // The offset line of the end segment meets the end plane x = x_i at t / cos(angle).
            const auto nk = normal(i == 0 ? 0 : m - 2);
            ox[i] = x[i];
            oy[i] = y[i] + thickness / nk[1];
            continue;
        }
        const auto a = normal(i - 1), b = normal(i);
        const double bx = a[0] + b[0], by = a[1] + b[1], length = std::hypot(bx, by);
        const double cos_half = (bx * a[0] + by * a[1]) / length;
        ox[i] = x[i] + thickness * bx / length / cos_half;
        oy[i] = y[i] + thickness * by / length / cos_half;
    }
    for (std::size_t i = 1; i < m; ++i)
        if (!(ox[i] > ox[i - 1]))
            refuse("the wall thickness " + format_general(thickness) +
                   " mm is larger than the profile's curvature allows (the outer surface folds near x = " +
                   format_general(x[i]) + " mm)");
}

void put_u16(std::string& out, std::uint16_t v)
{
    out += static_cast<char>(v & 0xff);
    out += static_cast<char>(v >> 8);
}
void put_u32(std::string& out, std::uint32_t v)
{
    for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((v >> shift) & 0xff);
}
void put_f32(std::string& out, double v) { put_u32(out, std::bit_cast<std::uint32_t>(static_cast<float>(v))); }
void put_vec(std::string& out, Vec3 v)
{
    put_f32(out, v.x);
    put_f32(out, v.y);
    put_f32(out, v.z);
}

// The 80 header bytes. A header that begins with "solid" makes some readers take the file for
// ASCII STL; this one begins with "Vantorel".
std::string header_of(const std::optional<Provenance>& provenance)
{
    std::string header =
        provenance ? "Vantorel " + provenance->version + " " + provenance->commit + " " + provenance->input_hash
                   : "Vantorel nozzle profile revolved about the x axis, mm";
    header.resize(80, ' ');
    return header;
}

std::string binary(const Mesh& mesh, const std::optional<Provenance>& provenance)
{
    std::string out = header_of(provenance);
    put_u32(out, static_cast<std::uint32_t>(mesh.triangles.size()));
    out.reserve(84 + 50 * mesh.triangles.size());
    for (const Triangle& t : mesh.triangles) {
        const Vec3 a = mesh.vertices[t[0]], b = mesh.vertices[t[1]], c = mesh.vertices[t[2]];
        Vec3 n = cross(b - a, c - a);
        const double length = std::sqrt(dot(n, n));
        n = length > 0.0 ? Vec3{n.x / length, n.y / length, n.z / length} : Vec3{0.0, 0.0, 0.0};
        put_vec(out, n);
        put_vec(out, a);
        put_vec(out, b);
        put_vec(out, c);
        put_u16(out, 0);
    }
    return out;
}

}  // namespace

int stl_sectors(double r_max, double tolerance)
{
    // The chord of a sector of angle 2 pi / n lies r (1 - cos(pi / n)) inside the circle.
    const double half_sector = std::acos(std::max(-1.0, 1.0 - tolerance / r_max));
    const double n = std::ceil(std::numbers::pi / half_sector);
    return n > 1e9 ? 1'000'000'000 : std::max(3, static_cast<int>(n));
}

std::string stl_binary(std::span<const double> x, std::span<const double> y, double tolerance, double thickness,
                       const std::optional<Provenance>& provenance)
{
    if (!std::isfinite(tolerance) || tolerance <= 0.0)
        refuse("the chord tolerance " + format_general(tolerance) + " mm must be a positive number");
    if (!std::isfinite(thickness) || thickness < 0.0)
        refuse("the wall thickness " + format_general(thickness) + " mm must be 0 or a positive number");
    std::vector<double> px, py;
    checked_profile(x, y, px, py);
    std::vector<double> ox, oy;
    if (thickness > 0.0) offset_profile(px, py, thickness, ox, oy);

    const double r_max = *std::max_element((ox.empty() ? py : oy).begin(), (ox.empty() ? py : oy).end());
    const int n = stl_sectors(r_max, tolerance);
    const std::size_t m = px.size();
    const double triangles = (thickness > 0.0 ? 4.0 : 2.0) * n * static_cast<double>(m);
    if (triangles > static_cast<double>(max_stl_triangles))
        refuse("a chord tolerance of " + format_general(tolerance) + " mm needs " + std::to_string(n) +
               " sectors around the axis, more than " + std::to_string(max_stl_triangles) +
               " triangles in all; choose a larger tolerance");

    Mesh mesh;
    const Rings inner = revolve(mesh, px, py, n);
    if (thickness == 0.0) {
        // The gas volume: the wall, and a disc across each end.
        lateral(mesh, inner, m, true);
        const std::uint32_t first = mesh.add(px.front(), 0.0, 0.0), last = mesh.add(px.back(), 0.0, 0.0);
        for (int j = 0; j < n; ++j) {
            mesh.triangles.push_back({first, inner.at(0, j + 1), inner.at(0, j)});
            mesh.triangles.push_back({last, inner.at(m - 1, j), inner.at(m - 1, j + 1)});
        }
    } else {
        // The wall: its inner surface faces the gas (the axis), its outer one away from it, and
        // a flat ring closes each end.
        const Rings outer = revolve(mesh, ox, oy, n);
        lateral(mesh, inner, m, false);
        lateral(mesh, outer, m, true);
        for (int j = 0; j < n; ++j) {
            band(mesh, inner.at(0, j), inner.at(0, j + 1), outer.at(0, j), outer.at(0, j + 1), true);
            band(mesh, inner.at(m - 1, j), inner.at(m - 1, j + 1), outer.at(m - 1, j), outer.at(m - 1, j + 1), false);
        }
    }
    // Written for a profile running in +x; one that runs in -x turns every face inside out.
    if (mesh.six_volume() < 0.0)
        for (Triangle& t : mesh.triangles) std::swap(t[1], t[2]);
    return binary(mesh, provenance);
}

void write_stl(const std::filesystem::path& path, std::span<const double> x, std::span<const double> y,
               double tolerance, double thickness, const std::optional<Provenance>& provenance)
{
    write_file_atomically(path, stl_binary(x, y, tolerance, thickness, provenance));
}

}  // namespace vantorel
