/*
 * Turns parameter keys into the labels, hints and key lists that the window shows. Labels and most
 * hints come from the parameter table; the ends of search ranges are resolved through RANGE_PAIRS
 * instead. Hints then get the site address filled in from the environment or the built-in default.
 */
#include "ui/vocabulary.h"

#include <QByteArray>
#include <QtGlobal>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "io/parameter_table.h"

namespace vantorel {

const std::array<ParameterGroup, 3> PARAMETER_GROUPS = {
    ParameterGroup{"Flow", {"CC_P", "Env_P", "CC_T", "gamma", "R_spec", "massflow"}},
    ParameterGroup{"Geometry", {"rad_throat", "rad_arc"}},
    ParameterGroup{"Plot",
                   {"show_mach", "show_point_mach", "show_velocity", "show_point_velocity", "show_temp",
                    "show_point_temp", "show_pressure", "show_point_pressure", "show_density", "show_point_density",
                    "plot_contour", "show_points", "show_point_index", "show_isolines"}},
};

namespace {

// Passes the length explicitly because a view need not end in a null character.
QString from_view(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

const RangePair* find_pair(std::string_view pair)
{
    const auto it =
        std::find_if(RANGE_PAIRS.begin(), RANGE_PAIRS.end(), [pair](const RangePair& r) { return r.pair == pair; });
    // The pointer refers into the constant table, so it stays valid; null lets param_tooltip treat
    // an unknown key as ordinary, while range_pair throws.
    return it == RANGE_PAIRS.end() ? nullptr : &*it;
}

}  // namespace

const std::array<KeyText, 5> TIC_CRITERIA = {
    KeyText{"max_length_percent", parameter_label("max_length_percent")},
    KeyText{"max_length", parameter_label("max_length")},
    KeyText{"max_width", parameter_label("max_width")},
    KeyText{"ER", parameter_label("ER")},
    KeyText{"exit_angle", parameter_label("exit_angle")},
};

const RangePair& range_pair(std::string_view pair)
{
    const RangePair* found = find_pair(pair);
    if (!found) throw std::logic_error("No search range " + std::string(pair));
    return *found;
}

QString product_site_url()
{
    QString site = qEnvironmentVariable("VANTOREL_SITE_URL").trimmed();
    // A value of blanks only is empty after trimming and so counts as unset.
    if (site.isEmpty()) site = from_view(DEFAULT_SITE_URL);
    while (site.endsWith('/')) site.chop(1);
    return site;
}

QString display_name(std::string_view key)
{
    // An end of a search range has no row of its own: it is named by the quantity it spans.
    for (const RangePair& r : RANGE_PAIRS) {
        if (!key.starts_with(r.pair)) continue;
        // For "theta_exit_from" the rest is "_from", so the label is that of "theta_exit_deg" plus
        // the lower-end text. The key "theta_exit_deg" itself also starts with that pair, but
        // leaves "_deg" and falls through to its own label, which also ends the recursion.
        const std::string_view end = key.substr(r.pair.size());
        if (end == "_from") return display_name(r.quantity) + QStringLiteral(" (first-pass range, lower end)");
        if (end == "_to") return display_name(r.quantity) + QStringLiteral(" (first-pass range, upper end)");
    }
    return from_view(parameter_label(key));
}

QString param_tooltip(std::string_view key)
{
    const ParameterRow* row = find_parameter_row(key);
    // A key with its own row never takes a pair's hint, even if that row's hint is empty.
    const RangePair* pair = row ? nullptr : find_pair(key);
    const std::string_view hint = row ? row->hint : pair ? pair->hint : std::string_view();
    if (hint.empty()) return {};
    QString text = from_view(hint);
    text.replace(from_view(SITE_MARKER), product_site_url());
    return text;
}

const std::array<std::string_view, 3>& calc_params_for(std::string_view method)
{
    // Iterates by reference because the returned keys must refer to the table, not to a loop copy.
    for (const MethodParams& m : CALC_PARAMS_BY_METHOD)
        if (m.method == method) return m.keys;
    return CALC_PARAMS_BY_METHOD.front().keys;
}

}  // namespace vantorel
