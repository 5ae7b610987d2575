#pragma once
// How one forced-response solve runs: the path it takes (the streamed solve,
// or the complete path of response/forced_response.h), the memory that path
// needs, checked once before it starts, and the pipeline of the streamed
// solve: the rows of Z formed as the elimination takes them in, on threads of
// their own a few blocks ahead of it, the load formed by a future beside the
// index of the assembly windows, and the moduli and phases taken on a few
// threads. Every way gives the complete path's results, bit for bit.

#include <string>

#include "elements/element_model.h"
#include "model/model.h"
#include "response/dynamic_stiffness_rows.h"
#include "response/forced_response.h"
#include "solver/band_solve.h"
#include "solver/streamed_band_solve.h"

namespace kormal {

// Bytes that the complete path needs at its peak: the model tables and
// solution vectors, the three real band matrices (ndof x mband) and the
// complex dynamic stiffness (nfree x mband) that is formed while they still
// exist.
double solution_memory(const RotorModel& model, const PreparedTables& tables);

// Bytes that the streamed solve needs: the model tables and solution vectors,
// the upper factor (nfree x m complex) and the row windows.
double streamed_solution_memory(const RotorModel& model, const PreparedTables& tables);

// The path of the solves of one model, decided before the first of them: the
// streamed solve when the system has more equations than the band is wide
// (nfree > mband), else the complete path; and the memory that path needs,
// checked here, once, against what the process can obtain. One path serves
// every speed of the model (the counts decide it, not the speed).
class SolvePath {
 public:
  // Throws InputError when the path needs more memory than the process can
  // obtain; the message begins with `where` ("plik NAME: " or empty) and names
  // the band matrices.
  SolvePath(const RotorModel& model, const PreparedTables& tables, std::string where = "");

  bool streamed() const { return streamed_; }
  double bytes() const { return streamed_ ? streamed_bytes_ : complete_bytes_; }

  // The complete path taken over from a streamed solve: its own, larger need
  // checked when it is taken, with the same words.
  void require_complete() const;

 private:
  bool streamed_;
  double streamed_bytes_;
  double complete_bytes_;
  std::string where_;
  std::string what_;  // the band matrices' counts, for a refusal
};

// Working storage of forced-response solves, kept by a caller that solves one
// model at many speeds so that the storage is allocated and paged in once.
// One storage serves one thread at a time.
struct ForcedResponseStorage {
  RowWindowStorage windows;
  StreamedSolveStorage solve;
  int rows_per_window = 0;  // rows of an assembly window; 0: window_rows(mband)
  // Rows of Z formed on threads of their own ahead of the elimination
  // (solver/rows_ahead.h), and the moduli and phases taken on a few threads:
  // for a single solve; a caller that keeps every core busy with solves of its
  // own leaves it off.
  bool rows_ahead = false;
};

// Solves at the angular speed omega [rad/s] on the path decided for the model
// and tables, whose memory was checked when it was decided: leaves the complex
// amplitudes in solution.x1 and the moduli and phases in solution.amp, and
// returns the band solver's status, or kNotFinite when the response holds an
// infinity or a NaN (the caller reports a failure). The tables hold at every
// speed: one prepared set and one path serve any number of speeds.
//
// On the streamed path the matrix is assembled in windows of rows, each row
// of the dynamic stiffness formed as the elimination takes it in, and only the
// upper factor kept. When the system needs more than that (an exact zero
// pivot, a non-finite value), the streamed storage is released, the complete
// path's memory is checked (path.require_complete()) and the complete path
// solves it again from the start. The results are the complete path's, bit
// for bit.
BandSolveStatus solve_forced_response(const RotorModel& model, const PreparedTables& tables, const SolvePath& path,
                                      double omega, SolutionVectors& solution, ForcedResponseStorage& storage,
                                      ElementModel element_model = ElementModel::kLegacy);

// The same on a path decided here, refusals beginning with `memory_where`.
BandSolveStatus solve_forced_response(const RotorModel& model, const PreparedTables& tables, double omega,
                                      SolutionVectors& solution, ForcedResponseStorage& storage,
                                      ElementModel element_model = ElementModel::kLegacy,
                                      const std::string& memory_where = "");

// The same with storage of its own, the rows of Z formed ahead.
BandSolveStatus solve_forced_response(const RotorModel& model, const PreparedTables& tables, double omega,
                                      SolutionVectors& solution,
                                      ElementModel element_model = ElementModel::kLegacy,
                                      const std::string& memory_where = "");

}  // namespace kormal
