#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "io/atomic_file.h"
#include "io/parameter_table.h"
#include "io/project_file.h"
#include "io/set_option.h"
#include "io_test_support.h"
#include "start_up_project.h"
#include "test_support.h"

namespace vantorel {
namespace {

using test::FreshStore;
using test::read_plain;
using test::ScratchFolder;
using test::throws_with;
using test::write_plain;

// The keys the window writes at start-up, before any user action.
void write_start_up_values(Parameters& store)
{
    for (const char* key : {"ideal", "TIC", "TOP", "max_length", "max_length_percent", "max_width", "ER", "exit_angle",
                            "TOPflow", "optimize_TIC", "optimize_TOP"})
        store.set(key, 0);
    store.set("ideal", 1);
    store.set("optimize_TIC", 1);
}

TEST_F(FreshStore, ProjectTextRightAfterStartUp)
{
    write_start_up_values(parameters());
    EXPECT_EQ(project_file_text(parameters()), test::kStartUpProject);
}

// Every key of the table but the run requests, with its default and in the default's kind,
// in ascending order of character codes; then the method.
TEST_F(FreshStore, ProjectTextOfAFreshStoreHoldsEveryDefault)
{
    const ProjectData data = parse_project_text(project_file_text(parameters()), "fresh.json");
    EXPECT_EQ(data.method, "Ideal Nozzle");
    std::vector<std::pair<std::string, Value>> expected;
    for (const ParameterRow& row : parameter_table())
        if (!project_leaves_out(row.key)) expected.emplace_back(row.key, row.value);
    std::sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    EXPECT_EQ(data.members, expected);
    for (const char* request : {"abort", "General_flow", "Get_Cf_TIC", "Get_Cf_TOP"})
        EXPECT_TRUE(project_leaves_out(request)) << request;
    EXPECT_EQ(data.members.size(), parameter_table().size() - 4);
}

TEST_F(FreshStore, ProjectTextKeepsKindsAndSortsKeysByCharacterCode)
{
    Parameters& store = parameters();
    write_start_up_values(store);
    store.set("rad_throat", 100.0);
    store.set("rad_arc", 150.0);
    store.set("CC_P", 5e6);
    store.set("Error_tolerance", 1e-06);
    store.set("plot_contour", false);
    store.set("_window_state", 3);  // underscore keys are never saved
    const std::string text = project_file_text(store);
    EXPECT_NE(text.find("{\n    \"Boundary_Layer_displacement\": 0,\n    \"CC_P\": 5000000.0,\n"
                        "    \"CC_T\": 3573.0,\n    \"ER\": 0,\n    \"Env_P\": 101325.0,\n"
                        "    \"Error_tolerance\": 1e-06,\n    \"Mach_IVL\": 1.1,\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("    \"optimize_TOP\": 0,\n    \"plot_contour\": false,\n    \"propellant\": \"\",\n"
                        "    \"propellant_OF\": 0.0,\n    \"propellant_exact\": false,\n"
                        "    \"propellant_gamma_model\": \"equilibrium\",\n    \"rad_arc\": 150.0,\n"
                        "    \"rad_throat\": 100.0,\n    \"res_parabola\": 50,\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("    \"truncation_distribution_to\": 100.0,\n    \"method\": \"Ideal Nozzle\"\n}"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("_window_state"), std::string::npos);
}

TEST_F(FreshStore, MethodIsTICThenTOPThenIdeal)
{
    const struct {
        Value tic, top;
        std::string method;
    } cases[] = {
        {0, 0, "Ideal Nozzle"},
        {1, 0, "TIC"},
        {0, 1, "TOP"},
        {1, 1, "TIC"},
        {true, 0, "TIC"},
        {1.0, 0, "TIC"},
        {false, true, "TOP"},
        {2, 1, "TOP"},
        {0.5, 0, "Ideal Nozzle"},
        {"1", 0, "Ideal Nozzle"},
        {Value(), 1, "TOP"},
    };
    for (const auto& c : cases) {
        Parameters store;
        store.set("TIC", c.tic);
        store.set("TOP", c.top);
        EXPECT_EQ(project_method(store), c.method);
        const std::string text = project_file_text(store);
        EXPECT_EQ(text.substr(text.rfind("\n    ")), "\n    \"method\": \"" + c.method + "\"\n}");
    }
}

// Save, load into a fresh store, and the set values come back exactly: same keys, same
// order, same kinds, same doubles to the last bit.
TEST_F(FreshStore, SaveLoadApplyReproducesTheSetValues)
{
    Parameters& store = parameters();
    write_start_up_values(store);
    store.set("TIC", 1);
    store.set("ideal", 0);
    store.set("Mach_IVL", 0.1);
    store.set("Error_tolerance", 1e-05);
    store.set("CC_P", 20600000.0);
    store.set("massflow", 1e16);
    store.set("mu_0", 1.12e-05);
    store.set("gamma", 0.30000000000000004);
    store.set("S", 5e-324);
    store.set("T_ref", 1.7976931348623157e308);
    store.set("theta_exit_deg", -0.0);
    store.set("n_lines", 9007199254740993);  // not representable as a double
    store.set("max_length", -12);
    store.set("plot_contour", false);
    store.set("include_summerfield_criterion", true);
    // A text under a key of the user's own (no default): the loading store knows it already.
    store.set("designer",
              "D\xc3\xbc"
              "se \xe2\x82\xac \xf0\x9f\x9a\x80 \"x\" \\ \t");

    ScratchFolder folder;
    const auto path = folder / "design.json";
    save_project_file(path, store);

    const std::string text = read_plain(path);
    EXPECT_EQ(text, project_file_text(store));
    for (char c : text) EXPECT_LT(static_cast<unsigned char>(c), 0x80u) << "non-ASCII in the file";
    EXPECT_NE(text.find(R"("designer": "D\u00fcse \u20ac \ud83d\ude80 \"x\" \\ \t",)"), std::string::npos) << text;

    const ProjectData data = load_project_file(path);
    EXPECT_EQ(data.method, "TIC");
    Parameters reloaded;
    reloaded.set("designer", "someone");
    apply_parameters(data, reloaded);
    EXPECT_EQ(reloaded.list_values(), store.list_values());
    EXPECT_TRUE(std::signbit(reloaded.get("theta_exit_deg").as_real()));
    EXPECT_EQ(project_file_text(reloaded), text);
}

// A value of the key's kind that differs from its default: the other flag, the other
// position of a switch, another whole number, a real whose last bits matter.
Value other_than_default(const ParameterRow& row)
{
    const Value& d = row.value;
    switch (d.kind()) {
    case ValueKind::Boolean: return Value(!d.as_bool());
    case ValueKind::Integer: return is_switch_key(row.key) ? Value(1 - d.as_integer()) : Value(d.as_integer() + 7);
    case ValueKind::Real: return Value(d.as_real() * 1.5 + 0.1);
    case ValueKind::Text: return Value(d.as_text() + "x");
    default: return Value();
    }
}

// Every key a calculation reads and every switch comes back from a file as it was set, over
// a store back at its defaults; the requests for one run stay out of the file.
TEST_F(FreshStore, EveryKeyComesBackFromItsFile)
{
    Parameters& store = parameters();
    for (const ParameterRow& row : parameter_table()) {
        const Value changed = other_than_default(row);
        ASSERT_FALSE(changed.is_null()) << row.key << ": no changed value for its kind";
        ASSERT_NE(changed, row.value) << row.key;
        store.set(row.key, changed);
    }
    ScratchFolder folder;
    const auto path = folder / "every_key.json";
    const std::string written = save_project_file(path, store);
    EXPECT_EQ(read_plain(path), written);

    store.reset_to_defaults();
    apply_parameters(load_project_file(path), store);
    for (const ParameterRow& row : parameter_table()) {
        const bool kept = !project_leaves_out(row.key);
        EXPECT_EQ(written.find("\n    \"" + std::string(row.key) + "\": ") != std::string::npos, kept) << row.key;
        EXPECT_EQ(store.get(row.key), kept ? other_than_default(row) : row.value) << row.key;
    }
    EXPECT_EQ(project_file_text(store), written);
}

TEST_F(FreshStore, LoadTakesValuesInFileOrderAndIgnoresUnknownKeysAndMethod)
{
    const std::string text = R"({
        "n_lines": 20,
        "unknown_key": 5,
        "CC_P": 5000000,
        "Mach_exit": 3.0,
        "theta_exit_deg": null,
        "plot_contour": true,
        "epsilon": 12.5,
        "method": "TOP",
        "_private": 1
    })";
    const ProjectData data = parse_project_text(text, "design.json");
    EXPECT_EQ(data.method, "TOP");
    // Members in file order, kinds as in the file, unknown keys among them (a newer version's
    // file loads; the store leaves them out).
    const std::vector<std::pair<std::string, Value>> expected_members = {
        {"n_lines", 20},        {"unknown_key", 5}, {"CC_P", 5000000}, {"Mach_exit", 3.0}, {"theta_exit_deg", Value()},
        {"plot_contour", true}, {"epsilon", 12.5},  {"_private", 1},
    };
    EXPECT_EQ(data.members, expected_members);

    Parameters& store = parameters();
    store.set("TIC", 1);  // a key the file does not mention stays as it was
    apply_parameters(data, store);
    const std::vector<std::pair<std::string, Value>> expected_store = {
        {"CC_P", 5000000}, {"Mach_exit", 3.0}, {"TIC", 1}, {"epsilon", 12.5}, {"n_lines", 20}, {"plot_contour", true},
    };
    EXPECT_EQ(store.list_set_values(), expected_store);
    EXPECT_TRUE(store.get("theta_exit_deg").is_null());  // set to "no value"
    EXPECT_FALSE(store.has("unknown_key"));
    EXPECT_FALSE(store.has("method"));
    EXPECT_FALSE(store.has("_private"));
}

TEST_F(FreshStore, MembersOfTheWrongKindRejectTheWholeFile)
{
    const struct {
        const char* member;
        const char* message;
    } rows[] = {
        {R"("n_lines": "forty")", R"(member "n_lines" must be a whole number)"},
        {R"("n_lines": 40.5)", R"(member "n_lines" must be a whole number)"},
        {R"("res_parabola": 50.5)", R"(member "res_parabola" must be a whole number)"},
        {R"("ER": "8")", R"(member "ER" must be a number)"},
        {R"("TIC": 2)", R"(member "TIC" must be 0 or 1)"},  // a switch is off or on
        {R"("CC_P": true)", R"(member "CC_P" must be a number)"},
        {R"("CC_P": null)", R"(member "CC_P" has no value, but needs a number)"},
        {R"("show_points": 1)", R"(member "show_points" must be true or false)"},
        {R"("epsilon": "big")", R"(member "epsilon" must be false or an expansion ratio)"},
        {R"("gamma": [1.2])", R"("gamma")"},
    };
    for (const auto& r : rows) {
        const std::string text = std::string("{\"Mach_exit\": 3.0, ") + r.member + "}";
        EXPECT_TRUE(test::throws_with<ProjectFileError>([&] { parse_project_text(text, "bad.json"); }, r.message))
            << r.member;
    }
    // Accepted: an integer for a real, a whole real for a count, any number for a measure whose
    // default is whole (the TIC page writes its criteria as reals), no value for a wall angle.
    const ProjectData ok = parse_project_text(R"({"CC_P": 5000000, "n_lines": 30.0, "theta_max_deg": null,
                                                  "ER": 8.5, "max_length_percent": 45.5, "exit_angle": 7.25,
                                                  "opt_geometric_envelope_max_length": 1200.5})",
                                              "ok.json");
    EXPECT_EQ(ok.members.size(), 7u);

