// The STEP and IGES models of the wall, read back with OpenCASCADE's own readers and measured
// against walls whose revolved solid is known in closed form.

#include "cad/cad_export.h"

#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepGProp.hxx>
#include <BRep_Builder.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <IGESControl_Reader.hxx>
#include <STEPControl_Reader.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shape.hxx>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "io/atomic_file.h"

namespace vantorel {
namespace {

using Body = CadOptions::Body;
constexpr double pi = std::numbers::pi;

struct Point {
    double x, y;
};

// A wall with its exact shape: points on it, and what the model of a wall `thickness` thick
// must measure.
struct KnownWall {
    std::string name;
    std::vector<double> x, y;
    std::vector<Point> exact;  // points of the true wall between and beyond the samples
    double thickness;
    double shell_volume;      // of the solid wall, by Pappus on the exact profile
    double shell_max_radius;  // largest radius of the solid wall
};

// Pappus: the volume swept by a plane region about the x axis is 2 pi times the region's
// first moment about the axis. For a triangle the moment is its area times its centroid's y.
double triangle_moment(Point a, Point b, Point c)
{
    const double area = 0.5 * std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
    return area * (a.y + b.y + c.y) / 3;
}

// A straight wall from (x0, r0) to (x1, r1), sampled at n points. Its offset is the parallel
// line d = h / cos(theta) higher, cut or extended to the end planes: the region between them
// is a band of constant vertical height d, whose swept volume is pi * int((y + d)^2 - y^2) dx.
KnownWall cone(const std::string& name, double x0, double r0, double x1, double r1, int n, double h)
{
    KnownWall w{name, {}, {}, {}, h, 0, 0};
    for (int i = 0; i < n; ++i) {
        const double s = static_cast<double>(i) / (n - 1);
        w.x.push_back(x0 + s * (x1 - x0));
        w.y.push_back(r0 + s * (r1 - r0));
    }
    for (double s : {0.013, 0.31, 0.5, 0.77, 0.999}) w.exact.push_back({x0 + s * (x1 - x0), r0 + s * (r1 - r0)});
    const double d = h / std::cos(std::atan2(r1 - r0, x1 - x0));
    w.shell_volume = pi * (x1 - x0) * (d * (r0 + r1) + d * d);
    w.shell_max_radius = std::max(r0, r1) + d;
    return w;
}

// A throat arc: radius R about (0, rt + R), from the throat (angle 0, horizontal tangent) to
// angle alpha. The offset by h towards the centre is the arc of radius R - h, which starts in
// the inlet plane; at the exit it stops short of the plane and is continued along its
// tangent. Region = annular sector + the triangle (exit wall point, offset end, exit corner).
KnownWall throat_arc(double rt, double radius, double alpha, int n, double h)
{
    KnownWall w{"throat_arc", {}, {}, {}, h, 0, 0};
    const double yc = rt + radius;
    auto at = [&](double r, double phi) { return Point{r * std::sin(phi), yc - r * std::cos(phi)}; };
    for (int i = 0; i < n; ++i) {
        const Point p = at(radius, alpha * i / (n - 1));
        w.x.push_back(p.x);
        w.y.push_back(p.y);
    }
    for (int i = 0; i + 1 < n; ++i) w.exact.push_back(at(radius, alpha * (i + 0.5) / (n - 1)));
    const double inner = radius - h;
    const double sector = yc * alpha * (radius * radius - inner * inner) / 2 -
                          (std::pow(radius, 3) - std::pow(inner, 3)) / 3 * std::sin(alpha);
    const Point wall_end = at(radius, alpha);
    const Point offset_end = at(inner, alpha);
    const double run = wall_end.x - offset_end.x;  // along the tangent (cos, sin) to the exit plane
    const Point corner{wall_end.x, offset_end.y + run * std::tan(alpha)};
    w.shell_volume = 2 * pi * (sector + triangle_moment(wall_end, offset_end, corner));
    w.shell_max_radius = corner.y;
    return w;
}

std::vector<KnownWall> known_walls()
{
    return {cone("diverging_cone", 0, 20, 100, 60, 11, 2),  // offset overshoots the inlet plane
            cone("converging_cone", -50, 60, 0, 30, 7, 3),  // and here the exit plane
            cone("two_point_cone", 10, 5, 30, 9, 2, 0.5), throat_arc(25, 40, 30 * pi / 180, 61, 2)};
}

TopoDS_Shape read_step(const std::string& text)
{
    STEPControl_Reader reader;
    std::istringstream in(text);
    EXPECT_EQ(reader.ReadStream("wall.stp", in), IFSelect_RetDone);
    reader.TransferRoots();
    return reader.OneShape();
}

TopoDS_Shape read_iges(const std::string& text)
{
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("vantorel-test-" + std::to_string(getpid()) + ".igs");
    write_file_atomically(path, text);
    IGESControl_Reader reader;
    const IFSelect_ReturnStatus status = reader.ReadFile(path.c_str());
    std::filesystem::remove(path);
    EXPECT_EQ(status, IFSelect_RetDone);
    reader.TransferRoots();
    return reader.OneShape();
}

int count(const TopoDS_Shape& shape, TopAbs_ShapeEnum type)
{
    int n = 0;
    for (TopExp_Explorer e(shape, type); e.More(); e.Next()) ++n;
    return n;
}

// The faces alone, so that a distance is measured to the surfaces and not into the solid.
TopoDS_Compound faces_of(const TopoDS_Shape& shape)
{
    BRep_Builder builder;
    TopoDS_Compound faces;
    builder.MakeCompound(faces);
    for (TopExp_Explorer e(shape, TopAbs_FACE); e.More(); e.Next()) builder.Add(faces, e.Current());
    return faces;
}

// Largest distance from the profile points, turned about the axis to several angles, to the
// faces of `shape`.
double max_distance(const TopoDS_Shape& shape, const std::vector<Point>& profile)
{
    const TopoDS_Compound faces = faces_of(shape);
    double worst = 0;
    for (double angle : {0.0, 0.7, 2.0, 3.9, 5.5})
        for (const Point& p : profile) {
            const gp_Pnt q(p.x, p.y * std::cos(angle), p.y * std::sin(angle));
            BRepExtrema_DistShapeShape dist(BRepBuilderAPI_MakeVertex(q).Vertex(), faces);
            EXPECT_TRUE(dist.IsDone());
            worst = std::max(worst, dist.Value());
        }
    return worst;
}

// The tight box of the geometry (not widened by tolerances or control polygons).
void expect_box(const TopoDS_Shape& shape, double x0, double x1, double r_max, const std::string& what)
{
    Bnd_Box box;
    BRepBndLib::AddOptimal(shape, box, Standard_False, Standard_False);
    double xmin = 0, ymin = 0, zmin = 0, xmax = 0, ymax = 0, zmax = 0;
    box.Get(xmin, ymin, zmin, xmax, ymax, zmax);
    constexpr double tol = 1e-3;
    EXPECT_NEAR(xmin, x0, tol) << what;
    EXPECT_NEAR(xmax, x1, tol) << what;
    for (double r : {-ymin, ymax, -zmin, zmax}) EXPECT_NEAR(r, r_max, tol) << what;
}

double volume(const TopoDS_Shape& shape)
{
    GProp_GProps props;
    BRepGProp::VolumeProperties(shape, props, 1e-10);
    return props.Mass();
}

TEST(CadExport, SurfaceReadsBackAsOneFaceThroughTheWallPoints)
{
    for (const KnownWall& w : known_walls()) {
        SCOPED_TRACE(w.name);
        const TopoDS_Shape surface = read_step(step_text(w.x, w.y));
        EXPECT_EQ(count(surface, TopAbs_SOLID), 0);
        EXPECT_EQ(count(surface, TopAbs_FACE), 1);
        std::vector<Point> points = w.exact;
        for (std::size_t i = 0; i < w.x.size(); ++i) points.push_back({w.x[i], w.y[i]});
        EXPECT_LE(max_distance(surface, points), cad_fit_tolerance_mm);
        const double r_max = *std::max_element(w.y.begin(), w.y.end());
        expect_box(surface, w.x.front(), w.x.back(), r_max, "STEP surface");
        expect_box(read_iges(iges_text(w.x, w.y)), w.x.front(), w.x.back(), r_max, "IGES surface");
    }
}

TEST(CadExport, ShellIsOneSolidWithThePappusVolume)
{
    for (const KnownWall& w : known_walls()) {
        SCOPED_TRACE(w.name);
        const CadOptions shell{Body::Shell, w.thickness, CadOptions::StepSchema::AP214};
        const TopoDS_Shape solid = read_step(step_text(w.x, w.y, shell));
        ASSERT_EQ(count(solid, TopAbs_SOLID), 1);
        EXPECT_NEAR(volume(solid) / w.shell_volume - 1, 0, 1e-6);
        std::vector<Point> points = w.exact;
        for (std::size_t i = 0; i < w.x.size(); ++i) points.push_back({w.x[i], w.y[i]});
        EXPECT_LE(max_distance(solid, points), cad_fit_tolerance_mm);
        expect_box(solid, w.x.front(), w.x.back(), w.shell_max_radius, "STEP shell");
        expect_box(read_iges(iges_text(w.x, w.y, shell)), w.x.front(), w.x.back(), w.shell_max_radius, "IGES shell");
    }
}

TEST(CadExport, SchemaOptionNamesTheSchemaAndReadsBack)
{
    const KnownWall w = known_walls().back();
    const std::string ap214 = step_text(w.x, w.y);
    const std::string ap242 = step_text(w.x, w.y, {Body::Shell, 2, CadOptions::StepSchema::AP242});
    const std::string ap214_header = ap214.substr(0, ap214.find("ENDSEC;"));
    const std::string ap242_header = ap242.substr(0, ap242.find("ENDSEC;"));
    EXPECT_NE(ap214_header.find("FILE_SCHEMA(('AUTOMOTIVE_DESIGN {"), std::string::npos) << ap214_header;
    EXPECT_NE(ap242_header.find("'AP242_MANAGED_MODEL_BASED_3D_ENGINEERING_MIM_LF."), std::string::npos)
        << ap242_header;
    EXPECT_EQ(ap242_header.find("AUTOMOTIVE_DESIGN"), std::string::npos);
    EXPECT_EQ(count(read_step(ap242), TopAbs_SOLID), 1);
}

// Today's date in the forms the writers would stamp (ISO 8601 in STEP, YYYYMMDD in IGES).
std::vector<std::string> todays_stamps()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::vector<std::string> stamps;
    for (const char* format : {"%Y-%m-%d", "%Y%m%d", "%y%m%d."}) {
        char buf[32];
        std::strftime(buf, sizeof buf, format, &local);
        stamps.emplace_back(buf);
    }
    return stamps;
}

TEST(CadExport, SameWallGivesSameBytesWithFixedHeaders)
{
    const KnownWall w = known_walls().front();
    const CadOptions shell{Body::Shell, 2, CadOptions::StepSchema::AP214};
    const std::string step = step_text(w.x, w.y, shell);
    const std::string iges = iges_text(w.x, w.y, shell);
    EXPECT_EQ(step_text(w.x, w.y, shell), step);
    EXPECT_EQ(iges_text(w.x, w.y, shell), iges);

    EXPECT_EQ(step.rfind("ISO-10303-21;\nHEADER;\n", 0), 0u);
    EXPECT_NE(step.find("FILE_NAME('nozzle wall','1970-01-01T00:00:00',(''),(''),"), std::string::npos) << step;
    EXPECT_NE(step.find("'Vantorel " VANTOREL_VERSION "',''"), std::string::npos);
    EXPECT_NE(iges.find("12HVantorel " VANTOREL_VERSION), std::string::npos);
    EXPECT_NE(iges.find("15H19700101.000000"), std::string::npos);
    for (const std::string& stamp : todays_stamps()) {
        EXPECT_EQ(step.find(stamp), std::string::npos) << stamp;
        EXPECT_EQ(iges.find(stamp), std::string::npos) << stamp;
    }
    if (const char* login = getlogin(); login && *login) {
        const std::string hollerith = std::to_string(std::strlen(login)) + "H" + login + ",";
        EXPECT_EQ(iges.find(hollerith), std::string::npos);
        EXPECT_EQ(step.find("'" + std::string(login) + "'"), std::string::npos);
    }
}

// The provenance: the second FILE_DESCRIPTION value of STEP, the start section of IGES (its
// 72-column text cut at spaces); both files still read back as the same model.
TEST(CadExport, ProvenanceInTheHeaders)
{
    const KnownWall w = known_walls().front();
    const CadOptions shell{Body::Shell, 2, CadOptions::StepSchema::AP214};
    const Provenance provenance{"0.1", "1a2b3c4d5e6f-dirty", std::string(64, 'c')};
    const std::string line = provenance_line(provenance);
    const std::string step = step_text(w.x, w.y, shell, provenance);
    const std::string iges = iges_text(w.x, w.y, shell, provenance);

    // Part 21 ignores line breaks inside a string: read the header as one line.
    std::string header = step.substr(0, step.find("ENDSEC;"));
    std::erase(header, '\n');
    std::erase(header, '\r');
    EXPECT_NE(header.find("FILE_DESCRIPTION(('nozzle wall revolved about the x axis, millimetres','" + line + "')"),
              std::string::npos)
        << header;

    std::string start;
    std::istringstream in(iges);
    for (std::string card; std::getline(in, card) && card.size() == 80 && card[72] == 'S';) {
        std::string text = card.substr(0, 72);
        text.erase(text.find_last_not_of(' ') + 1);
        start += (start.empty() ? "" : " ") + text;
    }
    EXPECT_EQ(start, line);

    expect_box(read_step(step), w.x.front(), w.x.back(), w.shell_max_radius, "STEP with provenance");
    expect_box(read_iges(iges), w.x.front(), w.x.back(), w.shell_max_radius, "IGES with provenance");
    EXPECT_EQ(step_text(w.x, w.y, shell).find("input sha256"), std::string::npos);
    EXPECT_EQ(iges_text(w.x, w.y, shell).find("input sha256"), std::string::npos);
}

// IGES is a card image: every line 80 columns, the section letter in column 73 and its
// sequence number in 74-80; the global section holds comma-separated fields ending in ';'.
TEST(CadExport, IgesIsCardImagesOfTrimmedSurfaces)
{
    const KnownWall w = known_walls().back();
    const std::string iges = iges_text(w.x, w.y, {Body::Shell, 2, CadOptions::StepSchema::AP214});
    std::istringstream in(iges);
    std::string line;
    std::string sections;
    int trimmed_surfaces = 0;
    while (std::getline(in, line)) {
        ASSERT_EQ(line.size(), 80u) << line;
        const char section = line[72];
        ASSERT_NE(std::string("SGDPT").find(section), std::string::npos) << line;
        if (sections.empty() || sections.back() != section) sections += section;
        if (section == 'D' && line.compare(0, 8, "     144") == 0) ++trimmed_surfaces;
    }
    EXPECT_EQ(sections, "SGDPT");
    // Each face of the solid is one trimmed surface, of two directory lines.
    const int faces =
        count(read_step(step_text(w.x, w.y, {Body::Shell, 2, CadOptions::StepSchema::AP214})), TopAbs_FACE);
    EXPECT_GE(faces, 4);
    EXPECT_EQ(trimmed_surfaces, 2 * faces);
}

TEST(CadExport, NothingReachesStandardOutput)
{
    const KnownWall w = known_walls().back();
    std::fflush(stdout);
    const int saved = dup(1);
    std::FILE* capture = std::tmpfile();
    ASSERT_NE(capture, nullptr);
    dup2(fileno(capture), 1);
    const std::string step = step_text(w.x, w.y, {Body::Shell, 2, CadOptions::StepSchema::AP242});
    const std::string iges = iges_text(w.x, w.y);
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    EXPECT_FALSE(step.empty());
    EXPECT_FALSE(iges.empty());
    EXPECT_EQ(std::ftell(capture), 0L);
    std::fclose(capture);
}

TEST(CadExport, WritesTheTextToTheFile)
{
    const KnownWall w = known_walls().front();
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vantorel-cad-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    write_step(dir / "wall.stp", w.x, w.y);
    write_iges(dir / "wall.igs", w.x, w.y);
    EXPECT_EQ(read_text_file(dir / "wall.stp", 1 << 24), step_text(w.x, w.y));
    EXPECT_EQ(read_text_file(dir / "wall.igs", 1 << 24), iges_text(w.x, w.y));
    EXPECT_THROW(write_step(dir / "missing" / "wall.stp", w.x, w.y), FileError);
    std::filesystem::remove_all(dir);
}

TEST(CadExport, RefusesWallsItCannotModel)
{
    const double nan = std::nan("");
    const double inf = HUGE_VAL;
    const KnownWall arc = known_walls().back();
    struct Case {
        std::string name;
        std::vector<double> x, y;
        CadOptions options;
    };
    const CadOptions surface{};
    const std::vector<Case> cases{
        {"one point", {0}, {1}, surface},
        {"no point", {}, {}, surface},
        {"lengths differ", {0, 1, 2}, {1, 1}, surface},
        {"x falls", {0, 2, 1}, {1, 1, 1}, surface},
        {"x repeats", {0, 1, 1}, {1, 1, 1}, surface},
        {"radius zero", {0, 1}, {0, 1}, surface},
        {"radius negative", {0, 1}, {1, -1}, surface},
        {"x not a number", {0, nan}, {1, 1}, surface},
        {"radius infinite", {0, 1}, {1, inf}, surface},
        {"no thickness", {0, 1}, {1, 1}, {Body::Shell, 0, CadOptions::StepSchema::AP214}},
        {"negative thickness", {0, 1}, {1, 1}, {Body::Shell, -1, CadOptions::StepSchema::AP214}},
        {"thickness not a number", {0, 1}, {1, 1}, {Body::Shell, nan, CadOptions::StepSchema::AP214}},
        // The throat arc has radius 40 mm on the outer side: 50 mm folds the outer surface.
        {"thicker than the curvature allows", arc.x, arc.y, {Body::Shell, 50, CadOptions::StepSchema::AP214}},
    };
    for (const Case& c : cases) {
        EXPECT_THROW(step_text(c.x, c.y, c.options), CadError) << c.name;
        EXPECT_THROW(iges_text(c.x, c.y, c.options), CadError) << c.name;
    }
}

}  // namespace
}  // namespace vantorel
