#include "cad/cad_export.h"

#include <APIHeaderSection_MakeHeader.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <GeomAPI_Interpolate.hxx>
#include <Geom_BSplineCurve.hxx>
#include <IGESControl_Controller.hxx>
#include <IGESControl_Writer.hxx>
#include <IGESData_GlobalSection.hxx>
#include <IGESData_IGESModel.hxx>
#include <Interface_HArray1OfHAsciiString.hxx>
#include <Interface_Static.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_PrinterOStream.hxx>
#include <STEPControl_Controller.hxx>
#include <STEPControl_Writer.hxx>
#include <Standard_Failure.hxx>
#include <StepBasic_Product.hxx>
#include <StepData_StepModel.hxx>
#include <TColStd_HArray1OfReal.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <TCollection_HAsciiString.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Ax1.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <optional>
#include <sstream>
#include <vector>

#include "core/build_info.h"
#include "core/format.h"
#include "io/atomic_file.h"

namespace vantorel {
namespace {

// The program that made the file, as the headers name it.
std::string originating_system() { return "Vantorel " + std::string(program_version()); }
// The files' fixed date: the Unix epoch, so that a file depends on the wall alone.
const char* const step_time_stamp = "1970-01-01T00:00:00";
const char* const iges_date = "19700101.000000";
const char* const model_name = "nozzle wall";

// An offset end closer than this to its end plane is taken as lying in it, mm.
constexpr double end_plane_gap_mm = 1e-6;

void check_wall(std::span<const double> x, std::span<const double> y, const CadOptions& options)
{
    if (x.size() != y.size())
        throw CadError("the wall has " + std::to_string(x.size()) + " x values but " + std::to_string(y.size()) +
                       " radii");
    if (x.size() < 2) throw CadError("a wall needs at least 2 points for a CAD model, got " + std::to_string(x.size()));
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (!std::isfinite(x[i]) || !std::isfinite(y[i]))
            throw CadError("wall point " + std::to_string(i) + " is not a finite number");
        if (y[i] <= 0)
            throw CadError("wall point " + std::to_string(i) + " has radius " + format_general(y[i]) +
                           " mm; a revolved wall needs radii above zero");
        if (i > 0 && x[i] <= x[i - 1])
            throw CadError("the wall's x must increase: point " + std::to_string(i) + " has x " + format_general(x[i]) +
                           " mm after " + format_general(x[i - 1]) + " mm");
    }
    if (options.body == CadOptions::Body::Shell && !(std::isfinite(options.thickness_mm) && options.thickness_mm > 0))
        throw CadError("the wall thickness must be a number above zero, got " + format_general(options.thickness_mm) +
                       " mm");
}

// A curve in the xy plane through given points, with the parameter of each point.
struct FittedCurve {
    Handle(Geom_BSplineCurve) curve;
    std::vector<double> parameters;
};

// The cubic B-spline through `points`, parameterised by accumulated chord length. Refused
// when the curve misses a point by more than cad_fit_tolerance_mm (a failed solve).
FittedCurve interpolate(const std::vector<gp_Pnt>& points, const char* what)
{
    const int n = static_cast<int>(points.size());
    Handle(TColgp_HArray1OfPnt) poles = new TColgp_HArray1OfPnt(1, n);
    Handle(TColStd_HArray1OfReal) params = new TColStd_HArray1OfReal(1, n);
    FittedCurve fit;
    double length = 0;
    for (int i = 0; i < n; ++i) {
        if (i > 0) length += points[i].Distance(points[i - 1]);
        poles->SetValue(i + 1, points[i]);
        params->SetValue(i + 1, length);
        fit.parameters.push_back(length);
    }
    GeomAPI_Interpolate solve(poles, params, Standard_False, Precision::Confusion());
    solve.Perform();
    if (!solve.IsDone()) throw CadError(std::string("no B-spline passes through the ") + what + " points");
    fit.curve = solve.Curve();
    for (int i = 0; i < n; ++i) {
        const double miss = fit.curve->Value(fit.parameters[i]).Distance(points[i]);
        if (!(miss <= cad_fit_tolerance_mm))
            throw CadError(std::string("the B-spline through the ") + what + " misses point " + std::to_string(i) +
                           " by " + format_general(miss) + " mm");
    }
    return fit;
}

FittedCurve wall_curve(std::span<const double> x, std::span<const double> y)
{
    std::vector<gp_Pnt> points;
    points.reserve(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) points.emplace_back(x[i], y[i], 0);
    return interpolate(points, "wall");
}

// The unit tangent of a curve in the xy plane and its normal turned to the left of it, which
// for a wall running downstream (x increasing) points away from the axis.
gp_Vec unit_tangent(const Handle(Geom_BSplineCurve) & curve, double u)
{
    gp_Pnt p;
    gp_Vec d1;
    curve->D1(u, p, d1);
    return d1.Normalized();
}
gp_Vec left_normal(const gp_Vec& t) { return {-t.Y(), t.X(), 0}; }

// The parameter in [a, b] where the curve's x equals `x_plane`, by bisection (x(a) and x(b)
// lie on either side of the plane).
double parameter_at_x(const Handle(Geom_BSplineCurve) & curve, double a, double b, double x_plane)
{
    const bool rising = curve->Value(a).X() < x_plane;
    for (int i = 0; i < 200 && a < b; ++i) {
        const double m = 0.5 * (a + b);
        if (m <= a || m >= b) break;
        ((curve->Value(m).X() < x_plane) == rising ? a : b) = m;
    }
    return 0.5 * (a + b);
}

// One end of the outer profile: where it meets the end plane, and how much of the offset
// curve it keeps.
struct OuterEnd {
    gp_Pnt on_plane;                  // the outer corner of the end face
    std::optional<gp_Pnt> extension;  // the offset curve's end, when a straight piece leads to the plane
    double parameter = 0;             // where the kept offset curve ends
};

// `index` is 0 (inlet) or the last point; `toward` is -1 at the inlet and +1 at the exit.
OuterEnd outer_end(const FittedCurve& outer, const std::vector<gp_Pnt>& offset_points, const gp_Vec& wall_tangent,
                   std::size_t index, double x_plane, int toward)
{
    OuterEnd end;
    const gp_Pnt& q = offset_points[index];
    end.parameter = outer.parameters[index];
    // Distance the offset end lies short of its plane (negative: past it).
    const double short_by = toward * (x_plane - q.X());
    if (std::abs(short_by) <= end_plane_gap_mm) {
        end.on_plane = q;
    } else if (short_by > 0) {
        // Continue along the end tangent, which the offset curve shares with the wall.
        const double s = (x_plane - q.X()) / wall_tangent.X();
        end.on_plane = gp_Pnt(x_plane, q.Y() + s * wall_tangent.Y(), 0);
        end.extension = q;
    } else {
        // Cut where the offset curve crosses the plane: the first point inside it bounds it.
        std::size_t inside = index;
        while (toward * (x_plane - offset_points[inside].X()) < 0) {
            if ((toward < 0 && inside + 1 == offset_points.size()) || (toward > 0 && inside == 0))
                throw CadError("the wall's outer surface lies wholly beyond the end plane at x = " +
                               format_general(x_plane) + " mm; the thickness is too large for this wall");
            inside = toward < 0 ? inside + 1 : inside - 1;
        }
        end.parameter = parameter_at_x(outer.curve, std::min(end.parameter, outer.parameters[inside]),
                                       std::max(end.parameter, outer.parameters[inside]), x_plane);
        end.on_plane = outer.curve->Value(end.parameter);
    }
    return end;
}

const gp_Ax1 nozzle_axis(gp_Pnt(0, 0, 0), gp_Dir(1, 0, 0));

TopoDS_Shape inner_surface(const FittedCurve& wall)
{
    BRepBuilderAPI_MakeWire wire{BRepBuilderAPI_MakeEdge(wall.curve).Edge()};
    BRepPrimAPI_MakeRevol revolve(wire.Wire(), nozzle_axis, 2 * std::numbers::pi);
    return revolve.Shape();
}

TopoDS_Shape solid_wall(const FittedCurve& wall, double thickness)
{
    const std::size_t last = wall.parameters.size() - 1;
    std::vector<gp_Pnt> offset_points;
    offset_points.reserve(last + 1);
    for (std::size_t i = 0; i <= last; ++i) {
        const gp_Vec n = left_normal(unit_tangent(wall.curve, wall.parameters[i]));
        offset_points.push_back(wall.curve->Value(wall.parameters[i]).Translated(thickness * n));
        // On the concave side a thickness beyond the radius of curvature folds the offset back.
        if (i > 0 && offset_points[i].X() <= offset_points[i - 1].X())
            throw CadError("a wall " + format_general(thickness) + " mm thick folds back on its outer side near x = " +
                           format_general(wall.curve->Value(wall.parameters[i]).X()) +
                           " mm: the thickness exceeds the wall's radius of curvature there");
    }
    const FittedCurve outer = interpolate(offset_points, "outer profile");
    const gp_Pnt inlet = wall.curve->Value(wall.parameters.front());
    const gp_Pnt exit = wall.curve->Value(wall.parameters.back());
    const OuterEnd first =
        outer_end(outer, offset_points, unit_tangent(wall.curve, wall.parameters.front()), 0, inlet.X(), -1);
    const OuterEnd second =
        outer_end(outer, offset_points, unit_tangent(wall.curve, wall.parameters.back()), last, exit.X(), +1);

    // The closed profile, in order around it: wall, exit plane, outer profile back to the
    // inlet, inlet plane.
    BRepBuilderAPI_MakeWire profile;
    profile.Add(BRepBuilderAPI_MakeEdge(wall.curve).Edge());
    profile.Add(BRepBuilderAPI_MakeEdge(exit, second.on_plane).Edge());
    if (second.extension) profile.Add(BRepBuilderAPI_MakeEdge(second.on_plane, *second.extension).Edge());
    profile.Add(BRepBuilderAPI_MakeEdge(outer.curve, first.parameter, second.parameter).Edge());
    if (first.extension) profile.Add(BRepBuilderAPI_MakeEdge(*first.extension, first.on_plane).Edge());
    profile.Add(BRepBuilderAPI_MakeEdge(first.on_plane, inlet).Edge());
    if (!profile.IsDone()) throw CadError("the wall's profile does not close");
    BRepBuilderAPI_MakeFace face(profile.Wire(), Standard_True);
    if (!face.IsDone()) throw CadError("the wall's profile is not a plane region");
    BRepPrimAPI_MakeRevol revolve(face.Face(), nozzle_axis, 2 * std::numbers::pi);
    const TopoDS_Shape solid = revolve.Shape();
    if (!BRepCheck_Analyzer(solid).IsValid())
        throw CadError("the revolved wall of thickness " + format_general(thickness) + " mm is not a valid solid");
    return solid;
}

// OpenCASCADE reports through a messenger that prints to the standard output; the headless
// entries' standard output is a format of its own, so the printers go before any model is
// made.
void silence_opencascade()
{
    static const bool silenced = [] {
        Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_PrinterOStream));
        return true;
    }();
    (void)silenced;
}

