// The sweep files: CSV (written, read back and merged from shards) and JSON Lines.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <system_error>

#include "core/format.h"
#include "core/text.h"
#include "io/atomic_file.h"
#include "io/json_text.h"
#include "io/parameters.h"
#include "io/provenance.h"
#include "io/set_option.h"
#include "sweep/sweep.h"

namespace vantorel {

namespace {

// The result columns of a row, in file order: the numbers, then the two verdicts.
struct NumberColumn {
    // The header, the JSON Lines members and the lookup in sweep_value use this same text, so a
    // renamed column changes all three.
    std::string_view name;
    // A pointer to the row's field: row.*c.member reads it for the writers and sets it for the
    // reader, which lets one table serve both directions.
    double SweepRow::*member;
};
// The order here is the order of the file. The writers, read_sweep_csv and sweep_value all walk
// this table, so a column added or moved here changes them together, and files written with the
// earlier columns no longer pass the reader's header check.
constexpr NumberColumn kNumberColumns[] = {
    {"expansion_ratio", &SweepRow::expansion_ratio},
    {"length_mm", &SweepRow::length_mm},
    {"exit_radius_mm", &SweepRow::exit_radius_mm},
    {"exit_wall_angle_deg", &SweepRow::exit_wall_angle_deg},
    {"Cf", &SweepRow::Cf},
    {"Isp_s", &SweepRow::Isp_s},
    {"Cf_vac", &SweepRow::Cf_vac},
    {"Isp_vac_s", &SweepRow::Isp_vac_s},
    {"divergence_loss_percent", &SweepRow::divergence_loss_percent},
    {"friction_loss_percent", &SweepRow::friction_loss_percent},
};
struct VerdictColumn {
    std::string_view name;
    bool SweepRow::*member;
};
// Kept apart from the numbers because a verdict is written differently (1 or 0 in CSV, true or
// false in JSON Lines) and, unlike a number, may not be an empty field.
constexpr VerdictColumn kVerdictColumns[] = {
    {"summerfield_ok", &SweepRow::summerfield_ok},
    {"envelope_ok", &SweepRow::envelope_ok},
};

// "index", the varied keys, the result columns and "error".
std::vector<std::string> header_of(const std::vector<std::string>& axis_keys)
{
    // This order defines the format: read_sweep_csv rebuilds the header from the keys it found and
    // compares it with the file's, field by field.
    std::vector<std::string> header{"index"};
    header.insert(header.end(), axis_keys.begin(), axis_keys.end());
    for (const std::string& c : sweep_result_columns()) header.push_back(c);
    header.emplace_back("error");
    return header;
}

// A number field: the shortest round-trip digits; no number (NaN) is an empty field.
std::string number_field(double x) { return std::isnan(x) ? std::string() : format_real(x); }

// The line is counted from 1. merge_sweep_files catches the FileError and puts the file's name in
// front of it.
[[noreturn]] void refuse_line(std::size_t line, const std::string& why)
{
    throw FileError("line " + std::to_string(line) + ": " + why);
}

// The fields of one CSV line, quotes undone.
std::vector<std::string> csv_fields(std::string_view line, std::size_t line_number)
{
    // Starting with one empty field makes n commas outside quotes give n + 1 fields; an empty line
    // gives one empty field, not none.
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        // Taken anew for each character, since emplace_back below can move the strings to new
        // storage and would leave an older reference dangling.
        std::string& field = fields.back();
        if (quoted) {
            if (c != '"') {
                field += c;
            } else if (i + 1 < line.size() && line[i + 1] == '"') {
                // A doubled quote inside quotes stands for one, so "a""b" reads as a"b; the second
                // quote is skipped here.
                field += '"';
                ++i;
            } else {
                quoted = false;
                // After the closing quote only a comma or the end of the line may follow; "ab"c is
                // refused rather than joined to abc.
                if (i + 1 < line.size() && line[i + 1] != ',') refuse_line(line_number, "text after a closing quote");
            }
        } else if (c == '"' && field.empty()) {
            // A quote opens a quoted field only as its first character; in 5"x it is kept as an
            // ordinary character.
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else {
            field += c;
        }
    }
    // The reader splits the text at line breaks before it looks at quotes, so a quoted field
    // cannot go on in the next line.
    if (quoted) refuse_line(line_number, "a quote is not closed");
    return fields;
}

// A number field as written by number_field: empty is no number.
double read_number(const std::string& field, std::size_t line, std::string_view column)
{
    if (field.empty()) return SweepRow::kNone;
    double x = 0;
    // Both tests below are needed: "1.5x" stops early without an error, and "1e999" is consumed to
    // its end but reports that it is out of range.
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), x);
    if (end != field.data() + field.size() || error != std::errc())
        refuse_line(line, printable_text(column) + " \"" + printable_text(field) + "\" is not a number");
    return x;
}

