/*
 * Renders result rows, in the order given, as tab-separated text with fixed decimals or as CSV
 * with unrounded numbers, each form having its own helper for absent or non-finite figures.
 */
#include "io/result_table.h"

#include <cmath>
#include <cstdio>

#include "core/format.h"
#include "core/text.h"

namespace vantorel {

namespace {


std::string csv_number(const std::optional<double>& x)
{
    // The optional is tested before it is read; NaN and infinity leave the field empty, like a
    // missing number.
    return x && std::isfinite(*x) ? format_real(*x) : std::string();
}

}  // namespace

std::string row_value_text(const ResultRow& row)
{
    if (!row.value || !std::isfinite(*row.value)) return "n/a";
    std::string text = format_fixed(*row.value, row.decimals);
    // The error's sign is dropped, so -0.02 with two decimals reads "± 0.02"; a non-finite error
    // shows "n/a" beside a valid value.
    if (row.error)
        text += " ± " + (std::isfinite(*row.error) ? format_fixed(std::fabs(*row.error), row.decimals) : "n/a");
    return text;
}

std::string result_table_text(const std::vector<ResultRow>& rows)
{
    std::string text = "Quantity\tValue\tUnit\n";
    for (const ResultRow& row : rows) text += row.quantity + '\t' + row_value_text(row) + '\t' + row.unit + '\n';
    return text;
}

std::string result_table_csv(const std::vector<ResultRow>& rows, const std::optional<Provenance>& provenance)
{
    std::string text = provenance_comment(provenance);
    text += "quantity,value,error,unit\n";
    for (const ResultRow& row : rows)
        text += csv_field(row.quantity) + ',' + csv_number(row.value) + ',' + csv_number(row.error) + ',' +
                csv_field(row.unit) + '\n';
    return text;
}

}  // namespace vantorel
