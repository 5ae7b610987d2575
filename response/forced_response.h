#pragma once
// The forced response at one speed: the mass, stiffness and damping assembled
// in band storage, the fixed degrees of freedom removed, the dynamic stiffness
// Z = K - omega^2 M + i omega C of what remains, the unbalance forces F, the
// solution of Z Q = F, and the moduli and phases of every node's translations.
// How a solve is run (streamed row by row, on which threads, with what memory)
// is response/forced_response_pipeline.h.

#include "elements/element_model.h"
#include "model/model.h"
#include "solver/band_solve.h"

namespace kormal {

// Working vectors and results of the solution.
struct SolutionVectors {
  Array1<cplx> x1;     // ndof: the load, then the complex amplitudes
  Array1<double> amp;  // ndof: modulus and phase of x and y of every node
  Array2<double> el;   // nnode x 3: AEL, BEL, GEL (filled by the report)

  explicit SolutionVectors(const RotorModel& model) : x1(model.ndof), amp(model.ndof), el(model.nnode, 3) {}
};

// Adds to x1 (zero on entry) the unbalance forces at the angular speed omega
// [rad/s] as the element model defines them, then removes the entries of the
// fixed degrees of freedom: the right-hand side of the reduced system.
void add_reduced_unbalance_load(const RotorModel& model, const PreparedTables& tables, double omega,
                                ElementModel element_model, Array1<cplx>& x1);

// The moduli and phases (0..2 pi) of the complex amplitudes x1(first ..
// last), first odd, into amp, from the parts rounded to single precision.
// Returns the first of those entries whose amplitude, modulus or phase is not
// finite, or 0. Each entry is its own computation: runs of entries give the
// same values as one call over all of them.
int moduli_and_phases(const Array1<cplx>& x1, int first, int last, Array1<double>& amp);

// The status of a response whose first entry that is not finite is `entry`
// (0: none): kNotFinite naming the entry's node, or solved.
BandSolveStatus response_status(int entry);

// The complete path at the angular speed omega [rad/s]: the three real band
// matrices and the dynamic stiffness in memory at once, then the band solver
// on the whole matrix. Leaves the complex amplitudes in solution.x1 and the
// moduli and phases in solution.amp, and returns the band solver's status, or
// kNotFinite when the response holds an infinity or a NaN. The element model
// decides the shaft and disk matrices and the unbalance forces; gyroscopic
// terms enter like damping, Z = K - omega^2 M + i omega (C + omega G). The
// memory is the caller's to check (SolvePath).
BandSolveStatus solve_forced_response_completely(const RotorModel& model, const PreparedTables& tables,
                                                 double omega, SolutionVectors& solution,
                                                 ElementModel element_model = ElementModel::kLegacy);

}  // namespace kormal