    // Deep nesting and oversized text are refused without harm: no document is built, so a
    // deep value cannot exhaust the stack when it is taken apart again.
    const std::string deep = "{\"x\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
    EXPECT_TRUE(test::throws_with<ProjectFileError>([&] { parse_project_text(deep, "deep.json"); },
                                                    "the value of \"x\" is an array"));
    const std::string deep_top = std::string(1000000, '[') + std::string(1000000, ']');
    EXPECT_TRUE(test::throws_with<ProjectFileError>([&] { parse_project_text(deep_top, "deep.json"); },
                                                    "the top level must be a JSON object, found an array"));
    EXPECT_TRUE(test::throws_with<ProjectFileError>(
        [&] { parse_project_text(std::string(5 * 1024 * 1024, ' '), "big.json"); }, "larger than"));
}

TEST(ProjectFile, FileWithoutMethodIsIdealNozzle)
{
    EXPECT_EQ(parse_project_text("{}", "a.json").method, "Ideal Nozzle");
    EXPECT_EQ(parse_project_text("\xef\xbb\xbf{\"TIC\": 1}", "a.json").method, "Ideal Nozzle");  // with a BOM
    EXPECT_EQ(parse_project_text("{\"method\": \"TIC\"}", "a.json").method, "TIC");
}

