#pragma once
// What the plots need of a sweep beyond its tables: from the log, the
// fingerprint of the inputs it was made from, whether it completed and the
// operating range it was judged by; from the summary, its refined peaks.

#include <optional>
#include <string>
#include <vector>

#include "assessment/separation_margin.h"

namespace kormal::sweep {

struct SweepRecord {
  std::string inputs;  // fingerprint of the input files
  bool completed = false;
  std::optional<assessment::OperatingRange> range;
};

// The record of the sweep log at `path`, or nothing when there is no log.
std::optional<SweepRecord> read_sweep_record(const std::string& path);

// The refusal of a sweep made from other inputs or another element model
// than `inputs` (the current study fingerprint) says, or not completed:
// throws ResultReadError naming the log.
void require_fresh_sweep(const std::string& log_path, const std::string& inputs);

struct SummaryPeak {
  std::string place;  // "node 8", "bearing 1"
  double rpm = 0;     // Nc
  double amplitude = 0;  // [m 0-peak]
  std::optional<double> n1, n2, af, required;
  std::optional<assessment::Side> side;
  std::string verdict;  // "pass", "fail", "undetermined"; empty when not read
};

// The critical-speed rows of a summary, amplitudes in metres 0-peak; nothing
// when the file is missing. A row that cannot be read throws ResultReadError.
std::vector<SummaryPeak> read_summary_peaks(const std::string& path);

}  // namespace kormal::sweep