std::string format_index(std::size_t i) { return std::to_string(i); }

}  // namespace

std::string_view sweep_method_word(SweepMethod method)
{
    switch (method) {
    case SweepMethod::Ideal: return "ideal";
    case SweepMethod::TIC: return "TIC";
    case SweepMethod::TOP: return "TOP";
    }
    // Reached only by a value that is none of the enumerators.
    return "?";
}

std::optional<SweepMethod> sweep_method_of(std::string_view word)
{
    // Compares with sweep_method_word itself, so the two directions cannot drift apart. Case
    // counts: "tic" gives nullopt.
    for (SweepMethod m : {SweepMethod::Ideal, SweepMethod::TIC, SweepMethod::TOP})
        if (word == sweep_method_word(m)) return m;
    return std::nullopt;
}

// Built from the two column tables. read_sweep_csv also uses the length of this list to find where
// the varied keys end.
std::vector<std::string> sweep_result_columns()
{
    std::vector<std::string> columns;
    for (const NumberColumn& c : kNumberColumns) columns.emplace_back(c.name);
    for (const VerdictColumn& c : kVerdictColumns) columns.emplace_back(c.name);
    return columns;
}

// Looks the name up among the numbers, then the verdicts, then the varied keys, and last as
// "index". The error text has no numeric value, so "error" throws UsageError like an unknown name.
double sweep_value(const SweepTable& table, const SweepRow& row, std::string_view column)
{
    for (const NumberColumn& c : kNumberColumns)
        if (c.name == column) return row.*c.member;
    for (const VerdictColumn& c : kVerdictColumns)
        if (c.name == column) return row.*c.member ? 1.0 : 0.0;
    for (std::size_t a = 0; a < table.axis_keys.size() && a < row.varied.size(); ++a)
        if (table.axis_keys[a] == column) return row.varied[a];
    if (column == "index") return static_cast<double>(row.index);
    throw UsageError("a sweep file has no column \"" + std::string(column) + "\"");
}

// Builds the readable description first, then appends the provenance of the study's whole input.
// The opening words and the count after them are read back by design_count_of_comment, so the two
// functions must be changed together. merge_sweep_files compares the entire line, so anything that
// differed between shards would make them unmergeable.
std::string sweep_comment(const SweepStudy& study)
{
    std::string text = "Vantorel sweep of " + format_index(study.design_count()) + " designs: method " +
                       std::string(sweep_method_word(study.method)) + ", boundary layer " +
                       (study.boundary_layer ? "on" : "off");
    // Each axis needs at least one value, as front() and back() are read here.
    for (std::size_t a = 0; a < study.axes.size(); ++a) {
        const SweepAxis& axis = study.axes[a];
        text += (a == 0 ? ", axes " : "; ") + axis.key + " " + format_real(axis.values.front()) + " to " +
                format_real(axis.values.back()) + " in " + format_index(axis.values.size()) + " values";
    }
    // What produced the file: the program, its build and a hash of the whole input of the study
    // (the base design as every design starts from it, and the study's description above, which
    // holds what varies). It is the same for every shard of the study.
    Parameters base;
    // The base values are set on a fresh store, so the hashed text depends on the study alone and
    // not on the program's current store.
    for (const auto& [key, value] : study.base) base.set(key, value);
    std::string input = design_input_text(base) + "sweep: " + text + "\n";
    // The description gives only the first value, the last one and the count: 1,2,4 and 1,3,4 both
    // read "1 to 4 in 3 values". Listing each value here is what makes their hashes differ.
    for (const SweepAxis& axis : study.axes) {
        input += "axis " + axis.key + ":";
        for (double v : axis.values) input += " " + format_real(v);
        input += "\n";
    }
    return text + ". " + provenance_line(provenance_of_text(input));
}