TEST(ProjectFile, UnusableTextIsRejectedNamingTheSourceAndTheProblem)
{
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"", "\"p.json\" is not valid JSON: parse error at line 1, column 1"},
        {"{\n    \"CC_P\": 1,\n}", "\"p.json\" is not valid JSON: parse error at line 3, column 1"},
        {"{\"CC_P\": 1} x", "\"p.json\" is not valid JSON: parse error at line 1, column 13"},
        {"{\"a\": \"\xff\"}", "\"p.json\" is not valid JSON: parse error"},
        {"{\"CC_P\": 1e400}", "\"p.json\" is not valid JSON: number overflow parsing '1e400'"},
        {"[1, 2]", "\"p.json\": the top level must be a JSON object, found an array"},
        {"42", "\"p.json\": the top level must be a JSON object, found a number"},
        {"{\"CC_P\": [1, 2]}", "\"p.json\": the value of \"CC_P\" is an array"},
        {"{\"gas\": {\"gamma\": 1.2}}", "\"p.json\": the value of \"gas\" is an object"},
        {"{\"n\": 9223372036854775808}", "\"p.json\": the value of \"n\" is an integer beyond the 64-bit range"},
        {"{\"method\": \"ideal nozzle\"}", "\"p.json\": unknown method \"ideal nozzle\""},
        {"{\"method\": 1}", "\"p.json\": \"method\" is a number (expected \"Ideal Nozzle\", \"TIC\" or \"TOP\")"},
        {"{\"method\": null}", "\"p.json\": \"method\" is null"},
        {"{\"method\": [\"TIC\"]}", "\"p.json\": \"method\" is an array"},
        // Each key once: a second value would silently replace the first.
        {"{\"CC_P\": 1, \"n_lines\": 20, \"CC_P\": 2}",
         "\"p.json\": the key \"CC_P\" appears more than once; a project file gives each key one value"},
        {"{\"future_key\": 1, \"future_key\": 1}", "the key \"future_key\" appears more than once"},
        {"{\"method\": \"TIC\", \"method\": \"TOP\"}", "the key \"method\" appears more than once"},
        {"{\"a\": {\"b\": 1, \"b\": 2}}", "the value of \"a\" is an object"},  // nested keys are not members
        // A text that is not JSON is reported as such, even after another problem.
        {"{\"CC_P\": 1, \"CC_P\": 2", "\"p.json\" is not valid JSON: parse error at line 1"},
        {"[1, 2", "\"p.json\" is not valid JSON"},
        // Text from the file is shown with its control characters escaped.
        {"{\"\\u001b[2J\": [1]}", "the value of \"\\x1b[2J\" is an array"},
        {"{\"method\": \"TIC\\u001b]0;x\\u0007\"}", "unknown method \"TIC\\x1b]0;x\\x07\""},
        {"{\"CC_P\": tru\x1b}", "\"p.json\" is not valid JSON"},
        {"{\"a\u202eb\": {}}", "the value of \"a\\u202eb\" is an object"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(throws_with<ProjectFileError>([&] { parse_project_text(c.text, "p.json"); }, c.message)) << c.text;
        try {
            parse_project_text(c.text, "p.json");
        } catch (const ProjectFileError& e) {
            for (char ch : std::string(e.what()))
                EXPECT_FALSE(static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) << e.what();
        }
    }
}

