#pragma once
// The forced response at one speed: assembles mass, stiffness and damping in
// band storage, removes the fixed degrees of freedom, solves
// (K - omega^2 M + i omega C) Q = F for the unbalance forces, and turns the
// response into the moduli and phases of every node's translations.

#include <string>

#include "model/model.h"
#include "solver/band_solve.h"

namespace kormal {

// Working vectors and results of the solution.
struct SolutionVectors {
  Array1<cplx> fx, fy, x1;  // ndof each
  Array1<double> amp;       // ndof: modulus and phase of x and y of every node
  Array2<double> el;        // nnode x 3: AEL, BEL, GEL (filled by the report)

  explicit SolutionVectors(const RotorModel& model)
      : fx(model.ndof), fy(model.ndof), x1(model.ndof), amp(model.ndof), el(model.nnode, 3) {}
};

// Bytes that a solution needs at its peak: the model tables and solution
// vectors, the three real band matrices (ndof x mband) and the complex dynamic
// stiffness (nfree x mband) that is formed while they still exist.
double solution_memory(const RotorModel& model, const PreparedTables& tables);

// Throws InputError when solution_memory exceeds this machine's memory; the
// message begins with `where` ("plik NAME: " or empty).
void require_solution_memory(const RotorModel& model, const PreparedTables& tables,
                             const std::string& where);

// Assembles and solves at the speed tables.omega: leaves the complex
// amplitudes in solution.x1 and the moduli and phases in solution.amp, and
// returns the band solver's status (the caller reports a failure).
BandSolveStatus solve_forced_response(const RotorModel& model, const PreparedTables& tables,
                                      SolutionVectors& solution);

// Working storage of forced-response solves, kept by a caller that solves one
// model at many speeds so that the storage is allocated and paged in once.
// One storage serves one thread at a time.
struct ForcedResponseStorage {};

// The same solve, its working storage taken from `storage`.
BandSolveStatus solve_forced_response(const RotorModel& model, const PreparedTables& tables,
                                      SolutionVectors& solution, ForcedResponseStorage& storage);

}  // namespace kormal