std::optional<std::size_t> design_count_of_comment(std::string_view comment)
{
    constexpr std::string_view kLead = "Vantorel sweep of ";
    // The lead may stand anywhere in the comment, not just at its start.
    const std::size_t at = comment.find(kLead);
    if (at == std::string_view::npos) return std::nullopt;
    const std::string_view rest = comment.substr(at + kLead.size());
    std::size_t count = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), count);
    // The digits must be followed at once by " designs": "12 designs" gives 12, while "12x
    // designs", no digits or a count too large for size_t give nullopt.
    if (error != std::errc() || end == rest.data() ||
        !std::string_view(end, rest.data() + rest.size()).starts_with(" designs"))
        return std::nullopt;
    return count;
}

// Writes the fields in the order of header_of. A row needs one varied value per axis key, or its
// line has another number of fields than the header and read_sweep_csv refuses it.
std::string sweep_csv_text(const SweepTable& table)
{
    std::string text = "# " + table.comment + "\n";
    const std::vector<std::string> header = header_of(table.axis_keys);
    for (std::size_t i = 0; i < header.size(); ++i) text += (i ? "," : "") + header[i];
    text += "\n";
    for (const SweepRow& row : table.rows) {
        text += format_index(row.index);
        for (double v : row.varied) text += "," + number_field(v);
        for (const NumberColumn& c : kNumberColumns) text += "," + number_field(row.*c.member);
        for (const VerdictColumn& c : kVerdictColumns) text += row.*c.member ? ",1" : ",0";
        // The error is free text, so it alone goes through csv_field; csv_fields undoes the quotes
        // on reading.
        text += "," + csv_field(row.error) + "\n";
    }
    return text;
}

// Each line is a complete object: the first holds the comment and the axis keys in order, the
// others one row each, with the varied values as members named by their keys.
std::string sweep_jsonl_text(const SweepTable& table)
{
    std::string text = "{\"comment\":" + json_string(table.comment) + ",\"axes\":[";
    for (std::size_t a = 0; a < table.axis_keys.size(); ++a) text += (a ? "," : "") + json_string(table.axis_keys[a]);
    text += "]}\n";
    for (const SweepRow& row : table.rows) {
        text += "{\"index\":" + format_index(row.index);
        for (std::size_t a = 0; a < table.axis_keys.size() && a < row.varied.size(); ++a)
            text += "," + json_string(table.axis_keys[a]) + ":" + json_real(row.varied[a]);
        for (const NumberColumn& c : kNumberColumns)
            text += ",\"" + std::string(c.name) + "\":" + json_real(row.*c.member);
        for (const VerdictColumn& c : kVerdictColumns)
            text += ",\"" + std::string(c.name) + "\":" + (row.*c.member ? "true" : "false");
        // A design that has a result gets null here, where the CSV has an empty last field.
        text += ",\"error\":" + (row.failed() ? json_string(row.error) : std::string("null")) + "}\n";
    }
    return text;
}

