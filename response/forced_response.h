#pragma once
// The forced response at one speed: assembles mass, stiffness and damping in
// band storage, removes the fixed degrees of freedom, solves
// (K - omega^2 M + i omega C) Q = F for the unbalance forces, and turns the
// response into the moduli and phases of every node's translations.

#include <string>

#include "elements/element_model.h"
#include "model/model.h"
#include "response/dynamic_stiffness_rows.h"
#include "solver/band_solve.h"
#include "solver/streamed_band_solve.h"

namespace kormal {

// Working vectors and results of the solution.
struct SolutionVectors {
  Array1<cplx> x1;     // ndof: the load, then the complex amplitudes
  Array1<double> amp;  // ndof: modulus and phase of x and y of every node
  Array2<double> el;   // nnode x 3: AEL, BEL, GEL (filled by the report)

  explicit SolutionVectors(const RotorModel& model) : x1(model.ndof), amp(model.ndof), el(model.nnode, 3) {}
};

// Bytes that the complete path needs at its peak: the model tables and
// solution vectors, the three real band matrices (ndof x mband) and the
// complex dynamic stiffness (nfree x mband) that is formed while they still
// exist.
double solution_memory(const RotorModel& model, const PreparedTables& tables);

// Bytes that the streamed solve needs: the model tables and solution vectors,
// the upper factor (nfree x m complex) and the row windows.
double streamed_solution_memory(const RotorModel& model, const PreparedTables& tables);

// Throws InputError when the solve's first path needs more than this
// machine's memory: the streamed solve when nfree > mband, else the complete
// path. The message begins with `where` ("plik NAME: " or empty) and names
// the band matrices.
void require_solution_memory(const RotorModel& model, const PreparedTables& tables,
                             const std::string& where);

// The same for the complete path, checked when a streamed solve hands its
// system over.
void require_complete_solution_memory(const RotorModel& model, const PreparedTables& tables,
                                      const std::string& where);

// Working storage of forced-response solves, kept by a caller that solves one
// model at many speeds so that the storage is allocated and paged in once.
// One storage serves one thread at a time.
struct ForcedResponseStorage {
  RowWindowStorage windows;
  StreamedSolveStorage solve;
  int rows_per_window = 0;  // rows of an assembly window; 0: window_rows(mband)
  // Rows of Z formed on a thread of their own ahead of the elimination
  // (solver/rows_ahead.h), and the moduli and phases taken on a few threads:
  // for a single solve; a caller that keeps every core busy with solves of its
  // own leaves it off.
  bool rows_ahead = false;
};

// Assembles and solves at the angular speed omega [rad/s] (the tables hold at
// every speed, so one prepared set serves any number of speeds): leaves the complex
// amplitudes in solution.x1 and the moduli and phases in solution.amp, and
// returns the band solver's status, or kNotFinite when the response holds an
// infinity or a NaN (the caller reports a failure). The element model decides
// the shaft and disk matrices and the unbalance forces; gyroscopic terms enter
// like damping, Z = K - omega^2 M + i omega (C + omega G).
//
// The matrix is streamed: assembled in windows of rows, each row of the
// dynamic stiffness formed as the elimination takes it in, and only the upper
// factor kept. When the system needs more than that (an exact zero pivot, a
// non-finite value, an order not above the band width), the streamed storage
// is released and the complete path solves it again from the start. The
// results are the complete path's, bit for bit. Memory is checked for each
// path before it starts (require_solution_memory, then
// require_complete_solution_memory), refusals beginning with `memory_where`.
BandSolveStatus solve_forced_response(const RotorModel& model, const PreparedTables& tables, double omega,
                                      SolutionVectors& solution, ForcedResponseStorage& storage,
                                      ElementModel element_model = ElementModel::legacy,
                                      const std::string& memory_where = "");

// The same with storage of its own, the rows of Z formed ahead.
BandSolveStatus solve_forced_response(const RotorModel& model, const PreparedTables& tables, double omega,
                                      SolutionVectors& solution,
                                      ElementModel element_model = ElementModel::legacy,
                                      const std::string& memory_where = "");

// The complete path: the three real band matrices and the dynamic stiffness
// in memory at once, then the band solver on the whole matrix.
BandSolveStatus solve_forced_response_completely(const RotorModel& model, const PreparedTables& tables,
                                                 double omega, SolutionVectors& solution,
                                                 ElementModel element_model = ElementModel::legacy,
                                                 const std::string& memory_where = "");

}  // namespace kormal
