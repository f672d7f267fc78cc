/*
 * Turns a nozzle wall into CSV text, either from bare coordinates or from a calculation record.
 * For a record, the wall is first gathered into a table of equally long x and y with an angle per
 * point and, where available, Mach numbers; a second step prints that table. Both writers stop at
 * the shorter coordinate sequence.
 */
#include "io/wall_csv.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/format.h"

namespace vantorel {

std::string wall_to_csv(std::span<const double> x, std::span<const double> y,
                        const std::optional<Provenance>& provenance)
{
    std::string out = provenance_comment(provenance) + "x_mm,y_mm\n";
    const std::size_t count = std::min(x.size(), y.size());
    for (std::size_t i = 0; i < count; ++i) {
        out += format_real(x[i]);
        out += ',';
        out += format_real(y[i]);
        out += '\n';
    }
    return out;
}

namespace {

// Null also when the length differs from size, so a column that does not match the wall point by
// point counts as absent and the caller can try another name.
const Sequence* sequence(const Record& r, std::string_view name, std::size_t size)
{
    if (!r.has(name) || r.kind(name) != RecordValue::Kind::Sequence) return nullptr;
    const Sequence& s = r.sequence(name);
    return s.size() == size ? &s : nullptr;
}

}  // namespace

std::optional<WallTable> wall_table_of(const Record& record)
{
    // contour_x alone decides the pair; the names are never mixed.
    const bool contour = record.has("contour_x") && record.kind("contour_x") == RecordValue::Kind::Sequence;
    const char* x_name = contour ? "contour_x" : "x_wall";
    const char* y_name = contour ? "contour_y" : "y_wall";
    if (!record.has(x_name) || !record.has(y_name) || record.kind(x_name) != RecordValue::Kind::Sequence ||
        record.kind(y_name) != RecordValue::Kind::Sequence)
        return std::nullopt;
    WallTable t;
    t.x = record.sequence(x_name);
    t.y = record.sequence(y_name);
    const std::size_t n = std::min(t.x.size(), t.y.size());
    t.x.resize(n);
    t.y.resize(n);

    // Compared with the trimmed length n, not the original ones.
    const Sequence* angle = sequence(record, "theta_contour", n);
    if (!angle) angle = sequence(record, "theta_wall", n);
    if (angle) {
        t.angle_deg = *angle;
    } else {
        t.angle_deg.resize(n);
        for (std::size_t i = 0; i < n && n >= 2; ++i) {
            // With n = 3, point 0 uses points 0 and 1, point 1 uses 0 and 2, point 2 uses 1 and 2.
            // A single point keeps angle 0.
            const std::size_t a = i == 0 ? 0 : i - 1, b = i + 1 < n ? i + 1 : n - 1;
            t.angle_deg[i] = std::atan2(t.y[b] - t.y[a], t.x[b] - t.x[a]) * 180.0 / std::numbers::pi;
        }
    }
    const Sequence* Mach = sequence(record, "Ma_contour", n);
    if (!Mach) Mach = sequence(record, "Mach_wall", n);
    if (Mach) t.Mach = *Mach;
    return t;
}

std::string wall_table_csv(const WallTable& wall, const std::optional<Provenance>& provenance)
{
    std::string out = provenance_comment(provenance) + "x_mm,y_mm,wall_angle_deg,wall_Mach\n";
    const std::size_t n = std::min(wall.x.size(), wall.y.size());
    for (std::size_t i = 0; i < n; ++i) {
        out += format_real(wall.x[i]) + ',' + format_real(wall.y[i]) + ',';
        // A missing or non-finite value leaves its field empty, but the commas stay, so each row
        // has four fields.
        if (i < wall.angle_deg.size() && std::isfinite(wall.angle_deg[i])) out += format_real(wall.angle_deg[i]);
        out += ',';
        if (i < wall.Mach.size() && std::isfinite(wall.Mach[i])) out += format_real(wall.Mach[i]);
        out += '\n';
    }
    return out;
}

}  // namespace vantorel