// Splits the text into lines, checks the comment and the header, then reads each row with the
// column tables that wrote it. The first line that does not fit throws, so no partly read table is
// returned.
SweepTable read_sweep_csv(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        // Each line must end with a line break. A file cut off inside its last line is refused, as
        // a number cut from 12.5 to 12 would otherwise still read as a number.
        if (end == std::string_view::npos) refuse_line(lines.size() + 1, "the file ends inside a line");
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    if (lines.empty() || !lines[0].starts_with("# ")) refuse_line(1, "a sweep file starts with a \"# \" comment line");
    if (lines.size() < 2) refuse_line(2, "the header is missing");

    SweepTable table;
    table.comment = std::string(lines[0].substr(2));
    const std::vector<std::string> header = csv_fields(lines[1], 2);
    // Ten numbers, two verdicts and "error" make 13, so the shortest header has 14 fields. With 16
    // fields, fields 1 and 2 are the varied keys.
    const std::size_t results = sweep_result_columns().size() + 1;  // and "error"
    if (header.size() < 1 + results || header.front() != "index")
        refuse_line(2, "the header is not index, the varied keys, the result columns and error");
    // The size check above keeps this range from running backwards.
    table.axis_keys.assign(header.begin() + 1, header.end() - static_cast<std::ptrdiff_t>(results));
    if (header != header_of(table.axis_keys))
        refuse_line(2, "the header is not index, the varied keys, the result columns and error");

    for (std::size_t l = 2; l < lines.size(); ++l) {
        const std::size_t line = l + 1;
        const std::vector<std::string> f = csv_fields(lines[l], line);
        // Equal counts keep each f[i++] below within the line.
        if (f.size() != header.size())
            refuse_line(line, format_index(f.size()) + " fields where the header has " + format_index(header.size()));
        SweepRow row;
        const std::string& index = f[0];
        const auto [end, error] = std::from_chars(index.data(), index.data() + index.size(), row.index);
        if (index.empty() || end != index.data() + index.size() || error != std::errc())
            refuse_line(line, "index \"" + printable_text(index) + "\" is not a whole number");
        // Runs through the fields in header order; the three loops below must stay in that order.
        std::size_t i = 1;
        for (const std::string& key : table.axis_keys) {
            row.varied.push_back(read_number(f[i++], line, key));
            // A failed design may lack results, but its varied values are what define it, so an
            // empty one is refused.
            if (std::isnan(row.varied.back())) refuse_line(line, printable_text(key) + " has no value");
        }
        for (const NumberColumn& c : kNumberColumns) row.*c.member = read_number(f[i++], line, c.name);
        for (const VerdictColumn& c : kVerdictColumns) {
            const std::string& v = f[i++];
            if (v != "0" && v != "1")
                refuse_line(line, std::string(c.name) + " \"" + printable_text(v) + "\" is not 0 or 1");
            row.*c.member = v == "1";
        }
        // The loops have left i at the last field, the error.
        row.error = f[i];
        table.rows.push_back(std::move(row));
    }
    return table;
}

