#pragma once
// Where the unbalance of an unbalance case goes, from the shape of the mode
// it excites.
//
// The shape is taken as one signed deflection per shaft station: the
// complex x (or y, when larger) deflections turned so that the largest is
// real, their real parts. The stations split into runs of one sign; the
// station of largest deflection of a run is its antinode, and an antinode
// counts when its deflection is at least kAntinodeShare of the largest.
//
//  - One antinode (first bending, the cylindrical rigid mode): one unbalance
//    at the station of largest deflection, W = the sum of the journal loads.
//    When that station lies outside the bearing span (an overhung stage or
//    coupling leading the mode), W = the rotor mass outboard of the nearest
//    bearing instead, since the overhang, not the whole rotor, carries it.
//  - Two or more antinodes (conical, second bending): two unbalances 180
//    degrees apart, at the largest antinode and at the largest of the other
//    sign, each with W = the load of the journal nearest it; the one on the
//    positive side of the shape at 0 degrees.
// Each unbalance is 2 Ur = 2 x 6350 W / Nmc g mm.

#include <complex>
#include <string>
#include <vector>

namespace kormal::api {

constexpr double kAntinodeShare = 0.3;

struct ShapeStation {
  int node = 0;
  double z = 0;           // axial position [m]
  double deflection = 0;  // signed, any scale
};

struct JournalStation {
  int node = 0;
  double z = 0;       // [m]
  double load_n = 0;  // static load [N]
};

enum class PlacementRule { kOneAntinode, kOverhung, kTwoAntinodes };
const char* rule_text(PlacementRule rule);  // "one antinode", "overhung", "two antinodes"

struct UnbalancePlacement {
  int node = 0;
  double w_kg = 0;        // the mass that sets Ur
  double amount_g_mm = 0; // 2 Ur
  double phase_deg = 0;
};

struct CasePlacement {
  PlacementRule rule = PlacementRule::kOneAntinode;
  std::vector<UnbalancePlacement> unbalances;
};

// Signed deflections from complex x and y deflections of the stations.
std::vector<double> signed_deflections(const std::vector<std::complex<double>>& x,
                                       const std::vector<std::complex<double>>& y);

// The stations whose deflection is an antinode (indices), largest first.
std::vector<std::size_t> antinodes(const std::vector<ShapeStation>& stations);

// The placement for a mode of shape `stations` (ascending z). `outboard_kg`
// gives the rotor mass beyond the first (index 0) and the last (index 1)
// journal. Journals must not be empty.
CasePlacement place_unbalance(const std::vector<ShapeStation>& stations, const std::vector<JournalStation>& journals,
                              const double outboard_kg[2], double mcs_rpm);

}  // namespace kormal::api
