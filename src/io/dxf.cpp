#include "io/dxf.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "core/format.h"
#include "io/atomic_file.h"
#include "io/wall_spline.h"

namespace vantorel {
namespace {

constexpr std::string_view contour_layer = "NOZZLE_CONTOUR";
constexpr std::string_view axis_layer = "AXIS";
constexpr std::string_view throat_layer = "THROAT";

// Every object every drawing has has a fixed handle; the wall is one entity. The objects
// only some drawings have (DxfOptions) take the handles from `first_optional` on.
enum class Handle : unsigned {
    vport_table = 0x1,
    vport_active,
    ltype_table,
    ltype_byblock,
    ltype_bylayer,
    ltype_continuous,
    layer_table,
    layer_zero,
    layer_contour,
    style_table,
    style_standard,
    view_table,
    ucs_table,
    appid_table,
    appid_acad,
    dimstyle_table,
    dimstyle_standard,
    block_record_table,
    model_space_record,
    paper_space_record,
    model_space_block,
    model_space_end,
    paper_space_block,
    paper_space_end,
    contour,
    root_dictionary,
    group_dictionary,
    layout_dictionary,
    model_layout,
    paper_layout,
    plot_style_dictionary,
    plot_style_normal,
    first_optional,
};

// The optional objects of one drawing with their handles, and the drawing's $HANDSEED
// above every handle used. Without options the seed is `first_optional`.
struct Plan {
    bool axis = false, throat = false;
    Handle ltype_center{}, layer_axis{}, layer_throat{}, axis_line{}, throat_line{};
    Handle next_free = Handle::first_optional;
};

Plan plan_for(const DxfOptions& options)
{
    Plan plan;
    plan.axis = options.axis;
    plan.throat = options.throat_marker;
    auto take = [&plan] {
        const Handle h = plan.next_free;
        plan.next_free = static_cast<Handle>(static_cast<unsigned>(h) + 1);
        return h;
    };
    if (plan.axis) {
        plan.ltype_center = take();
        plan.layer_axis = take();
    }
    if (plan.throat) plan.layer_throat = take();
    if (plan.axis) plan.axis_line = take();
    if (plan.throat) plan.throat_line = take();
    return plan;
}

// Handles are upper-case hexadecimal without leading zeros.
std::string hex(Handle handle)
{
    char buf[16];
    const auto res = std::to_chars(buf, buf + sizeof buf, static_cast<unsigned>(handle), 16);
    std::string text(buf, res.ptr);
    for (char& c : text)
        if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// The extents of the contour: the limits of its coordinates.
struct Extents {
    double min_x, min_y, max_x, max_y;
};

// Group-code/value pairs, one per line each, as DXF text.
class DxfWriter {
public:
    void text(int code, std::string_view value)
    {
        out_ += std::to_string(code);
        out_ += '\n';
        out_ += value;
        out_ += '\n';
    }
    void integer(int code, long long value) { text(code, std::to_string(value)); }
    void real(int code, double value) { text(code, format_real(value)); }
    void handle(int code, Handle value) { text(code, hex(value)); }
    // A 2-D point: x under `code`, y under `code + 10`.
    void point(int code, double x, double y)
    {
        real(code, x);
        real(code + 10, y);
    }
    // A 3-D point: x, y and z under `code`, `code + 10` and `code + 20`.
    void point(int code, double x, double y, double z)
    {
        point(code, x, y);
        real(code + 20, z);
    }

    // The start of an object: its type, its handle and its owner.
    void object(std::string_view type, Handle own, Handle owner)
    {
        text(0, type);
        handle(5, own);
        handle(330, owner);
    }
    // An object owned by a dictionary, which also lists that dictionary as a reactor.
    void dictionary_entry(std::string_view type, Handle own, Handle dictionary)
    {
        text(0, type);
        handle(5, own);
        text(102, "{ACAD_REACTORS");
        handle(330, dictionary);
        text(102, "}");
        handle(330, dictionary);
    }

    void begin_section(std::string_view name)
    {
        text(0, "SECTION");
        text(2, name);
    }
    void end_section() { text(0, "ENDSEC"); }

    // The head of a symbol table with `count` records. Tables have no owner.
    void begin_table(std::string_view name, Handle own, int count)
    {
        text(0, "TABLE");
        text(2, name);
        handle(5, own);
        text(330, "0");
        text(100, "AcDbSymbolTable");
        integer(70, count);
    }
    void end_table() { text(0, "ENDTAB"); }

    // The common start of a symbol-table record.
    void begin_record(std::string_view type, Handle own, Handle table, std::string_view subclass)
    {
        object(type, own, table);
        text(100, "AcDbSymbolTableRecord");
        text(100, subclass);
    }

    std::string take() { return std::move(out_); }

private:
    std::string out_;
};

void write_header(DxfWriter& w, const Extents& extents, Handle next_free)
{
    w.begin_section("HEADER");
    w.text(9, "$ACADVER");
    w.text(1, "AC1024");
    w.text(9, "$DWGCODEPAGE");
    w.text(3, "ANSI_1252");
    w.text(9, "$INSBASE");
    w.point(10, 0.0, 0.0, 0.0);
    w.text(9, "$EXTMIN");
    w.point(10, extents.min_x, extents.min_y, 0.0);
    w.text(9, "$EXTMAX");
    w.point(10, extents.max_x, extents.max_y, 0.0);
    w.text(9, "$CLAYER");
    w.text(8, contour_layer);
    w.text(9, "$MEASUREMENT");  // metric
    w.integer(70, 1);
    w.text(9, "$INSUNITS");  // millimetres
    w.integer(70, 4);
    w.text(9, "$HANDSEED");
    w.handle(5, next_free);
    w.end_section();
}

// Class definitions for the object types that are not built into the format's core.
void write_classes(DxfWriter& w)
{
    struct ClassInfo {
        std::string_view dxf_name, cpp_name;
        int instances;
    };
    static constexpr ClassInfo classes[] = {
        {"ACDBDICTIONARYWDFLT", "AcDbDictionaryWithDefault", 1},
        {"ACDBPLACEHOLDER", "AcDbPlaceHolder", 1},
        {"LAYOUT", "AcDbLayout", 2},
    };
    w.begin_section("CLASSES");
    for (const auto& c : classes) {
        w.text(0, "CLASS");
        w.text(1, c.dxf_name);
        w.text(2, c.cpp_name);
        w.text(3, "ObjectDBX Classes");
        w.integer(90, 0);  // no proxy capabilities
        w.integer(91, c.instances);
        w.integer(280, 0);  // not loaded as a proxy
        w.integer(281, 0);  // not an entity
    }
    w.end_section();
}

// The one active viewport, showing the whole contour.
void write_vport_table(DxfWriter& w, const Extents& extents)
{
    constexpr double aspect = 1.6;  // width over height of the initial view
    const double width = extents.max_x - extents.min_x;
    const double height = extents.max_y - extents.min_y;
    double view_height = 1.1 * std::max(height, width / aspect);
    if (!(view_height > 0.0) || !std::isfinite(view_height)) view_height = 1.0;

    w.begin_table("VPORT", Handle::vport_table, 1);
    w.begin_record("VPORT", Handle::vport_active, Handle::vport_table, "AcDbViewportTableRecord");
    w.text(2, "*ACTIVE");
    w.integer(70, 0);
    w.point(10, 0.0, 0.0);  // lower-left corner of the viewport on screen
    w.point(11, 1.0, 1.0);  // upper-right corner
    w.point(12, 0.5 * extents.min_x + 0.5 * extents.max_x, 0.5 * extents.min_y + 0.5 * extents.max_y);  // view centre
    w.point(13, 0.0, 0.0);                                                                              // snap base
    w.point(14, 1.0, 1.0);                                                                              // snap spacing
    w.point(15, 10.0, 10.0);                                                                            // grid spacing
    w.point(16, 0.0, 0.0, 1.0);  // view direction
    w.point(17, 0.0, 0.0, 0.0);  // view target
    w.real(40, view_height);
    w.real(41, aspect);
    w.real(42, 50.0);             // lens length
    w.real(43, 0.0);              // front clipping plane
    w.real(44, 0.0);              // back clipping plane
    w.real(50, 0.0);              // snap rotation
    w.real(51, 0.0);              // view twist
    w.integer(71, 0);             // view mode
    w.integer(72, 1000);          // circle zoom percent
    w.integer(73, 1);             // fast zoom
    w.integer(74, 3);             // UCS icon on, at the origin
    w.integer(75, 0);             // snap off
    w.integer(76, 0);             // grid off
    w.integer(77, 0);             // standard snap style
    w.integer(78, 0);             // isometric snap plane
    w.integer(281, 0);            // 2-D wireframe
    w.integer(65, 1);             // the UCS follows the viewport
    w.point(110, 0.0, 0.0, 0.0);  // UCS origin
    w.point(111, 1.0, 0.0, 0.0);  // UCS x axis
    w.point(112, 0.0, 1.0, 0.0);  // UCS y axis
    w.integer(79, 0);             // UCS not orthographic
    w.real(146, 0.0);             // elevation
    w.end_table();
}

// The centre-line pattern of ISO drawings in millimetres: a long dash, a gap, a short dash,
// a gap (dashes positive, gaps negative).
constexpr double center_pattern[] = {31.75, -6.35, 6.35, -6.35};

void write_ltype_table(DxfWriter& w, const Plan& plan)
{
    struct LineType {
        Handle handle;
        std::string_view name, description;
        std::span<const double> pattern;
    };
    std::vector<LineType> line_types = {
        {Handle::ltype_byblock, "ByBlock", "", {}},
        {Handle::ltype_bylayer, "ByLayer", "", {}},
        {Handle::ltype_continuous, "Continuous", "Solid line", {}},
    };
    if (plan.axis) line_types.push_back({plan.ltype_center, "CENTER", "Center ____ _ ____ _ ____ _", center_pattern});
    w.begin_table("LTYPE", Handle::ltype_table, static_cast<int>(line_types.size()));
    for (const auto& lt : line_types) {
        w.begin_record("LTYPE", lt.handle, Handle::ltype_table, "AcDbLinetypeTableRecord");
        w.text(2, lt.name);
        w.integer(70, 0);
        w.text(3, lt.description);
        w.integer(72, 65);  // alignment code, always 'A'
        w.integer(73, static_cast<long long>(lt.pattern.size()));
        double length = 0.0;
        for (double element : lt.pattern) length += std::abs(element);
        w.real(40, length);
        for (double element : lt.pattern) {
            w.real(49, element);
            w.integer(74, 0);  // a plain dash or gap: no shape, no text
        }
    }
    w.end_table();
}

void write_layer_table(DxfWriter& w, const Plan& plan)
{
    struct Layer {
        Handle handle;
        std::string_view name;
        int colour;  // AutoCAD colour index: 7 white on dark backgrounds, black on light ones
        std::string_view line_type;
    };
    std::vector<Layer> layers = {
        {Handle::layer_zero, "0", 7, "Continuous"},
        {Handle::layer_contour, contour_layer, 7, "Continuous"},
    };
    if (plan.axis) layers.push_back({plan.layer_axis, axis_layer, 1, "CENTER"});            // red
    if (plan.throat) layers.push_back({plan.layer_throat, throat_layer, 3, "Continuous"});  // green
    w.begin_table("LAYER", Handle::layer_table, static_cast<int>(layers.size()));
    for (const auto& layer : layers) {
        w.begin_record("LAYER", layer.handle, Handle::layer_table, "AcDbLayerTableRecord");
        w.text(2, layer.name);
        w.integer(70, 0);  // thawed, unlocked
        w.integer(62, layer.colour);
        w.text(6, layer.line_type);
        w.integer(370, -3);  // default line weight
        w.handle(390, Handle::plot_style_normal);
    }
    w.end_table();
}

void write_style_table(DxfWriter& w)
{
    w.begin_table("STYLE", Handle::style_table, 1);
    w.begin_record("STYLE", Handle::style_standard, Handle::style_table, "AcDbTextStyleTableRecord");
    w.text(2, "Standard");
    w.integer(70, 0);
    w.real(40, 0.0);  // no fixed text height
    w.real(41, 1.0);  // width factor
    w.real(50, 0.0);  // oblique angle
    w.integer(71, 0);
    w.real(42, 2.5);  // last height used
    w.text(3, "txt");
    w.text(4, "");
    w.end_table();
}

void write_appid_table(DxfWriter& w)
{
    w.begin_table("APPID", Handle::appid_table, 1);
    w.begin_record("APPID", Handle::appid_acad, Handle::appid_table, "AcDbRegAppTableRecord");
    w.text(2, "ACAD");
    w.integer(70, 0);
    w.end_table();
}

// Dimension styles carry their handle under code 105 instead of 5.
void write_dimstyle_table(DxfWriter& w)
{
    w.begin_table("DIMSTYLE", Handle::dimstyle_table, 1);
    w.text(100, "AcDbDimStyleTable");
    w.integer(71, 1);  // number of style references that follow
    w.handle(340, Handle::dimstyle_standard);

    w.text(0, "DIMSTYLE");
    w.handle(105, Handle::dimstyle_standard);
    w.handle(330, Handle::dimstyle_table);
    w.text(100, "AcDbSymbolTableRecord");
    w.text(100, "AcDbDimStyleTableRecord");
    w.text(2, "Standard");
    w.integer(70, 0);
    w.handle(340, Handle::style_standard);  // text style of the dimension text
    w.end_table();
}

void write_block_record_table(DxfWriter& w)
{
    struct BlockRecord {
        Handle handle;
        std::string_view name;
        Handle layout;
    };
    static constexpr BlockRecord records[] = {
        {Handle::model_space_record, "*Model_Space", Handle::model_layout},
        {Handle::paper_space_record, "*Paper_Space", Handle::paper_layout},
    };
    w.begin_table("BLOCK_RECORD", Handle::block_record_table, 2);
    for (const auto& r : records) {
        w.begin_record("BLOCK_RECORD", r.handle, Handle::block_record_table, "AcDbBlockTableRecord");
        w.text(2, r.name);
        w.handle(340, r.layout);
        w.integer(70, 0);   // insertion units unset
        w.integer(280, 1);  // explodable
        w.integer(281, 0);  // not restricted to uniform scaling
    }
    w.end_table();
}

void write_tables(DxfWriter& w, const Extents& extents, const Plan& plan)
{
    w.begin_section("TABLES");
    write_vport_table(w, extents);
    write_ltype_table(w, plan);
    write_layer_table(w, plan);
    write_style_table(w);
    w.begin_table("VIEW", Handle::view_table, 0);
    w.end_table();
    w.begin_table("UCS", Handle::ucs_table, 0);
    w.end_table();
    write_appid_table(w);
    write_dimstyle_table(w);
    write_block_record_table(w);
    w.end_section();
}

// The two layout blocks are empty: the content of model space is in ENTITIES.
void write_blocks(DxfWriter& w)
{
    struct Block {
        Handle begin, end, record;
        std::string_view name;
        bool paper_space;
    };
    static constexpr Block blocks[] = {
        {Handle::model_space_block, Handle::model_space_end, Handle::model_space_record, "*Model_Space", false},
        {Handle::paper_space_block, Handle::paper_space_end, Handle::paper_space_record, "*Paper_Space", true},
    };
    w.begin_section("BLOCKS");
    for (const auto& b : blocks) {
        w.object("BLOCK", b.begin, b.record);
        w.text(100, "AcDbEntity");
        if (b.paper_space) w.integer(67, 1);
        w.text(8, "0");
        w.text(100, "AcDbBlockBegin");
        w.text(2, b.name);
        w.integer(70, 0);
        w.point(10, 0.0, 0.0, 0.0);  // base point
        w.text(3, b.name);
        w.text(1, "");  // no external reference

        w.object("ENDBLK", b.end, b.record);
        w.text(100, "AcDbEntity");
        if (b.paper_space) w.integer(67, 1);
        w.text(8, "0");
        w.text(100, "AcDbBlockEnd");
    }
    w.end_section();
}

void write_wall_polyline(DxfWriter& w, const std::vector<CurvePoint>& vertices)
{
    w.object("LWPOLYLINE", Handle::contour, Handle::model_space_record);
    w.text(100, "AcDbEntity");
    w.text(8, contour_layer);
    w.text(100, "AcDbPolyline");
    w.integer(90, static_cast<long long>(vertices.size()));
    w.integer(70, 0);  // open
    for (const CurvePoint& v : vertices) w.point(10, v.x, v.y);
}

// The unit vector along v, or v itself when it has no length.
CurvePoint unit(CurvePoint v)
{
    const double length = std::hypot(v.x, v.y);
    return length > 0.0 ? CurvePoint{v.x / length, v.y / length} : v;
}

// The wall's cubic as a SPLINE with its knots and control points, which define the curve,
// and also its fit points (the computed wall points) with the end tangents, from which a
// reader that rebuilds the curve gets it back.
void write_wall_spline(DxfWriter& w, const WallSpline& wall)
{
    const BSplineCurve& c = wall.curve;
    const BSplineCurve slope = c.derivative();
    const CurvePoint start_tangent = unit(slope.at(wall.parameters.front()));
    const CurvePoint end_tangent = unit(slope.at(wall.parameters.back()));
    w.object("SPLINE", Handle::contour, Handle::model_space_record);
    w.text(100, "AcDbEntity");
    w.text(8, contour_layer);
    w.text(100, "AcDbSpline");
    w.point(210, 0.0, 0.0, 1.0);  // the plane's normal
    w.integer(70, 8);             // planar, open, non-rational
    w.integer(71, c.degree);
    w.integer(72, static_cast<long long>(c.knots.size()));
    w.integer(73, static_cast<long long>(c.control.size()));
    w.integer(74, static_cast<long long>(wall.points.size()));
    w.real(42, 1e-10);  // knot tolerance
    w.real(43, 1e-10);  // control point tolerance
    w.real(44, 1e-10);  // fit tolerance: the curve passes through the fit points
    w.point(12, start_tangent.x, start_tangent.y, 0.0);
    w.point(13, end_tangent.x, end_tangent.y, 0.0);
    for (double knot : c.knots) w.real(40, knot);
    for (const CurvePoint& p : c.control) w.point(10, p.x, p.y, 0.0);
    for (const CurvePoint& p : wall.points) w.point(11, p.x, p.y, 0.0);
}

void write_line(DxfWriter& w, Handle own, std::string_view layer, CurvePoint from, CurvePoint to)
{
    w.object("LINE", own, Handle::model_space_record);
    w.text(100, "AcDbEntity");
    w.text(8, layer);
    w.text(100, "AcDbLine");
    w.point(10, from.x, from.y, 0.0);
    w.point(11, to.x, to.y, 0.0);
}

// The settings of a layout: plotting on ISO A4 paper in millimetres, then the layout's
// name, limits and extents and the block record whose entities it shows.
void write_layout(DxfWriter& w, Handle own, std::string_view name, int tab_order, int plot_flags,
                  const Extents& extents, Handle block_record)
{
    w.dictionary_entry("LAYOUT", own, Handle::layout_dictionary);
    w.text(100, "AcDbPlotSettings");
    w.text(1, "");
    w.text(2, "none_device");
    w.text(4, "ISO_A4_(210.00_x_297.00_MM)");
    w.text(6, "");
    for (int code : {40, 41, 42, 43}) w.real(code, 7.5);            // unprintable margins
    w.real(44, 210.0);                                              // paper width
    w.real(45, 297.0);                                              // paper height
    for (int code : {46, 47, 48, 49, 140, 141}) w.real(code, 0.0);  // plot origin, plot window
    w.real(142, 1.0);                                               // custom scale 1:1
    w.real(143, 1.0);
    w.integer(70, plot_flags);
    w.integer(72, 1);  // paper units: millimetres
    w.integer(73, 1);  // rotated by 90 degrees: landscape
    w.integer(74, 5);  // plot the layout
    w.text(7, "");
    w.integer(75, 16);  // standard scale 1:1
    w.real(147, 1.0);
    w.integer(76, 0);
    w.integer(77, 2);
    w.integer(78, 300);
    w.point(148, 0.0, 0.0);  // paper image origin

    w.text(100, "AcDbLayout");
    w.text(1, name);
    w.integer(70, 1);
    w.integer(71, tab_order);
    w.point(10, 0.0, 0.0);  // limits: the landscape sheet
    w.point(11, 297.0, 210.0);
    w.point(12, 0.0, 0.0, 0.0);  // insertion base
    w.point(14, extents.min_x, extents.min_y, 0.0);
    w.point(15, extents.max_x, extents.max_y, 0.0);
    w.real(146, 0.0);            // elevation
    w.point(13, 0.0, 0.0, 0.0);  // UCS origin
    w.point(16, 1.0, 0.0, 0.0);  // UCS x axis
    w.point(17, 0.0, 1.0, 0.0);  // UCS y axis
    w.integer(76, 0);
    w.handle(330, block_record);
}

void write_objects(DxfWriter& w, const Extents& contour_extents)
{
    w.begin_section("OBJECTS");

    w.text(0, "DICTIONARY");
    w.handle(5, Handle::root_dictionary);
    w.text(330, "0");
    w.text(100, "AcDbDictionary");
    w.integer(281, 1);
    w.text(3, "ACAD_GROUP");
    w.handle(350, Handle::group_dictionary);
    w.text(3, "ACAD_LAYOUT");
    w.handle(350, Handle::layout_dictionary);
    w.text(3, "ACAD_PLOTSTYLENAME");
    w.handle(350, Handle::plot_style_dictionary);

    w.dictionary_entry("DICTIONARY", Handle::group_dictionary, Handle::root_dictionary);
    w.text(100, "AcDbDictionary");
    w.integer(281, 1);

    w.dictionary_entry("DICTIONARY", Handle::layout_dictionary, Handle::root_dictionary);
    w.text(100, "AcDbDictionary");
    w.integer(281, 1);
    w.text(3, "Layout1");
    w.handle(350, Handle::paper_layout);
    w.text(3, "Model");
    w.handle(350, Handle::model_layout);

    // An empty paper space has inverted extents.
    const Extents empty{1e20, 1e20, -1e20, -1e20};
    write_layout(w, Handle::model_layout, "Model", 0, 1712, contour_extents, Handle::model_space_record);
    write_layout(w, Handle::paper_layout, "Layout1", 1, 688, empty, Handle::paper_space_record);

    w.dictionary_entry("ACDBDICTIONARYWDFLT", Handle::plot_style_dictionary, Handle::root_dictionary);
    w.text(100, "AcDbDictionary");
    w.integer(281, 1);
    w.text(3, "Normal");
    w.handle(350, Handle::plot_style_normal);
    w.text(100, "AcDbDictionaryWithDefault");
    w.handle(340, Handle::plot_style_normal);

    w.dictionary_entry("ACDBPLACEHOLDER", Handle::plot_style_normal, Handle::plot_style_dictionary);

    w.end_section();
}

// The lines drawn besides the wall: the axis and the throat marker, each when asked for.
struct MarkerLine {
    Handle handle;
    std::string_view layer;
    CurvePoint from, to;
};

// The number of points drawn, after checking that they make a polyline.
std::size_t checked_point_count(std::span<const double> x, std::span<const double> y)
{
    const std::size_t count = std::min(x.size(), y.size());
    if (count < 2)
        throw std::invalid_argument("a contour polyline needs at least 2 points, got " + std::to_string(count));
    for (std::size_t i = 0; i < count; ++i) {
        if (!std::isfinite(x[i]) || !std::isfinite(y[i]))
            throw std::invalid_argument("contour point " + std::to_string(i) + " is not finite (x = " +
                                        format_real(x[i]) + ", y = " + format_real(y[i]) + ")");
    }
    return count;
}

std::vector<MarkerLine> marker_lines(const DxfOptions& options, const Plan& plan, const Extents& wall)
{
    std::vector<MarkerLine> lines;
    if (plan.axis) {
        // A centre line conventionally runs a little past the part it belongs to.
        const double overhang = 0.05 * std::max(wall.max_x - wall.min_x, wall.max_y - wall.min_y);
        lines.push_back({plan.axis_line, axis_layer, {wall.min_x - overhang, 0.0}, {wall.max_x + overhang, 0.0}});
    }
    if (plan.throat) {
        if (!std::isfinite(options.throat_x) || !std::isfinite(options.throat_radius) || !(options.throat_radius > 0.0))
            throw std::invalid_argument("the throat marker needs a finite position and a positive radius (x = " +
                                        format_real(options.throat_x) +
                                        ", radius = " + format_real(options.throat_radius) + ")");
        lines.push_back(
            {plan.throat_line, throat_layer, {options.throat_x, 0.0}, {options.throat_x, options.throat_radius}});
    }
    return lines;
}

Extents extents_of(const std::vector<CurvePoint>& points)
{
    Extents e{points[0].x, points[0].y, points[0].x, points[0].y};
    for (const CurvePoint& p : points) {
        e.min_x = std::min(e.min_x, p.x);
        e.min_y = std::min(e.min_y, p.y);
        e.max_x = std::max(e.max_x, p.x);
        e.max_y = std::max(e.max_y, p.y);
    }
    return e;
}

}  // namespace

std::string contour_dxf_text(std::span<const double> x, std::span<const double> y)
{
    return contour_dxf_text(x, y, DxfOptions{});
}

std::string contour_dxf_text(std::span<const double> x, std::span<const double> y, const DxfOptions& options,
                             const std::optional<Provenance>& provenance)
{
    const std::size_t count = checked_point_count(x, y);
    // The points that bound the drawing: the polyline's vertices, or the spline's fit points.
    std::vector<CurvePoint> vertices;
    std::optional<WallSpline> spline;
    if (options.form == WallForm::Polyline) {
        for (std::size_t i = 0; i < count; ++i) vertices.push_back({x[i], y[i]});
    } else {
        spline = interpolating_wall_spline(x.first(count), y.first(count));
        vertices = options.form == WallForm::DensePolyline ? densified_wall(*spline, options.chord_tolerance_mm)
                                                           : spline->points;
    }
    const Plan plan = plan_for(options);
    const std::vector<MarkerLine> markers = marker_lines(options, plan, extents_of(vertices));
    std::vector<CurvePoint> drawn = vertices;
    for (const MarkerLine& m : markers) drawn.insert(drawn.end(), {m.from, m.to});
    const Extents extents = extents_of(drawn);

    DxfWriter w;
    if (provenance) w.text(999, provenance_line(*provenance));
    write_header(w, extents, plan.next_free);
    write_classes(w);
    write_tables(w, extents, plan);
    write_blocks(w);
    w.begin_section("ENTITIES");
    if (options.form == WallForm::Spline)
        write_wall_spline(w, *spline);
    else
        write_wall_polyline(w, vertices);
    for (const MarkerLine& m : markers) write_line(w, m.handle, m.layer, m.from, m.to);
    w.end_section();
    write_objects(w, extents);
    w.text(0, "EOF");
    return w.take();
}

void write_contour_dxf(const std::filesystem::path& path, std::span<const double> x, std::span<const double> y)
{
    write_file_atomically(path, contour_dxf_text(x, y));
}

void write_contour_dxf(const std::filesystem::path& path, std::span<const double> x, std::span<const double> y,
                       const DxfOptions& options, const std::optional<Provenance>& provenance)
{
    write_file_atomically(path, contour_dxf_text(x, y, options, provenance));
}

}  // namespace vantorel