// The members of the top-level object are bounded: a file of 330000 keys made the old loader
// take minutes. The bound counts every member, "method" and unknown keys included.
TEST(ProjectFile, MembersBeyondTheBoundRefuseTheFile)
{
    const auto object_of = [](std::size_t members) {
        std::string text = "{\"method\": \"TOP\"";
        for (std::size_t i = 1; i < members; ++i) text += ",\"k" + std::to_string(i) + "\":" + std::to_string(i);
        return text + "}";
    };
    const ProjectData full = parse_project_text(object_of(max_project_members), "full.json");
    EXPECT_EQ(full.members.size(), max_project_members - 1);
    EXPECT_EQ(full.method, "TOP");
    EXPECT_EQ(full.members.back(), (std::pair<std::string, Value>{"k9999", 9999}));
    EXPECT_TRUE(
        throws_with<ProjectFileError>([&] { parse_project_text(object_of(max_project_members + 1), "over.json"); },
                                      "\"over.json\" has more than 10000 members: a project file holds at most 10000"));

    // Far beyond, within the size limit: refused by the same rule, not by running out of time.
    std::string many = "{";
    for (int i = 0; many.size() < max_project_file_bytes - 32; ++i) many += "\"u" + std::to_string(i) + "\":0,";
    many += "\"end\":0}";
    EXPECT_TRUE(
        throws_with<ProjectFileError>([&] { parse_project_text(many, "many.json"); }, "has more than 10000 members"));
}

