#include "statics/static_files.h"

#include "textio/csv.h"

namespace kormal::statics {

using kormal::concat;
using kormal::csv_line;
using kormal::integer;
using kormal::number_fixed;
using kormal::number_scientific;
using kormal::number_shortest;

std::string static_table(const StaticResult& result) {
  std::string out = "node,axial_position_m,deflection_m,slope_rad,shear_n,moment_n_m\n";
  for (const StaticStation& s : result.stations) {
    out += csv_line({integer(s.node), number_shortest(s.axial_position), number_shortest(s.deflection),
                     number_shortest(s.slope), number_shortest(s.shear), number_shortest(s.moment)});
  }
  return out;
}

std::string loads_table(const StaticResult& result) {
  std::string out = "bearing,node,load_n\n";
  for (const JournalLoad& l : result.loads) {
    out += csv_line({integer(l.bearing), integer(l.node), number_shortest(l.load)});
  }
  return out;
}

std::string static_summary(const std::string& case_name, ElementModel element_model, bool rigid_supports,
                           const StaticResult& result) {
  std::string out = concat({"case ", case_name, ": the rotor under its own weight (g = ",
                            number_shortest(kStandardGravity), " m/s^2 along -y), ",
                            element_model_name(element_model), " element model, ",
                            rigid_supports ? "rigid supports (journals held at zero deflection)"
                                           : "supports: oil film kyy in series with foundation fkyy",
                            "\n"});
  for (const JournalLoad& l : result.loads) {
    out += concat({"bearing ", integer(l.bearing), ", journal node ", integer(l.node), ": load ",
                   number_fixed(l.load, 3), " N"});
    if (l.load < 0.0) out += " (negative: the shaft pulls this bearing down)";
    if (!rigid_supports) out += concat({", journal deflection ", number_scientific(l.journal_deflection, 6), " m"});
    out += "\n";
  }
  out += concat({"total weight ", number_fixed(result.total_weight, 3), " N (shaft ",
                 number_fixed(result.shaft_weight, 3), " N, disks ", number_fixed(result.disk_weight, 3),
                 " N) = sum of the journal loads ", number_fixed(result.load_sum, 3), " N\n"});
  if (!rigid_supports && result.housing_weight > 0.0) {
    out += concat({"support masses: ", number_fixed(result.housing_weight, 3),
                   " N on their foundations, not on the journals\n"});
  }
  return out;
}

}  // namespace kormal::statics