TopoDS_Shape wall_model(std::span<const double> x, std::span<const double> y, const CadOptions& options)
{
    check_wall(x, y, options);
    silence_opencascade();
    const FittedCurve wall = wall_curve(x, y);
    return options.body == CadOptions::Body::Shell ? solid_wall(wall, options.thickness_mm) : inner_surface(wall);
}

// Runs `make` and turns OpenCASCADE's exceptions, which are not std::exceptions, into CadError.
template <class Make>
std::string guarded(Make make)
{
    try {
        return make();
    } catch (const Standard_Failure& e) {
        throw CadError(std::string("OpenCASCADE failed: ") + e.GetMessageString());
    }
}

Handle(TCollection_HAsciiString) text(const char* s) { return new TCollection_HAsciiString(s); }

// A file that exists while the STEP writer, which writes only to named files, needs it.
class ScratchFile {
public:
    ScratchFile()
    {
        std::string name = (std::filesystem::temp_directory_path() / "vantorel-cad-XXXXXX").string();
        const int fd = mkstemp(name.data());
        if (fd < 0) throw CadError("cannot create a temporary file for the STEP writer");
        close(fd);
        path_ = name;
    }
    ~ScratchFile()
    {
        std::error_code ec;
        std::filesystem::remove(path_, ec);
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The provenance line cut at its spaces into pieces of at most `width` characters (a piece
// with no space in its first `width` characters is cut at `width`).
std::vector<std::string> wrapped(const std::string& line, std::size_t width)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (line.size() - start > width) {
        const std::size_t space = line.rfind(' ', start + width);
        const bool at_space = space != std::string::npos && space > start;
        const std::size_t end = at_space ? space : start + width;
        pieces.push_back(line.substr(start, end - start));
        start = at_space ? end + 1 : end;
    }
    pieces.push_back(line.substr(start));
    return pieces;
}

std::string make_step(const TopoDS_Shape& shape, CadOptions::StepSchema schema,
                      const std::optional<Provenance>& provenance)
{
    STEPControl_Controller::Init();
    Interface_Static::SetCVal("write.step.schema", schema == CadOptions::StepSchema::AP242 ? "AP242DIS" : "AP214IS");
    Interface_Static::SetCVal("write.step.unit", "MM");
    STEPControl_Writer writer;
    if (writer.Transfer(shape, STEPControl_AsIs) != IFSelect_RetDone)
        throw CadError("the STEP writer refused the wall model");
    // The writer numbers the products it names by a count kept over the process; the model's
    // one product is named here so that the file depends on the wall alone.
    const Handle(StepData_StepModel) model = writer.Model();
    for (int i = 1; i <= model->NbEntities(); ++i)
        if (const Handle(StepBasic_Product) product = Handle(StepBasic_Product)::DownCast(model->Value(i))) {
            product->SetId(text(model_name));
            product->SetName(text(model_name));
        }

    APIHeaderSection_MakeHeader header(model);
    header.SetName(text(model_name));
    header.SetTimeStamp(text(step_time_stamp));
    header.SetAuthorValue(1, text(""));
    header.SetOrganizationValue(1, text(""));
    header.SetOriginatingSystem(text(originating_system().c_str()));
    header.SetAuthorisation(text(""));
    Handle(Interface_HArray1OfHAsciiString) description = new Interface_HArray1OfHAsciiString(1, provenance ? 2 : 1);
    description->SetValue(1, text("nozzle wall revolved about the x axis, millimetres"));
    if (provenance) description->SetValue(2, text(provenance_line(*provenance).c_str()));
    header.SetDescription(description);

    const ScratchFile scratch;
    if (writer.Write(scratch.path().c_str()) != IFSelect_RetDone) throw CadError("the STEP writer failed");
    return read_text_file(scratch.path(), std::size_t{1} << 30);
}

std::string make_iges(const TopoDS_Shape& shape, const std::optional<Provenance>& provenance)
{
    IGESControl_Controller::Init();
    Interface_Static::SetCVal("write.iges.unit", "MM");
    Interface_Static::SetIVal("write.iges.brep.mode", 0);  // faces: trimmed surfaces (type 144)
    IGESControl_Writer writer("MM", 0);
    if (!writer.AddShape(shape)) throw CadError("the IGES writer refused the wall model");
    writer.ComputeModel();
    IGESData_GlobalSection global = writer.Model()->GlobalSection();
    // The writer fills the author from the login and names itself as the product; the
    // global section names the wall and Vantorel instead, and no person.
    global.SetSendName(text(model_name));
    global.SetFileName(text(model_name));
    global.SetSystemId(text(originating_system().c_str()));
    global.SetReceiveName(text(""));
    global.SetAuthorName(text(""));
    global.SetCompanyName(text(""));
    global.SetDate(text(iges_date));
    global.SetLastChangeDate(text(iges_date));
    writer.Model()->SetGlobalSection(global);
    // The start section is free text for people, 72 characters a line.
    if (provenance) {
        writer.Model()->ClearStartSection();
        for (const std::string& piece : wrapped(provenance_line(*provenance), 72))
            writer.Model()->AddStartLine(piece.c_str());
    }
    std::ostringstream out;
    if (!writer.Write(out)) throw CadError("the IGES writer failed");
    return out.str();
}

}  // namespace

std::string step_text(std::span<const double> x, std::span<const double> y, const CadOptions& options,
                      const std::optional<Provenance>& provenance)
{
    return guarded([&] { return make_step(wall_model(x, y, options), options.schema, provenance); });
}

std::string iges_text(std::span<const double> x, std::span<const double> y, const CadOptions& options,
                      const std::optional<Provenance>& provenance)
{
    return guarded([&] { return make_iges(wall_model(x, y, options), provenance); });
}

void write_step(const std::filesystem::path& path, std::span<const double> x, std::span<const double> y,
                const CadOptions& options, const std::optional<Provenance>& provenance)
{
    write_file_atomically(path, step_text(x, y, options, provenance));
}

void write_iges(const std::filesystem::path& path, std::span<const double> x, std::span<const double> y,
                const CadOptions& options, const std::optional<Provenance>& provenance)
{
    write_file_atomically(path, iges_text(x, y, options, provenance));
}

}  // namespace vantorel
