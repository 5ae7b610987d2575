#pragma once
// The files of a sweep in wyn/, NAME being the 8-character job name:
//   NAME.sweep.nodeN.csv     listed node N: one row per speed
//   NAME.sweep.bearingK.csv  bearing K, journal relative to housing
//   NAME.sweep.peaks.csv     the peaks of every listed node's semi-major axis
//   NAME.sweep.log           solver messages and the summary of the sweep

#include <string>
#include <vector>

#include "tools/orbit_summary.h"
#include "tools/speed_sweep.h"

namespace kormal::tools {

std::string sweep_node_path(const std::string& job_name, int node);
std::string sweep_bearing_path(const std::string& job_name, int bearing);
std::string sweep_peaks_path(const std::string& job_name);
std::string sweep_log_path(const std::string& job_name);

// Header and rows of a node or bearing table.
extern const char* const kSweepHeader;
std::string sweep_table(const std::vector<double>& rpm, const std::vector<OrbitSummary>& rows);

// Header and rows of the peak summary, over the listed nodes in list order.
extern const char* const kPeaksHeader;
std::string peaks_table(const SweepResult& result, double operating_rpm);

// Writes every file of the sweep except the log (each started fresh).
void write_sweep_files(const std::string& job_name, const SweepResult& result, double operating_rpm);

}  // namespace kormal::tools
