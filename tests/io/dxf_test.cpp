/*
 * Checks the DXF text made by contour_dxf_text and the file made by write_contour_dxf, by reading
 * the output back instead of comparing it with a stored drawing. A small parser turns the text
 * into tags with read_tags, and read_drawing sorts those into sections, header variables and a
 * flat list of records that Drawing can search. expect_consistent_drawing applies the structural
 * rules shared by the drawing tests, and the individual tests add checks on vertices, spline data,
 * markers, refused input and file replacement. One test hands a written file to Python's ezdxf and
 * is skipped where that is not installed. Coordinates are mostly compared bit for bit, so a lost
 * digit or a lost minus sign on zero fails.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "io/atomic_file.h"
#include "io/dxf.h"
#include "io/wall_spline.h"
#include "io_test_support.h"
#include "test_support.h"

namespace vantorel {
namespace {

using test::read_plain;
using test::ScratchFolder;
using test::throws_with;
using test::write_plain;

// Serves both as a coordinate that must be refused and as filler past the shared length of x and
// y, where it must be ignored.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// ---------------------------------------------------------------------------------------
// A small reader of DXF text: group-code/value pairs, cut into sections and objects.

struct Tag {
    // Becomes -1 when the code line could not be parsed; the failure is already recorded by then,
    // and the tag is kept so that the pairs after it stay aligned.
    int code;
    std::string value;
};

// One object: its (0, type) tag and the tags up to the next code-0 tag.
struct Record {
    // Name of the section the record was found in. It keeps apart records that share a type but
    // stand in different sections.
    std::string section;
    std::string type;
    // Kept in file order with repeats, because a polyline repeats 10 and 20 for each vertex and
    // the order itself is tested.
    std::vector<Tag> tags;

    // Values come back in file order, so the i-th value of code 10 and the i-th of code 20 belong
    // to the same vertex when the two alternate.
    std::vector<std::string> all(int code) const
    {
        std::vector<std::string> values;
        for (const auto& t : tags)
            if (t.code == code) values.push_back(t.value);
        return values;
    }
    // The value of the only tag with `code`; a failure if there is none or several.
    std::string one(int code) const
    {
        const auto values = all(code);
        // The failure is non-fatal and an empty string is returned, so the calling test runs on
        // and may report follow-up failures from that empty value. Use all() where a code may be
        // absent or repeated.
        if (values.size() != 1) {
            ADD_FAILURE() << type << " has " << values.size() << " tags with code " << code;
            return "";
        }
        return values.front();
    }
    bool has(int code) const { return !all(code).empty(); }
    // Dimension styles carry their handle under 105, all other objects under 5.
    std::string handle() const { return type == "DIMSTYLE" ? one(105) : one(5); }
};

// The parsed drawing. The lookups return pointers into `records`, so a Drawing must outlive those
// pointers and `records` must not grow while they are in use. The tests keep to this by searching
// only after read_drawing has returned.
struct Drawing {
    std::vector<std::string> comments;  // 999 groups, which a reader skips wherever they stand
    std::vector<std::string> sections;
    std::map<std::string, std::vector<Tag>> header;  // variable name -> its value tags
    // Flat and in file order: TABLE and ENDTAB are records like the entries between them. Which
    // table an entry belongs to is therefore checked through its 330 pointer, not through its
    // position.
    std::vector<Record> records;                     // every object outside HEADER
    bool ends_with_eof = false;

    std::vector<const Record*> of_type(const std::string& section, const std::string& type) const
    {
        // An empty result is not a failure here; callers assert on the size before they use
        // front().
        std::vector<const Record*> found;
        for (const auto& r : records)
            if (r.section == section && r.type == type) found.push_back(&r);
        return found;
    }
    const Record* by_handle(const std::string& handle) const
    {
        // Compares the complete list of handle values with a one-element list, so a record with no
        // handle or with two never matches. Unlike handle(), this records no failure for such
        // records, which matters because ENDTAB and CLASS are searched too.
        for (const auto& r : records)
            if ((r.type == "DIMSTYLE" ? r.all(105) : r.all(5)) == std::vector<std::string>{handle}) return &r;
        return nullptr;
    }
    // The symbol-table record of `table` named `name`.
    const Record* table_entry(const std::string& table, const std::string& name) const
    {
        // Searches records whose type is the table's name, for example LAYER. The table's own
        // header record has the type TABLE and so cannot be mistaken for an entry.
        for (const auto* r : of_type("TABLES", table))
            if (r->all(2) == std::vector<std::string>{name}) return r;
        return nullptr;
    }
    std::string header_value(const std::string& variable) const
    {
        // Meant for variables with a single value. A point such as $EXTMIN has several tags and
        // would fail here, so its test reads `header` directly.
        const auto it = header.find(variable);
        if (it == header.end() || it->second.size() != 1) {
            ADD_FAILURE() << "header variable " << variable << " missing or not a single value";
            return "";
        }
        return it->second.front().value;
    }
};

// Splits the text into lines and pairs them as code and value. An odd number of lines is reported
// and the last, unpaired line is dropped. Values are kept as they stand, blanks included, apart
// from a trailing carriage return.
std::vector<Tag> read_tags(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    EXPECT_EQ(lines.size() % 2, 0u) << "a group code without a value";
    std::vector<Tag> tags;
    for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
        // stoi sets `used` to the number of characters it consumed, so trailing text is caught:
        // "10x" gives used = 2 against a size of 3. Leading blanks count as consumed and are
        // accepted. An empty line makes stoi throw with used = 0, which equals its size, so it is
        // the test for code >= 0 that rejects it.
        std::size_t used = 0;
        int code = -1;
        try {
            code = std::stoi(lines[i], &used);
        } catch (const std::exception&) {
        }
        EXPECT_TRUE(used == lines[i].size() && code >= 0) << "bad group code \"" << lines[i] << "\" on line " << i + 1;
        tags.push_back({code, lines[i + 1]});
    }
    return tags;
}

// Walks the tags once with `section` as its state: empty means between sections. The order of the
// branches matters. Comments are taken out first because they may stand anywhere, then the
// structural code-0 tags, and only then is a tag filed by the section it lies in. Errors are
// recorded without stopping, so a malformed drawing still yields whatever could be read.
Drawing read_drawing(const std::string& text)
{
    const auto tags = read_tags(text);
    Drawing d;
    std::string section;
    std::string variable;
    for (std::size_t i = 0; i < tags.size(); ++i) {
        const Tag& t = tags[i];
        if (t.code == 999) {
            d.comments.push_back(t.value);
        } else if (t.code == 0 && t.value == "SECTION") {
            EXPECT_TRUE(section.empty()) << "section inside section " << section;
            EXPECT_TRUE(i + 1 < tags.size() && tags[i + 1].code == 2);
            // The name tag is consumed together with SECTION; without the extra step of i it would
            // be filed as a tag of the new section and reported as standing before the first
            // object.
            section = i + 1 < tags.size() ? tags[i + 1].value : "";
            d.sections.push_back(section);
            ++i;
        } else if (t.code == 0 && t.value == "ENDSEC") {
            EXPECT_FALSE(section.empty()) << "ENDSEC outside a section";
            section.clear();
        } else if (t.code == 0 && t.value == "EOF") {
            EXPECT_TRUE(section.empty()) << "EOF inside section " << section;
            EXPECT_EQ(i + 1, tags.size()) << "tags after EOF";
            d.ends_with_eof = true;
        } else if (section.empty()) {
            ADD_FAILURE() << "tag (" << t.code << ", " << t.value << ") outside a section";
        } else if (section == "HEADER") {
            // Code 9 names a variable and the tags after it are its values until the next code 9.
            // A variable without values gets no entry in the map.
            if (t.code == 9)
                variable = t.value;
            else
                d.header[variable].push_back(t);
        } else if (t.code == 0) {
            d.records.push_back({section, t.value, {}});
        } else {
            // The last record may still belong to the previous section, so a non-empty list is not
            // enough: the section has to match as well, or a stray tag would quietly join an
            // object of another section.
            EXPECT_FALSE(d.records.empty() || d.records.back().section != section)
                << "tag (" << t.code << ", " << t.value << ") before the first object of " << section;
            if (!d.records.empty()) d.records.back().tags.push_back(t);
        }
    }
    return d;
}

// Checks that strtod consumed the complete text, so "1.5 mm" fails. The range error that strtod
// may flag for a subnormal such as 5e-324 is deliberately not looked at, since the value returned
// is still the one wanted.
double read_real(const std::string& text)
{
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    EXPECT_TRUE(!text.empty() && *end == '\0') << "not a real: \"" << text << "\"";
    return value;
}

// Gives the handle as a number so that handles can be ordered: "FF" is 255 and lies below "100",
// which is 256, while comparing the two as text would say the opposite.
unsigned long long read_hex(const std::string& text)
{
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 16);
    EXPECT_TRUE(!text.empty() && *end == '\0') << "not a handle: \"" << text << "\"";
    return value;
}

// Exact equality of doubles, telling -0.0 from 0.0.
bool same_bits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

// A wall of `n` points shaped like a bell nozzle's: digits all the way down.
void bell_wall(int n, std::vector<double>& x, std::vector<double>& y)
{
    // Appends to x and y without clearing them, which the ezdxf test uses to put special values
    // first. n must be at least 2, as s divides by n - 1. x runs from 0 to 391.5 and y from 261 to
    // about 587.25, because 1 + 1.7 - 0.45 = 2.25 at s = 1; the small sine term fills the low
    // digits.
    for (int i = 0; i < n; ++i) {
        const double s = static_cast<double>(i) / (n - 1);
        x.push_back(391.5 * s);
        y.push_back(261.0 * (1.0 + 1.7 * std::sqrt(s) - 0.45 * s * s) + 1e-3 * std::sin(37.0 * s));
    }
}

// ---------------------------------------------------------------------------------------

// The structure every drawing must have, whatever it draws: sections, unique handles below
// $HANDSEED, owners and pointers that exist, the standard tables, layers that are defined,
// the layout blocks and the root dictionary.
void expect_consistent_drawing(const Drawing& d)
{
    // The ASSERT macros used further down leave this helper only, not the calling test, and they
    // need a function returning void. A caller therefore continues after a fatal failure here.
    EXPECT_EQ(d.sections, (std::vector<std::string>{"HEADER", "CLASSES", "TABLES", "BLOCKS", "ENTITIES", "OBJECTS"}));
    EXPECT_TRUE(d.ends_with_eof);
    EXPECT_EQ(d.header_value("$ACADVER"), "AC1024");
    EXPECT_EQ(d.header_value("$INSUNITS"), "4");

    // Handles: every object has exactly one, no two are equal, all lie below $HANDSEED.
    const unsigned long long seed = read_hex(d.header_value("$HANDSEED"));
    // Holds the handles as text. The pointers checked below must match one of them character for
    // character.
    std::set<std::string> handles;
    for (const auto& r : d.records) {
        // These two record types are not expected to carry a handle, so asking for one would
        // report a failure.
        if (r.type == "CLASS" || r.type == "ENDTAB") continue;
        if (r.type == "DIMSTYLE") {
            EXPECT_FALSE(r.has(5)) << "DIMSTYLE takes its handle under 105";
        }
        const std::string h = r.handle();
        EXPECT_TRUE(handles.insert(h).second) << "handle " << h << " used twice";
        EXPECT_GT(read_hex(h), 0u) << r.type;
        EXPECT_LT(read_hex(h), seed) << r.type << " " << h << " is not below $HANDSEED";
    }

    // References: owners (330) and the other pointers all name objects of the drawing. Only
    // the tables and the root dictionary have no owner.
    const auto dictionaries = d.of_type("OBJECTS", "DICTIONARY");
    // Fatal, because front() on an empty list is undefined and the root is needed in the checks
    // that follow. It also guarantees that the search for the first OBJECTS record finds
    // something.
    ASSERT_FALSE(dictionaries.empty());
    const Record* root = dictionaries.front();  // the first object of OBJECTS
    // Compares addresses, so it requires that the first object of the section is itself a
    // DICTIONARY, and not merely that a dictionary exists somewhere after it.
    ASSERT_EQ(root, &*std::find_if(d.records.begin(), d.records.end(),
                                   [](const Record& r) { return r.section == "OBJECTS"; }));
    for (const auto& r : d.records) {
        if (r.type == "CLASS" || r.type == "ENDTAB") continue;
        EXPECT_TRUE(r.has(330)) << r.type << " " << r.handle() << " has no owner";
        for (const auto& t : r.tags) {
            // Codes outside these ranges are not treated as pointers, so a dangling value under
            // another code would go unnoticed here.
            if (!((t.code >= 330 && t.code <= 369) || t.code == 390)) continue;
            // An owner of "0" means no owner and is accepted for tables and the root alone. On any
            // other record it falls through to the lookup, which fails because handle 0 is itself
            // refused above.
            if (t.code == 330 && t.value == "0" && (r.type == "TABLE" || &r == root)) continue;
            EXPECT_TRUE(handles.count(t.value)) << r.type << " " << r.handle() << " points (" << t.code << ") at "
                                                << t.value << ", which does not exist";
        }
    }

    // Symbol tables hold the records CAD programs expect, each owned by its table.
    const struct {
        const char* table;
        const char* name;
    } required[] = {
        {"VPORT", "*ACTIVE"},
        {"LTYPE", "ByBlock"},
        {"LTYPE", "ByLayer"},
        {"LTYPE", "Continuous"},
        {"LAYER", "0"},
        {"LAYER", "NOZZLE_CONTOUR"},
        {"STYLE", "Standard"},
        {"APPID", "ACAD"},
        {"DIMSTYLE", "Standard"},
        {"BLOCK_RECORD", "*Model_Space"},
        {"BLOCK_RECORD", "*Paper_Space"},
    };
    // Follows the entry's owner pointer and checks that it leads to a TABLE of the expected name.
    // An entry placed in one table but pointing at another is caught here, although the reference
    // check above would accept it.
    for (const auto& req : required) {
        const Record* entry = d.table_entry(req.table, req.name);
        ASSERT_NE(entry, nullptr) << req.table << " " << req.name << " missing";
        const Record* owner = d.by_handle(entry->one(330));
        ASSERT_NE(owner, nullptr);
        EXPECT_EQ(owner->type, "TABLE");
        EXPECT_EQ(owner->one(2), req.table) << req.name << " is owned by another table";
    }
    // Collected in file order, so this fixes the sequence of the tables as well as their presence.
    // VIEW and UCS must appear even though no entry is required in them.
    std::vector<std::string> tables;
    for (const auto* t : d.of_type("TABLES", "TABLE")) tables.push_back(t->one(2));
    EXPECT_EQ(tables, (std::vector<std::string>{"VPORT", "LTYPE", "LAYER", "STYLE", "VIEW", "UCS", "APPID", "DIMSTYLE",
                                                "BLOCK_RECORD"}));

    // Layers refer to the plot-style placeholder; every layer used is defined.
    std::set<std::string> layers;
    // Gathers all the declared names before any use is checked. Asking for a layer with one(8)
    // also makes it a rule that each record in BLOCKS and ENTITIES names exactly one layer.
    for (const auto* layer : d.of_type("TABLES", "LAYER")) {
        layers.insert(layer->one(2));
        const Record* style = d.by_handle(layer->one(390));
        ASSERT_NE(style, nullptr);
        EXPECT_EQ(style->type, "ACDBPLACEHOLDER");
    }
    for (const auto& r : d.records) {
        if (r.section == "BLOCKS" || r.section == "ENTITIES") {
            EXPECT_TRUE(layers.count(r.one(8))) << r.type << " on an undefined layer";
        }
    }

    // Each layout block record has its BLOCK and ENDBLK and a LAYOUT pointing back at it.
    for (const char* name : {"*Model_Space", "*Paper_Space"}) {
        const Record* record = d.table_entry("BLOCK_RECORD", name);
        ASSERT_NE(record, nullptr);
        const std::string h = record->one(5);
        int begins = 0, ends = 0;
        // Each comparison yields 0 or 1 and is added up, so the counts expose a duplicate as well
        // as a missing BLOCK or ENDBLK. A BLOCK must match both by name and by owner, an ENDBLK by
        // owner.
        for (const auto* b : d.of_type("BLOCKS", "BLOCK")) begins += b->one(2) == name && b->one(330) == h;
        for (const auto* e : d.of_type("BLOCKS", "ENDBLK")) ends += e->one(330) == h;
        EXPECT_EQ(begins, 1) << name;
        EXPECT_EQ(ends, 1) << name;
        const Record* layout = d.by_handle(record->one(340));
        ASSERT_NE(layout, nullptr) << name;
        EXPECT_EQ(layout->type, "LAYOUT");
        ASSERT_FALSE(layout->all(330).empty());
        // A layout may carry several 330 tags; the last one is taken as its link to the block
        // record, and must equal the handle h of the record whose 340 pointer led here.
        EXPECT_EQ(layout->all(330).back(), h) << "the layout of " << name << " shows another block";
    }

    // The root dictionary names the group, layout and plot-style dictionaries.
    std::vector<std::string> root_names = root->all(3);
    // Sorted first because the order of the entries is not part of the rule; a missing or an
    // additional name still fails.
    std::sort(root_names.begin(), root_names.end());
    EXPECT_EQ(root_names, (std::vector<std::string>{"ACAD_GROUP", "ACAD_LAYOUT", "ACAD_PLOTSTYLENAME"}));
}

// The provenance is a 999 comment ahead of the first section; the drawing around it is the
// same, object for object.
TEST(DxfContour, ProvenanceCommentOpensAnOtherwiseUnchangedDrawing)
{
    std::vector<double> x, y;
    bell_wall(50, x, y);
    DxfOptions o;
    o.axis = o.throat_marker = true;
    o.throat_x = x.front();
    o.throat_radius = y.front();
    const std::string plain = contour_dxf_text(x, y, o);
    const std::string text = contour_dxf_text(x, y, o, Provenance{"0.1", "1a2b3c4d5e6f", std::string(64, 'f')});
    const std::string comment = "999\nVantorel 0.1, commit 1a2b3c4d5e6f, input sha256 " + std::string(64, 'f') + "\n";
    // Full equality shows that provenance adds just this prefix and alters nothing else, handles
    // included.
    EXPECT_EQ(text, comment + plain);
    const Drawing d = read_drawing(text);
    // Takes the comment without its "999" line and without the closing newline: 4 characters at
    // the front and 1 at the end, hence size() - 5.
    EXPECT_EQ(d.comments, std::vector<std::string>{comment.substr(4, comment.size() - 5)});
    expect_consistent_drawing(d);
    EXPECT_TRUE(read_drawing(plain).comments.empty());
}

// Uses the default options, so it fixes what a caller gets without asking for anything: one
// LWPOLYLINE on NOZZLE_CONTOUR, owned by the model space block record, with no axis or throat
// line.
TEST(DxfContour, DrawingHasEverythingAStrictCadReaderNeeds)
{
    std::vector<double> x, y;
    bell_wall(50, x, y);
    const Drawing d = read_drawing(contour_dxf_text(x, y));

    expect_consistent_drawing(d);

    // Model space holds the contour and nothing else.
    ASSERT_EQ(
        std::count_if(d.records.begin(), d.records.end(), [](const Record& r) { return r.section == "ENTITIES"; }), 1);
    const auto polylines = d.of_type("ENTITIES", "LWPOLYLINE");
    ASSERT_EQ(polylines.size(), 1u);
    EXPECT_EQ(polylines.front()->one(8), "NOZZLE_CONTOUR");
    EXPECT_EQ(polylines.front()->one(330), d.table_entry("BLOCK_RECORD", "*Model_Space")->one(5));
}

// Covers values that are easily damaged in text: -0.0, a subnormal, very large numbers and reals
// needing 17 digits. It also covers unequal lengths, where the vertex count is the shorter one:
// five x and three y give 3 vertices, and a nan or inf past the shared points does not matter.
TEST(DxfContour, PolylineVerticesAreTheInputPointsExactly)
{
    std::vector<double> wall_x, wall_y;
    bell_wall(400, wall_x, wall_y);
    const struct {
        const char* what;
        std::vector<double> x, y;
        std::size_t vertices;
    } cases[] = {
        {"awkward reals",
         {0.0, 0.1, 1e-05, 2443.0512345678901, -0.0, 1e16, -123456.78901234567},
         {1e-05, 261.30000000000001, 0.1, 5e-324, 2.2250738585072014e-308, 0.30000000000000004, 1e300},
         7},
        {"two points", {0.0, 391.5}, {261.0, 523.0}, 2},
        {"x longer than y", {1.0, 2.0, 3.0, 4.0, 5.0}, {0.5, 0.25, 0.125}, 3},
        {"y longer, non-finite past the shared points", {1.5, 2.5}, {7.0, 8.0, nan, inf}, 2},
        {"bell wall of 400 points", wall_x, wall_y, 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Drawing d = read_drawing(contour_dxf_text(c.x, c.y));
        const auto polylines = d.of_type("ENTITIES", "LWPOLYLINE");
        ASSERT_EQ(polylines.size(), 1u);
        const Record& p = *polylines.front();
        EXPECT_EQ(p.one(90), std::to_string(c.vertices));
        EXPECT_EQ(p.one(70), "0") << "the contour must be open";
        for (int code : {40, 41, 42, 43, 91}) EXPECT_FALSE(p.has(code)) << "unexpected width, bulge or id " << code;

        const auto xs = p.all(10), ys = p.all(20);
        // Fatal, since the loop below indexes both lists up to c.vertices.
        ASSERT_EQ(xs.size(), c.vertices);
        ASSERT_EQ(ys.size(), c.vertices);
        for (std::size_t i = 0; i < c.vertices; ++i) {
            EXPECT_TRUE(same_bits(read_real(xs[i]), c.x[i])) << "x[" << i << "] written as " << xs[i];
            EXPECT_TRUE(same_bits(read_real(ys[i]), c.y[i])) << "y[" << i << "] written as " << ys[i];
        }
        // Each vertex is an x followed by its y.
        std::vector<int> order;
        for (const auto& t : p.tags)
            if (t.code == 10 || t.code == 20) order.push_back(t.code);
        // Equal counts of x and y would also fit a list of all x followed by all y; the
        // alternation 10, 20, 10, 20 rules that out.
        for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i], i % 2 == 0 ? 10 : 20) << i;
    }
}

// The three wall forms with and without the axis and throat marker: every drawing is
// consistent, the layers used are declared with their line types, and the markers sit where
// they belong.
TEST(DxfContour, WallFormsAndMarkersMakeConsistentDrawings)
{
    std::vector<double> x, y;
    bell_wall(59, x, y);
    for (WallForm form : {WallForm::Polyline, WallForm::Spline, WallForm::DensePolyline}) {
        // `markers` is used as two bits, the low one for the axis and the next for the throat
        // marker: 0 is neither, 1 the axis, 2 the throat, 3 both. With three forms this makes 12
        // drawings.
        for (int markers = 0; markers < 4; ++markers) {
            DxfOptions o;
            o.form = form;
            o.axis = (markers & 1) != 0;
            o.throat_marker = (markers & 2) != 0;
            // Set even when the throat marker is off, so the expected lists also show that a
            // position alone draws nothing and declares no layer.
            o.throat_x = 12.5, o.throat_radius = 261.0;
            SCOPED_TRACE("form " + std::to_string(static_cast<int>(form)) + ", markers " + std::to_string(markers));
            const Drawing d = read_drawing(contour_dxf_text(x, y, o));
            expect_consistent_drawing(d);

            std::vector<std::string> layers, entities;
            for (const auto* layer : d.of_type("TABLES", "LAYER")) {
                layers.push_back(layer->one(2));
                EXPECT_NE(d.table_entry("LTYPE", layer->one(6)), nullptr) << "line type " << layer->one(6);
            }
            for (const auto& r : d.records)
                if (r.section == "ENTITIES") entities.push_back(r.type + " " + r.one(8));
            // Built in the order the drawing must use: the fixed layers, then AXIS, then THROAT.
            // The comparison thus also rejects a marker layer that is declared while its marker is
            // off.
            std::vector<std::string> want_layers{"0", "NOZZLE_CONTOUR"};
            std::vector<std::string> want_entities{std::string(form == WallForm::Spline ? "SPLINE" : "LWPOLYLINE") +
                                                   " NOZZLE_CONTOUR"};
            if (o.axis) want_layers.push_back("AXIS"), want_entities.push_back("LINE AXIS");
            if (o.throat_marker) want_layers.push_back("THROAT"), want_entities.push_back("LINE THROAT");
            EXPECT_EQ(layers, want_layers);
            EXPECT_EQ(entities, want_entities);

            for (const auto* line : d.of_type("ENTITIES", "LINE")) {
                const double x0 = read_real(line->one(10)), y0 = read_real(line->one(20));
                const double x1 = read_real(line->one(11)), y1 = read_real(line->one(21));
                if (line->one(8) == "AXIS") {
                    EXPECT_EQ(std::vector<double>({y0, y1}), std::vector<double>({0.0, 0.0}));
                    // The axis must overhang the wall at both ends but stay short: the wall spans
                    // 391.5, so the line has to be under 469.8 long.
                    EXPECT_LT(x0, x.front());
                    EXPECT_GT(x1, x.back());
                    EXPECT_LT(x1 - x0, 1.2 * (x.back() - x.front()));
                    const Record* layer = d.table_entry("LAYER", "AXIS");
                    ASSERT_NE(layer, nullptr);
                    const Record* center = d.table_entry("LTYPE", layer->one(6));
                    ASSERT_NE(center, nullptr);
                    EXPECT_EQ(center->one(73), "4") << "a dash-dot pattern";
                    EXPECT_EQ(center->all(49).size(), 4u);
                } else {
                    // The other kind of line is the throat marker, which rises straight from the
                    // axis at y = 0 to the throat radius at x = 12.5.
                    EXPECT_EQ(std::vector<double>({x0, y0, x1, y1}), std::vector<double>({12.5, 0.0, 12.5, 261.0}));
                }
            }
            // The extents take in the axis.
            if (o.axis) {
                // Index 1 is the second value of the point, its y. The wall itself stays at 261 or
                // above, so a minimum of 0.0 cannot come from the contour.
                EXPECT_EQ(d.header.at("$EXTMIN").at(1).value, "0.0");
            }
            // Marker layers have colours of their own.
            std::set<std::string> colours;
            for (const auto* layer : d.of_type("TABLES", "LAYER"))
                if (layer->one(2) != "0") colours.insert(layer->one(62));
            // A set drops duplicates, so the sizes agree only if the colours all differ. With both
            // markers there are four layers, and the three besides "0" must give three colours.
            EXPECT_EQ(colours.size(), layers.size() - 1);
        }
    }
}

// The SPLINE carries the interpolating cubic: its fit points are the wall points, its knots
// and control points make a curve through them, and its counts match what follows.
TEST(DxfContour, SplineIsTheCubicThroughTheWallPoints)
{
    std::vector<double> x, y;
    bell_wall(59, x, y);
    DxfOptions o;
    o.form = WallForm::Spline;
    const Drawing d = read_drawing(contour_dxf_text(x, y, o));
    const auto splines = d.of_type("ENTITIES", "SPLINE");
    ASSERT_EQ(splines.size(), 1u);
    const Record& s = *splines.front();
    EXPECT_EQ(s.one(71), "3");
    EXPECT_EQ(s.one(70), "8") << "planar, open, non-rational";

    // Rebuilt purely from the numbers in the drawing, so evaluating it tests the written spline
    // and not the one the writer held in memory.
    BSplineCurve c;
    for (const auto& k : s.all(40)) c.knots.push_back(read_real(k));
    const auto cx = s.all(10), cy = s.all(20), fx = s.all(11), fy = s.all(21);
    ASSERT_EQ(cx.size(), cy.size());
    for (std::size_t i = 0; i < cx.size(); ++i) c.control.push_back({read_real(cx[i]), read_real(cy[i])});
    EXPECT_EQ(s.one(72), std::to_string(c.knots.size()));
    EXPECT_EQ(s.one(73), std::to_string(c.control.size()));
    EXPECT_EQ(s.one(74), std::to_string(fx.size()));
    // A cubic needs as many knots as control points plus its degree plus one, hence the 4. It is
    // fatal because evaluating the curve depends on it.
    ASSERT_EQ(c.knots.size(), c.control.size() + 4);
    EXPECT_TRUE(std::is_sorted(c.knots.begin(), c.knots.end()));

    ASSERT_EQ(fx.size(), x.size());
    ASSERT_EQ(fy.size(), y.size());
    double u = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        EXPECT_TRUE(same_bits(read_real(fx[i]), x[i]) && same_bits(read_real(fy[i]), y[i])) << "fit point " << i;
        // The curve's parameter is the accumulated straight-line distance between wall points,
        // starting at 0 and not scaled to 1. A change of parametrisation in the writer would break
        // this check even if the shape stayed the same.
        if (i > 0) u += std::hypot(x[i] - x[i - 1], y[i] - y[i - 1]);
        const CurvePoint p = c.at(u);
        EXPECT_LT(std::hypot(p.x - x[i], p.y - y[i]), 1e-6) << "the written curve misses point " << i;
    }
    // The end tangents are unit vectors along the wall's start and end.
    const double tx = read_real(s.one(12)), ty = read_real(s.one(22));
    EXPECT_NEAR(std::hypot(tx, ty), 1.0, 1e-12);
    // A positive dot product with the first chord means the start tangent points into the wall;
    // the length check alone would accept the reversed vector.
    EXPECT_GT(tx * (x[1] - x[0]) + ty * (y[1] - y[0]), 0.0);
}

// The expected points come from densified_wall with the same tolerance, so this tests that the
// drawing passes them on unchanged and in order, not that the densifying itself is accurate. The
// bound of more than 24 vertices for 12 wall points shows that points really were added.
TEST(DxfContour, DensePolylineAddsPointsOfTheCubicBetweenTheWallPoints)
{
    std::vector<double> x, y;
    bell_wall(12, x, y);
    DxfOptions o;
    o.form = WallForm::DensePolyline;
    o.chord_tolerance_mm = 0.05;
    const Drawing d = read_drawing(contour_dxf_text(x, y, o));
    const auto polylines = d.of_type("ENTITIES", "LWPOLYLINE");
    ASSERT_EQ(polylines.size(), 1u);
    const auto xs = polylines.front()->all(10), ys = polylines.front()->all(20);
    EXPECT_EQ(polylines.front()->one(90), std::to_string(xs.size()));
    const std::vector<CurvePoint> expected = densified_wall(interpolating_wall_spline(x, y), 0.05);
    ASSERT_EQ(xs.size(), expected.size());
    EXPECT_GT(xs.size(), 2 * x.size());
    for (std::size_t i = 0; i < xs.size(); ++i)
        EXPECT_TRUE(same_bits(read_real(xs[i]), expected[i].x) && same_bits(read_real(ys[i]), expected[i].y)) << i;
}

// Options that cannot give a drawing must throw std::invalid_argument, and the fragment pins the
// part of the message that tells the user what was wrong. Fields left out of an initialiser keep
// their defaults, so each row departs from a valid set in the marker or the tolerance.
TEST(DxfContour, RefusesMarkersAndTolerancesThatMakeNoDrawing)
{
    const std::vector<double> x{0.0, 100.0, 200.0, 300.0}, y{261.0, 300.0, 330.0, 350.0};
    const struct {
        DxfOptions options;
        std::string fragment;
    } cases[] = {
        {{.throat_marker = true, .throat_x = 0.0, .throat_radius = 0.0}, "positive radius (x = 0.0, radius = 0.0)"},
        {{.throat_marker = true, .throat_x = nan, .throat_radius = 261.0}, "finite position"},
        {{.form = WallForm::DensePolyline, .chord_tolerance_mm = 0.0}, "chord tolerance must be a positive number"},
        {{.form = WallForm::DensePolyline, .chord_tolerance_mm = 1e-15}, "needs more than 1000000 vertices"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(throws_with<std::invalid_argument>([&] { contour_dxf_text(x, y, c.options); }, c.fragment))
            << c.fragment;
    DxfOptions spline;
    spline.form = WallForm::Spline;
    EXPECT_TRUE(throws_with<std::invalid_argument>(
        [&] {
            // Two identical points count as one distinct point, which is why the message says "got
            // 1" although two were passed.
            contour_dxf_text(std::vector<double>{1.0, 1.0}, std::vector<double>{2.0, 2.0}, spline);
        },
        "at least 2 distinct points, got 1"));
}

// ---------------------------------------------------------------------------------------
// An independent reader: ezdxf under Debian's Python reads the written file and audits it.

constexpr const char* python = "/usr/bin/python3";

// Prints "version V", then "error ..."/"fix ..." per audit finding, "entity TYPE LAYER
// CLOSED" per model-space entity, and "point X Y START_WIDTH END_WIDTH BULGE" per vertex
// of the polyline, with every real as Python's shortest round-trip text.
constexpr const char* ezdxf_script = R"(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
print("version", doc.dxfversion)
auditor = doc.audit()
for e in auditor.errors: print("error", e.code, e.message)
for f in auditor.fixes: print("fix", f.code, f.message)
for e in doc.modelspace():
    print("entity", e.dxftype(), e.dxf.layer, e.closed if e.dxftype() == "LWPOLYLINE" else "-")
    if e.dxftype() == "LWPOLYLINE":
        for p in e.get_points("xyseb"): print("point", *[repr(float(v)) for v in p])
)";

// Tests for the interpreter first and then tries the import in a shell with its output discarded.
// A missing package thus leads to a skipped test and not to a failure.
bool ezdxf_available()
{
    if (::access(python, X_OK) != 0) return false;
    return std::system((std::string(python) + " -c 'import ezdxf' >/dev/null 2>&1").c_str()) == 0;
}

// Runs the script on `file`; the lines of its output (standard error included) and whether
// it ended with status 0.
std::vector<std::string> run_ezdxf(const std::filesystem::path& file, bool& succeeded)
{
    // The script stands between single quotes so that the shell passes it on untouched. It must
    // therefore contain no single quote itself, which is why its Python strings use double quotes;
    // the same holds for the file's path.
    const std::string command = std::string(python) + " -c '" + ezdxf_script + "' '" + file.string() + "' 2>&1";
    std::vector<std::string> lines;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        succeeded = false;
        return lines;
    }
    std::string current;
    char buf[4096];
    // fgets returns at most 4095 characters at a time, so a longer line arrives in pieces. They
    // are gathered in `current` until a newline ends the line.
    while (std::fgets(buf, sizeof buf, pipe) != nullptr) {
        current += buf;
        if (!current.empty() && current.back() == '\n') {
            current.pop_back();
            lines.push_back(current);
            current.clear();
        }
    }
    // Keeps a last line that ended without a newline, which could hold the reason for a crash.
    if (!current.empty()) lines.push_back(current);
    const int status = ::pclose(pipe);
    // The exit code has meaning only if the process ended normally, so WIFEXITED comes first; a
    // process killed by a signal counts as failed.
    succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return lines;
}

TEST(DxfContour, EzdxfReadsTheFileWithoutAuditFindings)
{
    if (!ezdxf_available()) GTEST_SKIP() << python << " with ezdxf is not installed";

    ScratchFolder folder;
    const auto file = folder / "Nozzle_Contour_TIC_BL.dxf";
    std::vector<double> x{0.0, 0.1, 1e-05, 2443.0512345678901, -0.0};
    std::vector<double> y{261.0, 1e-05, 0.1, 261.30000000000001, 5e-324};
    // Appends to the five special points above, giving 305 vertices in one file.
    bell_wall(300, x, y);
    write_contour_dxf(file, x, y);

    bool succeeded = false;
    const auto lines = run_ezdxf(file, succeeded);
    std::string all;
    for (const auto& line : lines) all += line + "\n";
    ASSERT_TRUE(succeeded) << all;

    // Every line is one the script prints: no warnings from the reader either.
    std::vector<std::string> points;
    std::vector<std::string> others;
    // rfind with position 0 can match at the start alone, which makes it a prefix test. Everything
    // that is not a vertex goes to `others`, where an audit finding or a warning on standard error
    // would show up as an unexpected line.
    for (const auto& line : lines) (line.rfind("point ", 0) == 0 ? points : others).push_back(line);
    EXPECT_EQ(others, (std::vector<std::string>{"version AC1024", "entity LWPOLYLINE NOZZLE_CONTOUR False"})) << all;

    ASSERT_EQ(points.size(), x.size()) << all;
    for (std::size_t i = 0; i < x.size(); ++i) {
        // Skips the 6 characters of "point ". Python's repr gives text that converts back to the
        // same double, so the bit comparison holds through this second program too.
        std::istringstream fields(points[i].substr(6));
        std::string px, py, start_width, end_width, bulge;
        fields >> px >> py >> start_width >> end_width >> bulge;
        EXPECT_TRUE(same_bits(read_real(px), x[i])) << "x[" << i << "]: " << points[i];
        EXPECT_TRUE(same_bits(read_real(py), y[i])) << "y[" << i << "]: " << points[i];
        EXPECT_EQ(start_width + " " + end_width + " " + bulge, "0.0 0.0 0.0") << points[i];
    }
}

// ---------------------------------------------------------------------------------------

TEST(DxfContour, RefusesWhatIsNotAPolyline)
{
    // Too few points are counted over the shared length: three x with one y is "got 1". Bad
    // coordinates are reported with a zero-based index and both values of the point, so the
    // message for {1.0, nan} and {2.0, 3.0} names point 1.
    const struct {
        std::vector<double> x, y;
        std::string fragment;
    } cases[] = {
        {{}, {}, "at least 2 points, got 0"},
        {{1.0}, {2.0}, "at least 2 points, got 1"},
        {{1.0, 2.0, 3.0}, {2.0}, "at least 2 points, got 1"},
        {{1.0, nan}, {2.0, 3.0}, "point 1 is not finite (x = nan, y = 3.0)"},
        {{1.0, 2.0, 3.0}, {2.0, 3.0, -inf}, "point 2 is not finite (x = 3.0, y = -inf)"},
        {{inf, 2.0}, {2.0, 3.0}, "point 0 is not finite (x = inf, y = 2.0)"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(throws_with<std::invalid_argument>([&] { contour_dxf_text(c.x, c.y); }, c.fragment)) << c.fragment;
}

TEST(DxfContour, WritingReplacesTheFileWholeAndAFailureLosesNothing)
{
    ScratchFolder folder;
    const auto file = folder / "wall.DXF";
    const std::vector<double> x{0.0, 12.5, 391.5}, y{261.0, 262.0, 523.0};

    // With a longer old file, a writer that overwrote in place without truncating would leave a
    // tail of '#' and fail the comparison.
    write_plain(file, std::string(100000, '#'));  // longer than the drawing
    write_contour_dxf(file, x, y);
    EXPECT_EQ(read_plain(file), contour_dxf_text(x, y));
    // The listing must hold the drawing alone, so any helper file used while writing has to be
    // gone by the time the call returns.
    EXPECT_EQ(folder.listing(), std::vector<std::string>{"wall.DXF"});

    // Refused points: the previous drawing stays.
    const std::vector<double> bad{0.0, nan};
    // `bad` has two points and y three, so the shared length of 2 is enough and the refusal comes
    // from the nan at index 1.
    EXPECT_THROW(write_contour_dxf(file, bad, y), std::invalid_argument);
    EXPECT_EQ(read_plain(file), contour_dxf_text(x, y));

    // A folder that does not exist: an error naming the path, and no file anywhere.
    const auto missing = folder / "no such folder" / "wall.dxf";
    EXPECT_TRUE(throws_with<FileError>([&] { write_contour_dxf(missing, x, y); }, missing.string()));
    EXPECT_FALSE(std::filesystem::exists(missing.parent_path()));
    EXPECT_EQ(folder.listing(), std::vector<std::string>{"wall.DXF"});
}

}  // namespace
}  // namespace vantorel
