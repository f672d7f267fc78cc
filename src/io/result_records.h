#pragma once
// The records of the calculations' results: the keyed form the headless entry writes as JSON,
// the window keeps and the efficiency report reads. Entry names and order are a file format.

#include "boundary_layer/boundary_layer.h"
#include "contours/tic.h"
#include "contours/top.h"
#include "contours/top_flow.h"
#include "core/record.h"
#include "moc/ideal_contour.h"
#include "optimization/optimization.h"
#include "performance/cf_main.h"

namespace vantorel {

Record record_of(IdealContour&& c);
Record record_of(TicContour&& c);
Record record_of(TopContour&& c);
// The TOP flow record, or its failure form (three flags, all true, and `failure_reason`).
Record record_of(TopFlow&& f);
// The performance record, or the TOP failure form (two flags and `failure_reason`). After the
// method's own entries: the 1-D ideal reference (Thrust_1D, Cf_1D, Isp_1D, Cf_1D_vac,
// Isp_1D_vac, massflow_1D, F_massflow), the vacuum values (Thrust_vac, Cf_vac, Isp_vac,
// net_Cf_vac, net_Isp_vac), c_star (m/s) and exit_area_m2.
Record record_of(PerformanceEvaluation&& ev);

// The search record: the optimum, or its entries without values when nothing was found; a
// cancelled search adds "cancelled" (true), "designs_taken" and "designs_planned".
Record record_of(const SearchResult& s);

// The displaced TIC wall: contour_x, contour_y.
Record displaced_tic_record(DisplacedWall&& w);
// The displaced TOP wall with the wall values it was displaced by and the flow's flags, or the
// failure form of the flow field it corrects.
Record displaced_top_record(DisplacedWall&& w, TopFlow&& flow);

}  // namespace vantorel
