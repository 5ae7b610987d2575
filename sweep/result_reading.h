#pragma once
// Reading back what a run and a sweep left in wyn/: orbit files, the node
// blocks of the report and the sweep tables.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "report/ellipse.h"
#include "report/orbit_file.h"
#include "textio/input_file.h"
#include "sweep/orbit_summary.h"

namespace kormal::sweep {

// A result file opened for reading back: nothing when it is missing; a
// ResultReadError when it is not a regular file (a directory, a named pipe,
// a device) or cannot be read. Its reading is bounded as every InputFile's.
std::optional<InputFile> open_result_file(const std::string& path);

// The records of an orbit file of kormalw (at most 720); nothing when the
// file is missing.
std::optional<std::vector<OrbitPoint>> read_orbit_result(const std::string& path);

// Throws ResultReadError unless the run log at `path` holds the completion
// line of kormalw: a log without it marks a run that failed or was stopped,
// whose other files are empty, cut short or left by an earlier run.
void require_completed_run(const std::string& path);

// A, B, C, D of x = A sin tau + B cos tau, y = C sin tau + D cos tau from the
// points of one revolution at equal steps (the last point, at 360 degrees,
// repeats the first and is left out): the Fourier coefficients of the
// fundamental, exact for a harmonic orbit up to the printed digits.
OrbitCoefficients fit_orbit(const std::vector<OrbitPoint>& points);

// The semi-major axis AEL of every moving node in the report, by node number
// (a fixed node has no entry). Throws ResultReadError when the report is
// missing, a block cannot be read or it is longer than the report of a model
// of `nodes` nodes can be.
std::map<int, double> read_report_axes(const std::string& path, int nodes);

// A table written by the sweep, or nothing when the file is missing; the
// amplitudes in metres 0-peak whatever units its header names.
struct SweepTable {
  std::vector<double> rpm;
  std::vector<OrbitSummary> rows;
};
std::optional<SweepTable> read_sweep_table(const std::string& path);

// The rows of the sweep's table of the speeds around its peaks by place
// ("node 8", "bearing 1"); empty when the file is missing.
std::map<std::string, SweepTable> read_refined_tables(const std::string& path);

}  // namespace kormal::sweep