namespace {

// The number N of shards the files come from: shard I holds the designs i with i % N = I - 1, so
// the indices of a file with two rows or more step by N. None when no file has two rows, or when
// the steps disagree (files that are not the shards of one split).
std::optional<std::size_t> shard_count(const std::vector<SweepTable>& tables)
{
    std::optional<std::size_t> step;
    for (const SweepTable& table : tables) {
        std::vector<std::size_t> indices;
        for (const SweepRow& row : table.rows) indices.push_back(row.index);
        std::sort(indices.begin(), indices.end());
        for (std::size_t k = 1; k < indices.size(); ++k) {
            // At least 1, because merge_sweep_files refuses a design held twice before it calls
            // this.
            const std::size_t d = indices[k] - indices[k - 1];
            if (step && d != *step) return std::nullopt;
            step = d;
        }
    }
    return step;
}

// The designs no file holds, by the shard that should have held them where the split is known.
std::string missing_designs_text(const std::vector<std::size_t>& missing, std::optional<std::size_t> shards)
{
    // Of 7 designs in 3 shards, files holding 0, 3, 6 and 2, 5 give a step of 3; the missing
    // designs 1 and 4 both fall to shard 1 % 3 + 1 = 2 and read as "shard 2/3". The map lists the
    // shards in rising order.
    std::map<std::size_t, std::vector<std::size_t>> by_shard;  // 0: shard unknown
    for (std::size_t i : missing) by_shard[shards ? i % *shards + 1 : 0].push_back(i);
    std::string message;
    for (const auto& [shard, designs] : by_shard) {
        constexpr std::size_t kListed = 8;
        message += message.empty() ? "" : "; ";
        message += shard ? "rows of shard " + format_index(shard) + "/" + format_index(*shards) + " missing ("
                         : std::string("designs missing (");
        message += format_index(designs.size()) + (designs.size() == 1 ? " design: " : " designs: ");
        for (std::size_t k = 0; k < std::min(designs.size(), kListed); ++k)
            message += (k ? ", " : "") + format_index(designs[k]);
        message += designs.size() > kListed ? ", ...)" : ")";
    }
    return message;
}

}  // namespace

// Reads all files, checks that they name the same study, and claims each design for one file. Only
// when each design up to the count in the comment is claimed are the rows sorted and written again
// by sweep_csv_text. The files may come in any order.
std::string merge_sweep_files(const std::vector<SweepFile>& files)
{
    if (files.empty()) throw FileError("no sweep files to merge");
    std::vector<SweepTable> tables;
    for (const SweepFile& file : files) {
        try {
            tables.push_back(read_sweep_csv(file.text));
        } catch (const FileError& e) {
            throw FileError(file.name + ": " + e.what());
        }
    }
    const SweepTable& first = tables.front();
    for (std::size_t f = 1; f < files.size(); ++f) {
        if (tables[f].comment != first.comment)
            throw FileError(files[f].name + ": its comment line differs from " + files[0].name +
                            "'s: not a shard of the same study");
        if (tables[f].axis_keys != first.axis_keys)
            throw FileError(files[f].name + ": its header differs from " + files[0].name + "'s");
    }
    const std::optional<std::size_t> total = design_count_of_comment(first.comment);
    if (!total) throw FileError(files[0].name + ": its comment line names no design count");

    // Which file holds each design.
    std::vector<std::optional<std::size_t>> holder(*total);
    SweepTable merged{first.comment, first.axis_keys, {}};
    merged.rows.reserve(*total);
    for (std::size_t f = 0; f < files.size(); ++f) {
        for (SweepRow& row : tables[f].rows) {
            // Checked before the index is used in holder, which has one entry per design of the
            // study.
            if (row.index >= *total)
                throw FileError(files[f].name + ": design " + format_index(row.index) + " lies beyond the study's " +
                                format_index(*total) + " designs");
            if (const auto& other = holder[row.index])
                throw FileError("design " + format_index(row.index) + " is in both " + files[*other].name + " and " +
                                files[f].name);
            holder[row.index] = f;
            // The move takes the row's strings and vectors, but its index is a plain number and
            // stays readable in tables, where shard_count needs it below.
            merged.rows.push_back(std::move(row));
        }
    }

    std::vector<std::size_t> missing;
    for (std::size_t i = 0; i < *total; ++i)
        if (!holder[i]) missing.push_back(i);
    if (!missing.empty()) throw FileError(missing_designs_text(missing, shard_count(tables)));
    // No index occurs twice by now, so this order is unique and does not depend on the order of
    // the files.
    std::sort(merged.rows.begin(), merged.rows.end(),
              [](const SweepRow& a, const SweepRow& b) { return a.index < b.index; });
    return sweep_csv_text(merged);
}

}  // namespace vantorel
