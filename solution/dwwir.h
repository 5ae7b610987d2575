#pragma once
// The forced-response driver: assembles mass, stiffness and damping in band
// storage, removes the fixed degrees of freedom, solves
// (K - omega^2 M + i omega C) Q = F for the unbalance forces, and hands the
// moduli and phases of every node's translations to the results pass.

#include <string>

#include "driver/model.h"
#include "driver/result_files.h"

#include "solution/cband.h"

namespace kormal {

// Bytes that a solution needs at its peak: the model tables and solution
// vectors, the three real band matrices (ndof x mband) and the complex dynamic
// stiffness (nfree x mband) that is formed while they still exist.
double solution_memory(const RotorModel& model, const PreparedTables& tables);

// Throws InputError when solution_memory exceeds this machine's memory; the
// message begins with `where` ("plik NAME: " or empty).
void require_solution_memory(const RotorModel& model, const PreparedTables& tables,
                             const std::string& where);

// Assembles and solves at the speed tables.omega: leaves the complex
// amplitudes in solution.x1 and the moduli and phases in solution.amp. A
// solver failure writes its message to `units` and throws SolverFailure.
void solve_forced_response(const RotorModel& model, const PreparedTables& tables,
                           SolutionVectors& solution, const SolverUnits& units);

// The whole forced-response step of a run: solve, then the beam-theory line
// and the results pass.
void dwwir(const RotorModel& model, const PreparedTables& tables, SolutionVectors& solution,
           ResultFiles& files);

}  // namespace kormal