TEST(ProjectFile, LoadErrorsNameTheFile)
{
    ScratchFolder folder;
    const auto broken = folder / "broken.json";
    write_plain(broken, "{\"CC_P\": ");
    EXPECT_TRUE(throws_with<ProjectFileError>([&] { load_project_file(broken); },
                                              "\"" + broken.string() + "\" is not valid JSON"));

    const auto missing = folder / "missing.json";
    EXPECT_TRUE(throws_with<FileError>([&] { load_project_file(missing); },
                                       "\"" + missing.string() + "\": No such file or directory"));

    // A path is shown with its control characters escaped.
    const auto odd = folder / "odd\x1b[31m\nname.json";
    EXPECT_TRUE(throws_with<FileError>([&] { load_project_file(odd); },
                                       "odd\\x1b[31m\\nname.json\": No such file or directory"));

    // Over the size limit: refused unread, even though the text is a valid project.
    const auto huge = folder / "huge.json";
    write_plain(huge, "{\"CC_P\": 1" + std::string(max_project_file_bytes, ' ') + "}");
    EXPECT_TRUE(throws_with<FileError>([&] { load_project_file(huge); },
                                       "\"" + huge.string() + "\": the file is larger than the limit"));
}

// A socket file at `path`, made by binding a Unix-domain socket there.
void make_socket_file(const std::filesystem::path& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.string().size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, path.c_str());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);  // the file stays
}

// Opening a FIFO for reading waits until a writer comes, which may be never: the window's
// Load and the entries' --project froze on one. Only regular files (also through a link) are
// opened; everything else is refused at once, naming the path and what it is.
TEST(ProjectFile, OnlyRegularFilesAreRead)
{
    ScratchFolder folder;
    write_plain(folder / "design.json", "{\"n_lines\": 20}");
    std::filesystem::create_symlink(folder / "design.json", folder / "link.json");
    ASSERT_EQ(::mkfifo((folder / "pipe.json").c_str(), 0600), 0);
    std::filesystem::create_symlink(folder / "pipe.json", folder / "pipe_link.json");
    make_socket_file(folder / "socket.json");
    std::filesystem::create_directory(folder / "folder.json");
    std::filesystem::create_symlink(folder / "gone.json", folder / "dangling.json");

    const struct {
        const char* name;
        std::string reason;  // empty: the file loads
    } rows[] = {
        {"design.json", ""},
        {"link.json", ""},
        {"pipe.json", "not a regular file but a named pipe (FIFO)"},
        {"pipe_link.json", "not a regular file but a named pipe (FIFO)"},
        {"socket.json", "not a regular file but a socket"},
        {"folder.json", "Is a directory"},
        {"dangling.json", "No such file or directory"},
    };
    for (const auto& r : rows) {
        const auto path = folder / r.name;
        const std::string message = test::error_without_waiting(path, [&] { load_project_file(path); });
        if (r.reason.empty())
            EXPECT_EQ(message, "") << r.name;
        else
            EXPECT_EQ(message, "cannot read \"" + path.string() + "\": " + r.reason) << r.name;
    }
}

TEST_F(FreshStore, FailedSaveKeepsThePreviousProject)
{
    ScratchFolder folder;
    const auto path = folder / "design.json";
    Parameters& store = parameters();
    write_start_up_values(store);
    save_project_file(path, store);
    const std::string saved = read_plain(path);

    for (int i = 0; i < 200; ++i) store.set("key_" + std::to_string(i), 1.0 / (i + 3));
    {
        test::FileSizeLimit limit(static_cast<rlim_t>(saved.size()));  // the larger text no longer fits
        EXPECT_TRUE(throws_with<FileError>([&] { save_project_file(path, store); }, path.string()));
    }
    EXPECT_EQ(read_plain(path), saved);
    EXPECT_EQ(folder.listing(), std::vector<std::string>{"design.json"});
    EXPECT_EQ(load_project_file(path).members.size(), parameter_table().size() - 4);

    const auto elsewhere = folder / "no_such_folder" / "design.json";
    EXPECT_TRUE(throws_with<FileError>([&] { save_project_file(elsewhere, store); },
                                       "cannot write \"" + elsewhere.string() + "\": No such file or directory"));
}

}  // namespace
}  // namespace vantorel
