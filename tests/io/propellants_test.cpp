#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/errors.h"
#include "io/parameters.h"
#include "io/propellants.h"
#include "test_support.h"

namespace vantorel {
namespace {

using test::close;
using test::FreshStore;
using test::throws_with;

// The held-out states: CEA at the midpoints of every cell of the table (the points farthest
// from its grid), made by the same generator run as the table.
struct MidpointRow {
    std::string pair;
    double pressure, of;
    ChamberState cea;
};

std::vector<MidpointRow> midpoint_rows()
{
    std::ifstream in(std::string(VANTOREL_TEST_DATA) + "/propellant_midpoints.csv");
    std::vector<MidpointRow> rows;
    std::string line;
    bool header = true;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (header) {
            header = false;
            EXPECT_EQ(line,
                      "pair,chamber_pressure_Pa,OF,T0_K,molecular_weight,gamma_chamber,gamma_throat,gamma_frozen,"
                      "viscosity_Pa_s,cstar_m_s,Isp_vac_sea_level_nozzle_s");
            continue;
        }
        std::stringstream fields(line);
        std::string f;
        std::vector<std::string> v;
        while (std::getline(fields, f, ',')) v.push_back(f);
        EXPECT_EQ(v.size(), 11u) << line;
        if (v.size() != 11u) continue;
        MidpointRow r{v[0], std::stod(v[1]), std::stod(v[2]), {}};
        r.cea = {std::stod(v[3]), std::stod(v[4]), std::stod(v[5]), std::stod(v[6]),
                 std::stod(v[7]), std::stod(v[8]), std::stod(v[9]), std::stod(v[10])};
        rows.push_back(r);
    }
    return rows;
}

// The interpolated table against CEA at every cell midpoint of every pair. Required: 0.2 % in
// T0, 0.05 % in gamma and molecular weight. The cubic interpolation is measured within
// 0.0014 % of CEA everywhere (bilinear: 0.09 % in T0, 0.028 % in gamma), so each quantity
// is held to 0.01 %, which a fall back to a lower-order scheme or a wrong axis (linear in p)
// would break, with room for the table's 7 printed digits.
TEST(PropellantTable, MatchesCeaAtEveryCellMidpoint)
{
    const std::vector<MidpointRow> rows = midpoint_rows();
    ASSERT_EQ(rows.size(), 9u * 15u * 20u);  // every cell of the 9 pairs' 16 x 21 grids
    struct Quantity {
        const char* name;
        double ChamberState::*member;
        double rtol;
    };
    const Quantity quantities[] = {
        {"T0", &ChamberState::T0, 1e-4},
        {"molecular weight", &ChamberState::molecular_weight, 1e-4},
        {"gamma chamber", &ChamberState::gamma_chamber, 1e-4},
        {"gamma throat", &ChamberState::gamma_throat, 1e-4},
        {"gamma frozen", &ChamberState::gamma_frozen, 1e-4},
        {"viscosity", &ChamberState::viscosity, 1e-4},
        {"c*", &ChamberState::cstar, 1e-4},
    };
    const PropellantTable& table = propellant_table();
    for (const MidpointRow& r : rows) {
        const ChamberState s = table.state(r.pair, r.pressure, r.of);
        for (const Quantity& q : quantities)
            EXPECT_TRUE(close(s.*q.member, r.cea.*q.member, q.rtol))
                << q.name << " of " << r.pair << " at " << r.pressure << " Pa, O/F " << r.of;
    }
}

// CEA's states as rocketcea 1.1.18 prints them (equilibrium, infinite-area chamber, 20.6 MPa),
// independent of the table's grid: 20.6 MPa lies between grid pressures. They check the units
// of the generator (psia, Rankine, ft/s, millipoise) as much as the interpolation.
TEST(PropellantTable, ReproducesCeaReferenceStates)
{
    struct Case {
        const char* pair;
        double of, T0, molecular_weight, gamma_chamber, gamma_throat, gamma_frozen, viscosity, cstar;
    };
    const Case cases[] = {
        {"LOX/LH2", 6.0, 3598.35, 13.6139, 1.14746, 1.14871, 1.19175, 1.28868e-4, 2322.74},
        {"LOX/RP-1", 2.6, 3834.97, 23.8326, 1.14328, 1.14020, 1.20607, 1.21385e-4, 1816.07},
    };
    for (const Case& c : cases) {
        const ChamberState s = propellant_table().state(c.pair, 20.6e6, c.of);
        SCOPED_TRACE(c.pair);
        EXPECT_TRUE(close(s.T0, c.T0, 1e-4));
        EXPECT_TRUE(close(s.molecular_weight, c.molecular_weight, 1e-4));
        EXPECT_TRUE(close(s.gamma_chamber, c.gamma_chamber, 1e-4));
        EXPECT_TRUE(close(s.gamma_throat, c.gamma_throat, 1e-4));
        EXPECT_TRUE(close(s.gamma_frozen, c.gamma_frozen, 1e-4));
        EXPECT_TRUE(close(s.viscosity, c.viscosity, 1e-4));
        EXPECT_TRUE(close(s.cstar, c.cstar, 1e-4));
    }
}

TEST(PropellantTable, HasTheCommonPairsOverTheirRanges)
{
    const PropellantTable& t = propellant_table();
    for (const char* name : {"LOX/LH2", "LOX/RP-1", "LOX/CH4", "LOX/ethanol", "N2O4/MMH", "N2O4/UDMH",
                             "N2O4/Aerozine-50", "N2O/ethanol", "H2O2(98%)/RP-1"}) {
        const PropellantPair* p = t.find(name);
        ASSERT_NE(p, nullptr) << name;
        EXPECT_DOUBLE_EQ(p->pressure_min, 1e6) << name;
        EXPECT_DOUBLE_EQ(p->pressure_max, 30e6) << name;
        EXPECT_LT(p->of_min, p->of_max) << name;
        // The ends are inside.
        EXPECT_NO_THROW(t.state(name, p->pressure_min, p->of_min)) << name;
        EXPECT_NO_THROW(t.state(name, p->pressure_max, p->of_max)) << name;
    }
}

TEST(PropellantTable, RefusesStatesOutsideItsRangeNamingTheRange)
{
    const PropellantTable& t = propellant_table();
    EXPECT_TRUE(throws_with<CalculationError>(
        [&] { t.state("LOX/RP-1", 20.6e6, 3.5); },
        "the table of LOX/RP-1 covers O/F 1.8 to 3.4 and chamber pressures 1e+06 to 3e+07 Pa; O/F 3.5 at "
        "2.06e+07 Pa is outside"));
    EXPECT_TRUE(throws_with<CalculationError>([&] { t.state("LOX/RP-1", 0.9e6, 2.6); }, "is outside"));
    EXPECT_TRUE(throws_with<CalculationError>([&] { t.state("LOX/RP-1", 31e6, 2.6); }, "is outside"));
    EXPECT_TRUE(throws_with<CalculationError>([&] { t.state("LOX/RP-1", 20e6, std::nan("")); }, "is outside"));
    EXPECT_TRUE(throws_with<CalculationError>([&] { t.state("LOX/kerosene", 20e6, 2.6); },
                                              "unknown propellant pair \"LOX/kerosene\"; the table has LOX/LH2, "
                                              "LOX/RP-1"));
}

// The reader takes its columns by name and refuses what is not a full grid.
TEST(PropellantTable, ReaderRefusesBrokenTables)
{
    const std::string pair = "# pair A/B: oxidiser A, fuel B, O/F 1 to 2\n";
    const std::string header =
        "pair,OF,chamber_pressure_Pa,T0_K,molecular_weight,gamma_chamber,gamma_throat,"
        "gamma_frozen,viscosity_Pa_s,cstar_m_s,Isp_vac_sea_level_nozzle_s\n";
    auto row = [](double of, double p, double t0) {
        return "A/B," + std::to_string(of) + "," + std::to_string(p) + "," + std::to_string(t0) +
               ",20,1.2,1.2,1.25,1e-4,1800,300\n";
    };
    const std::string grid = row(1, 1e6, 3000) + row(2, 1e6, 3200) + row(1, 2e6, 3100) + row(2, 2e6, 3300);
    // Columns in another order than the generator's: read by name, bilinear on a 2 x 2 grid.
    const PropellantTable t = PropellantTable::parse(pair + header + grid);
    EXPECT_NEAR(t.state("A/B", std::sqrt(2.0) * 1e6, 1.5).T0, 3150.0, 1e-9);
    EXPECT_TRUE(throws_with<CalculationError>([&] { PropellantTable::parse(pair + header + row(1, 1e6, 3000)); },
                                              "the states of A/B do not fill a grid"));
    EXPECT_TRUE(throws_with<CalculationError>(
        [&] { PropellantTable::parse(pair + header + row(1, 1e6, 3000) + row(2, 1e6, 3200) + row(1, 2e6, 3100)); },
        "do not fill a grid"));
    EXPECT_TRUE(throws_with<CalculationError>([&] { PropellantTable::parse(pair + header + row(1, 1e6, -3)); },
                                              "line 3: T0_K is not positive"));
    EXPECT_TRUE(throws_with<CalculationError>([&] { PropellantTable::parse(pair + "pair,OF,T0_K\n"); },
                                              "line 2: the header has no column chamber_pressure_Pa"));
    EXPECT_TRUE(
        throws_with<CalculationError>([&] { PropellantTable::parse(header + grid); }, "pair A/B has no pair line"));
}

// The fill writes the gas keys the calculations read, from the state, and marks the store.
TEST_F(FreshStore, ApplyFillsTheGasKeysAndTheMark)
{
    const ChamberState s = propellant_table().state("LOX/RP-1", 20.6e6, 2.6);
    for (GammaModel model : {GammaModel::EquilibriumThroat, GammaModel::Frozen}) {
        Parameters& store = parameters();
        apply_propellant(store, {"LOX/RP-1", 2.6, 20.6e6, model, false}, s);
        EXPECT_EQ(store.get_real("CC_P"), 20.6e6);
        EXPECT_EQ(store.get_real("CC_T"), s.T0);
        EXPECT_EQ(store.get_real("T_ref"), s.T0);
        EXPECT_EQ(store.get_real("mu_0"), s.viscosity);
        // R = R_univ / M: 8314.46 / 23.83 J/(kg K).
        EXPECT_TRUE(close(store.get_real("R_spec"), 8314.462618 / 23.8326, 1e-4));
        EXPECT_EQ(store.get_real("gamma"), model == GammaModel::Frozen ? s.gamma_frozen : s.gamma_throat);
        const auto choice = propellant_of_store(store);
        ASSERT_TRUE(choice);
        EXPECT_EQ(choice->pair, "LOX/RP-1");
        EXPECT_EQ(choice->of, 2.6);
        EXPECT_EQ(choice->model, model);
        EXPECT_EQ(propellant_description(*choice), model == GammaModel::Frozen
                                                       ? "LOX/RP-1, O/F 2.6, γ frozen (table)"
                                                       : "LOX/RP-1, O/F 2.6, γ equilibrium at the throat (table)");
    }
    clear_propellant_mark(parameters());
    EXPECT_FALSE(propellant_of_store(parameters()));
}

// The answers of the CEA script the window runs: a state, or a clear error for whatever else.
TEST(CeaAnswer, ReadsAStateAndRefusesAnythingElse)
{
    const std::string good = R"({"T0_K": 3598.35, "molecular_weight": 13.6139, "gamma_chamber": 1.14746,
        "gamma_throat": 1.14871, "gamma_frozen": 1.19175, "viscosity_Pa_s": 0.000128868, "cstar_m_s": 2322.74,
        "Isp_vac_sea_level_nozzle_s": 438.57})";
    const ChamberState s = cea_answer_state(good);
    EXPECT_EQ(s.T0, 3598.35);
    EXPECT_EQ(s.gamma_frozen, 1.19175);
    EXPECT_EQ(s.viscosity, 0.000128868);
    auto with = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    const struct {
        std::string answer, message;
    } cases[] = {
        {R"({"error": "the Python package rocketcea is not installed"})",
         "CEA: the Python package rocketcea is not installed"},
        {"", "CEA gave no answer the program can read"},
        {"[1, 2]", "CEA gave no answer the program can read"},
        {with("3598.35", "0.0"), "CEA gave no valid T0_K for these inputs"},  // an impossible mixture
        {with("1.19175", "\"1.2\""), "no valid gamma_frozen"},
        {with("\"cstar_m_s\"", "\"c_star\""), "no valid cstar_m_s"},
        {with("0.000128868", "1e999"), "CEA gave no answer"},  // not JSON: an infinity
    };
    for (const auto& c : cases)
        EXPECT_TRUE(throws_with<CalculationError>([&] { cea_answer_state(c.answer); }, c.message)) << c.answer;
    EXPECT_EQ(cea_request_json(*propellant_table().find("LOX/RP-1"), 20.6e6, 2.6),
              R"({"oxidiser":"LOX","fuel":"RP1","chamber_pressure_Pa":20600000.0,"OF":2.6})");
}

TEST_F(FreshStore, DefaultStoreNamesNoPropellant) { EXPECT_FALSE(propellant_of_store(parameters())); }

}  // namespace
}  // namespace vantorel
