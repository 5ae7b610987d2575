#pragma once
// Fluid-film journal bearings from their geometry: the journal's static
// equilibrium under a load and the eight linear coefficients of the film.
//
// Axes: x horizontal, y vertically upward; the load pushes the journal down
// (-y); the journal turns from +x toward +y. The film's force on the journal
// about the equilibrium is f = -K u - C du/dt, so a positive direct
// coefficient resists motion; kxy is the force in x from a displacement in y.
//
// Kinds:
//   plain        a 360 degree sleeve;
//   grooved      two axial grooves on the horizontal split line (at 0 and
//                180 degrees), each of its own arc, at ambient pressure, and
//                the two lands between them;
//   tilting-pad  N pads on pivots symmetric about the load line (a pivot on
//                it or two pivots either side), each pad a film of its own
//                that tilts freely about its pivot; the pivot may be flexible
//                radially. The eight coefficients are reduced to the journal
//                at whirl equal to the speed (pad inertia neglected).
//
// The clearance is the bearing's radial clearance: for tilting pads the
// journal-to-pivot clearance Cb of the assembled bearing, the pads being bored
// to Cp = Cb / (1 - preload).

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "bearing/reynolds_film.h"

namespace kormal::bearing {

enum class BearingKind { kPlain, kGrooved, kTiltingPad };

struct GrooveArcs {
  double first_deg = 20;   // groove centred at 0 degrees (+x)
  double second_deg = 20;  // groove centred at 180 degrees
};

struct TiltingPads {
  int pads = 5;
  double pad_arc_deg = 60;
  double pivot_offset = 0.5;   // pivot's distance from the leading edge over the pad arc
  double preload = 0;          // 1 - Cb/Cp, 0 <= preload < 1
  bool load_on_pad = false;    // else between two pads
  double pivot_stiffness = 0;  // radial, N/m; 0 for a rigid pivot
};

struct BearingGeometry {
  BearingKind kind = BearingKind::kPlain;
  double diameter = 0;   // m
  double length = 0;     // m
  double clearance = 0;  // radial, m
  double viscosity = 0;  // Pa s
  GrooveArcs grooves;
  TiltingPads tilting;
  FilmGrid grid;
};

// How the equilibrium and the coefficients are found.
//
// The coefficients are the derivatives of the film's forces at the
// equilibrium. By default they are taken from the linearized film (the
// derivative of the discrete film equations with the cavitated nodes held,
// one back-substitution per motion with the equilibrium's factorization):
// the limit of central differences as their step vanishes. With positive
// steps they are central differences of that size instead, over the
// clearance (position) and over clearance times angular speed (velocity),
// the equilibrium's cavitated nodes held unless `free_cavitation`.
//
// The equilibrium is found by Newton's method on the journal's position with
// the film's own derivative as the Jacobian (pads in their equilibrium,
// their motions eliminated statically), halving steps that do not lower the
// residual; when that leads nowhere, by Powell's hybrid method with a
// difference Jacobian, which `powell` asks for from the start.
struct PerturbationSteps {
  double position = 0;
  double velocity = 0;
  bool free_cavitation = false;
  bool powell = false;
};

struct OperatingPoint {
  double rpm = 0;
  double sommerfeld = 0;
  double eccentricity = 0;  // journal's distance from the bearing centre over the clearance
  double attitude_deg = 0;  // from the load line (-y) to the journal's displacement, in the turning sense
  std::array<double, 4> k{};  // kxx kxy kyx kyy, N/m
  std::array<double, 4> c{};  // cxx cxy cyx cyy, N s/m
  double min_film = 0;        // m
  double friction_torque = 0; // N m, on the journal (shear only)
  double power_loss = 0;      // W, viscous dissipation in the film
  double x = 0, y = 0;        // journal's displacement, m
};

enum class BearingStatus { kOk, kBadInput, kBeyondCapacity, kNoConvergence };

struct BearingResult {
  BearingStatus status = BearingStatus::kOk;
  std::string message;  // why, for a status other than ok
  OperatingPoint point;
};

// The smallest film the equilibrium may leave, over the clearance: a load that
// needs a thinner film is beyond what the film can carry.
inline constexpr double kMinFilmRatio = 0.05;

// An empty text when the geometry is usable, else what is wrong with it.
std::string geometry_problem(const BearingGeometry& g);

class JournalBearing {
 public:
  explicit JournalBearing(const BearingGeometry& geometry);
  ~JournalBearing();
  JournalBearing(const JournalBearing&) = delete;
  JournalBearing& operator=(const JournalBearing&) = delete;

  // Equilibrium under `load_n` (N, pushing the journal toward -y) at `rpm` and
  // the coefficients there. Each call starts from the equilibrium of the
  // call before, so a list of speeds is best taken in order.
  BearingResult solve(double load_n, double rpm, const PerturbationSteps& steps = {});

  struct Impl;  // the pads' films and the last equilibrium

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace kormal::bearing
