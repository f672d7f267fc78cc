/*
 * Turns the typed results of the calculations into records whose entries are found by name. Most
 * functions take their result as an rvalue and move its arrays into the record, so the source is
 * spent afterwards; the search result is only read and its values copied. Where a calculation can
 * fail, failure is tested before anything is moved, and the record then holds error flags and a
 * reason in place of the data. The entry names and their order carry over into the saved JSON, so
 * renaming or reordering them changes what readers of those files find.
 */
#include "io/result_records.h"

#include <utility>

namespace vantorel {

namespace {

void set_wall(Record& r, WallPoints&& w)
{
    r.set("contour_x", std::move(w.x));
    r.set("contour_y", std::move(w.y));
    r.set("theta_contour", std::move(w.theta));
    r.set("Ma_contour", std::move(w.Ma));
}

// Takes the net by reference and leaves its V untouched, because the callers store the speeds
// under different names: V_sum for the ideal contour and the TIC, V for the TOP flow. They move V
// out themselves after this call.
void set_net(Record& r, NetPoints& net)
{
    r.set("x", std::move(net.x));
    r.set("y", std::move(net.y));
    r.set("theta", std::move(net.theta));
    r.set("Ma", std::move(net.Ma));
}

void set_ivl(Record& r, InitialValueLine&& ivl)
{
    r.set("x_IVL", std::move(ivl.x));
    r.set("y_IVL", std::move(ivl.y));
    r.set("theta_IVL", std::move(ivl.theta));
    r.set("Mach_IVL", std::move(ivl.Ma));
}

// The entries that follow the wall in the ideal contour's and the TIC's record: the whole net,
// the initial value line, the arc-end angle and the kernel's end, and the speeds.
template <typename Contour>
void set_ideal_net(Record& r, Contour& c)
{
    // Moves four arrays out of c.net but not V, which is still intact for the last entry below.
    set_net(r, c.net);
    set_ivl(r, std::move(c.ivl));
    r.set("theta_max", c.theta_max);
    r.set("last_kernel_x", c.last_kernel_x);
    r.set("V_sum", std::move(c.net.V));
}

// A failed flow sets all three flags, whatever the cause; only failure_reason tells one failure
// from another. No contour or net entries exist in this record, so a reader has to look at the
// flags first.
Record top_flow_failure(std::string reason)
{
    return Record{{"Error_no_exit_point", true},
                  {"Error_too_high_mach", true},
                  {"Error_TOP_main", true},
                  {"failure_reason", std::move(reason)}};
}

}  // namespace

Record record_of(IdealContour&& c)
{
    Record r;
    set_wall(r, std::move(c.wall));
    set_ideal_net(r, c);
    return r;
}

Record record_of(TicContour&& c)
{
    Record r;
    set_wall(r, std::move(c.wall));
    // The four v_ entries are present either way: with the cut-off part's arrays when there is
    // one, otherwise as entries without a value, which JSON shows as null. Readers can therefore
    // rely on the names and test the value.
    if (c.cut_off) {
        r.set("v_x_wall", std::move(c.cut_off->x));
        r.set("v_y_wall", std::move(c.cut_off->y));
        r.set("v_theta_wall", std::move(c.cut_off->theta));
        r.set("v_Mach_wall", std::move(c.cut_off->Ma));
    } else {
        for (const char* name : {"v_x_wall", "v_y_wall", "v_theta_wall", "v_Mach_wall"}) r.set(name, nullptr);
    }
    set_ideal_net(r, c);
    return r;
}

// Only Error depends on the result here. The other two flags are constant false, so that a reader
// can test the same names as in a flow's record.
Record record_of(TopContour&& c)
{
    return Record{{"contour_x", std::move(c.x)},
                  {"contour_y", std::move(c.y)},
                  {"Error", c.error},
                  {"Error_no_exit_point", false},
                  {"Error_too_high_mach", false}};
}

Record record_of(TopFlow&& f)
{
    // Has to come before the moves below: a failed flow gives only the flags and its reason, never
    // a partly filled contour.
    if (f.failed()) return top_flow_failure(std::move(f.failure));
    Record r;
    r.set("contour_x", std::move(f.wall_x));
    r.set("contour_y", std::move(f.wall_y));
    r.set("Mach_wall", std::move(f.wall_Mach));
    r.set("theta_wall", std::move(f.wall_theta));
    set_net(r, f.net);
    r.set("V", std::move(f.net.V));
    r.set("theta_max_deg", f.theta_max_deg);
    r.set("theta_exit_deg", f.theta_exit_deg);
    r.set("exit_y", std::move(f.exit_y));
    r.set("exit_Ma", std::move(f.exit_Ma));
    r.set("exit_theta", std::move(f.exit_theta));
    // Taken from the flow, not fixed to false like the two flags after it: a flow that did not
    // fail can still report this error along with its full data.
    r.set("Error_TOP_main", f.error_top_main);
    r.set("Error_no_exit_point", false);
    r.set("Error_too_high_mach", false);
    return r;
}

Record record_of(PerformanceEvaluation&& ev)
{
    if (ev.failed())
        return Record{{"Error_no_exit_point", true}, {"Error_too_high_mach", true}, {"failure_reason", ev.failure}};
    // A reference, not a copy: the moves below empty the wall arrays inside ev itself.
    Performance& p = ev.result;
    Record r;
    r.set("x_wall", std::move(p.x_wall));
    r.set("y_wall", std::move(p.y_wall));
    r.set("Cf", p.Cf);
    r.set("Isp", p.Isp);
    r.set("Thrust", p.Thrust);
    r.set("ExpansionRatio", p.ExpansionRatio);
    r.set("net_ER", p.net_ER);
    r.set("net_Thrust", p.net_Thrust);
    r.set("net_Cf", p.net_Cf);
    r.set("net_Isp", p.net_Isp);
    r.set("F_div", p.F_div);
    r.set("F_b", p.F_b);
    r.set("F_pressure", p.F_pressure);
    r.set("F_pressure_percent", p.F_pressure_percent);
    r.set("nozzle_length", p.nozzle_length);
    r.set("massflow", p.massflow);
    r.set("method", p.method);
    r.set("Mach_exit", p.Mach_exit);
    r.set("P_Env", p.P_Env);
    r.set("Exit_P_Summerfield", p.Exit_P_Summerfield);
    // The method decides which entries follow. A TOP nozzle is described by its two wall angles
    // and carries the error flags; any other has its truncation instead. A reader must not expect
    // truncation in a TOP record, nor the flags in a successful record of another method.
    if (ev.top) {
        r.set("Max Angle", p.theta_max_deg);
        r.set("Exit Angle", p.theta_exit_deg);
        r.set("Error_TOP_main", p.error_top_main);
        r.set("Error_no_exit_point", false);
        r.set("Error_too_high_mach", false);
    } else {
        r.set("truncation", p.truncation);
    }
    r.set("divergence_loss_percent", p.divergence_loss_percent);
    r.set("massflow_mismatch_percent", p.massflow_mismatch_percent);
    // The 1-D ideal reference, the vacuum values and c*, after the entries older files have.
    r.set("Thrust_1D", p.one_d.thrust);
    r.set("Cf_1D", p.one_d.Cf);
    r.set("Isp_1D", p.one_d.Isp);
    r.set("Cf_1D_vac", p.one_d.Cf_vac);
    r.set("Isp_1D_vac", p.one_d.Isp_vac);
    r.set("massflow_1D", p.one_d.massflow);
    r.set("F_massflow", p.F_massflow);
    r.set("Thrust_vac", p.Thrust_vac);
    r.set("Cf_vac", p.Cf_vac);
    r.set("Isp_vac", p.Isp_vac);
    r.set("net_Cf_vac", p.net_Cf_vac);
    r.set("net_Isp_vac", p.net_Isp_vac);
    r.set("c_star", p.c_star);
    r.set("exit_area_m2", p.exit_area);
    return r;
}

Record displaced_tic_record(DisplacedWall&& w)
{
    Record r;
    r.set("contour_x", std::move(w.x));
    r.set("contour_y", std::move(w.y));
    return r;
}

// Combines two walls. contour_x and contour_y come from the displaced wall, while the flow's own
// wall is kept as x_wall_ideal and y_wall_ideal. The angles and Mach numbers under theta_contour
// and Ma_contour are those of the flow's wall, not recomputed for the displaced one. If the flow
// failed, the displaced wall is dropped as well.
Record displaced_top_record(DisplacedWall&& w, TopFlow&& flow)
{
    if (flow.failed())
        return Record{{"Error_TOP_main", true},
                      {"Error_no_exit_point", true},
                      {"Error_too_high_mach", true},
                      {"failure_reason", std::move(flow.failure)}};
    Record r;
    r.set("contour_x", std::move(w.x));
    r.set("contour_y", std::move(w.y));
    r.set("theta_contour", std::move(flow.wall_theta));
    r.set("Ma_contour", std::move(flow.wall_Mach));
    r.set("x_wall_ideal", std::move(flow.wall_x));
    r.set("y_wall_ideal", std::move(flow.wall_y));
    r.set("Error_TOP_main", flow.error_top_main);
    r.set("Error_no_exit_point", false);
    r.set("Error_too_high_mach", false);
    return r;
}

namespace {

// The search's own entries, then, for a cancelled search, how far it came.
Record with_cancellation(Record r, const SearchResult& s)
{
    // A search that ran to its end gets no cancelled entry at all, so readers must test for the
    // entry's presence, not for false.
    if (!s.cancelled) return r;
    r.set("cancelled", true);
    r.set("designs_taken", s.cancelled->designs_taken);
    r.set("designs_planned", s.cancelled->designs_planned);
    return r;
}

Record search_record(const SearchResult& s)
{
    const bool top = s.method == SearchResult::Method::TOP;
    // Without an optimum the result names are still written, each without a value, so that a
    // missing optimum cannot be mistaken for a coefficient of zero. search_notes is left out in
    // this case.
    if (!s.optimum) {
        if (top)
            return Record{
                {"Cf_max", nullptr}, {"Ma_max", nullptr}, {"theta_initial_max", nullptr}, {"theta_exit_max", nullptr}};
        return Record{{"Cf_max", nullptr}, {"truncation_max", nullptr}, {"Ma_max", nullptr}};
    }
    const SearchResult::Optimum& o = *s.optimum;
    if (!top)
        return Record{{"Cf_max", o.Cf_max},
                      {"truncation_max", o.truncation_max},
                      {"Ma_max", o.Ma_max},
                      {"search_notes", s.notes}};
    Record r{{"Cf_max", o.Cf_max},
             {"Ma_max", o.Ma_max},
             {"theta_initial_max", o.theta_initial_max},
             {"theta_exit_max", o.theta_exit_max}};
    r.set("Error_TOP_main", Sequence(s.error_top));
    r.set("search_notes", s.notes);
    return r;
}

}  // namespace

// Cancellation is added independently of the optimum, so a cancelled search still reports the best
// design it holds. A cancelled TOP search with no optimum gives four entries without a value,
// followed by cancelled, designs_taken and designs_planned.
Record record_of(const SearchResult& s) { return with_cancellation(search_record(s), s); }

}  // namespace vantorel
