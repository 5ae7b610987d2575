#pragma once
// The files of a sweep in wyn/, NAME being the 8-character job name:
//   NAME.sweep.nodeN.csv     listed node N: one row per speed
//   NAME.sweep.bearingK.csv  bearing K, journal relative to housing
//   NAME.sweep.summary.csv   refined peaks with their verdicts, amplitude checks
//   NAME.sweep.refined.csv   the response of every listed node and bearing at
//                            further speeds around the peaks (sweep/
//                            peak_neighbourhood.h): a place column, then the
//                            columns of the tables
//   NAME.sweep.log           solver messages, the fingerprint of the inputs,
//                            the options and the line of a completed sweep
// Amplitudes are written in the units asked for; every header says which.

#include <string>
#include <vector>

#include "assessment/amplitude_units.h"
#include "sweep/orbit_summary.h"
#include "sweep/speed_sweep.h"
#include "sweep/sweep_review.h"

namespace kormal::sweep {

std::string sweep_node_path(const std::string& job_name, int node);
std::string sweep_bearing_path(const std::string& job_name, int bearing);
std::string sweep_summary_path(const std::string& job_name);
std::string sweep_refined_path(const std::string& job_name);
std::string sweep_log_path(const std::string& job_name);

// Header and rows of a node or bearing table.
std::string sweep_header(const assessment::AmplitudeUnits& units);
std::string sweep_table(const std::vector<double>& rpm, const std::vector<OrbitSummary>& rows,
                        const assessment::AmplitudeUnits& units);

// The rows of every place of `near` (solved at the speeds around the peaks),
// each led by its place ("node 8", "bearing 1"), under the tables' header led
// by "place".
std::string refined_table(const SweepResult& near, const assessment::AmplitudeUnits& units);

// "below", "within" or "above" the operating range.
const char* side_name(assessment::Side side);

// Header and rows of the summary: one row per peak of every listed node and
// bearing, then one per listed node for the amplitude limit, then one per
// stability check of the rotor.
std::string summary_header(const assessment::AmplitudeUnits& units);
std::string summary_table(const SweepReview& review, const assessment::AmplitudeUnits& units);

// A stability check's "check" column ("stability at Nc", "stability at MCS")
// and its note: the least damped mode, then why it fails or warns.
std::string stability_check_name(const StabilityCheck& c);
std::string stability_note(const StabilityCheck& c);

// The summary as plain text for the console.
std::string summary_text(const SweepReview& review, const assessment::AmplitudeUnits& units);

// Writes every file of the sweep except the log (each started fresh); `near`
// is the response at the speeds around the peaks.
void write_sweep_files(const std::string& job_name, const SweepResult& result, const SweepReview& review,
                       const SweepResult& near, const assessment::AmplitudeUnits& units);

}  // namespace kormal::sweep
