#pragma once
// The review of a sweep in the terms of API 684: every peak of the semi-major
// axis of every listed node and every bearing, refined by further solves of
// the case; its amplification factor and separation margin from the operating
// range, against the margin required; and the largest vibration of the listed
// nodes over the operating range against the limit Avl.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "assessment/peak_refinement.h"
#include "assessment/separation_margin.h"
#include "sweep/speed_sweep.h"

namespace kormal::sweep {

// The response of the case at one more speed. A review with more than one
// job calls it from several threads at once.
using ResponseAt = std::function<SpeedColumn(double rpm)>;

// A place whose response the review follows: a listed node or a bearing
// (journal relative to housing), by its index in the sweep's rows.
struct ReviewPlace {
  bool bearing = false;
  int number = 0;          // node or bearing number
  std::size_t index = 0;   // into node_rows or bearing_rows
  std::string label() const;  // "node 8", "bearing 1"
};

enum class Verdict { kPass, kFail, kUndetermined };
const char* verdict_name(Verdict v);  // "pass", "fail", "undetermined"

struct ReviewedPeak {
  ReviewPlace place;
  assessment::RefinedPeak peak;
  std::optional<assessment::MarginVerdict> margin;  // absent for a peak at an end of the sweep
  Verdict verdict = Verdict::kUndetermined;
  std::string note;  // why the factor or the verdict is missing, empty otherwise
};

struct AmplitudeCheck {
  ReviewPlace place;
  double rpm = 0;          // where the largest semi-major axis of the range is
  double largest = 0;      // [m 0-peak]
  double limit = 0;        // Avl [m peak-to-peak]
  Verdict verdict = Verdict::kFail;
};

// The stability of the rotor at a critical speed of the review or at MCS
// (see stability_review.h).
struct StabilityCheck {
  const char* at = "";  // "Nc" or "MCS"
  double rpm = 0;
  std::string mode;     // the least damped mode and its log decrement, as text
  double log_dec = 0;   // of that mode (+-infinity for one that does not oscillate)
  double frequency_hz = 0;
  Verdict verdict = Verdict::kUndetermined;
  bool warning = false;  // stable, but with a log decrement below 0.1
  std::string note;
};

struct SweepReview {
  std::optional<assessment::OperatingRange> range;  // absent when there is no operating speed
  std::vector<ReviewedPeak> peaks;
  std::vector<AmplitudeCheck> amplitudes;  // the listed nodes
  std::vector<StabilityCheck> stability;   // filled by review_stability()
  // Groups of peaks refined together, those of them with a peak refined on
  // true solves of its own, and the solves the groups' models took.
  int groups = 0, groups_searched_directly = 0, further_solves = 0;
  int failures() const;
  int undetermined() const;
  int warnings() const;
};

// Reviews `result`; `response` solves the case at a further speed. The peaks
// are refined on `jobs` threads, and the review does not depend on their
// number; a solver failure propagates, the one that refining the peaks in
// their order meets first.
// The peaks of one mode are refined together from a rational model of the
// responses of every place, verified by a few further solves (at most
// `shared_solves` for each group of peaks when it is not negative); a peak
// the model does not verify is refined on true solves of its own, as every
// peak is with `shared_solves` 0.
SweepReview review_sweep(const SweepResult& result, const std::optional<assessment::OperatingRange>& range,
                         const ResponseAt& response, int jobs = 1, int shared_solves = -1);

// A ResponseAt that solves with `solver`, on the storage of the calling
// thread's number in the review's pool (so a review may have at most
// solver.threads() jobs), and remembers the speeds solved, so that the peaks
// of several places share their solves; a speed asked for by two threads at
// once is solved once.
ResponseAt remembered_response(SpeedSolver& solver);

// The same with a solver of its own, with storage for `jobs` threads (0: one
// per core); a review with this response may have at most that many jobs.
ResponseAt remembered_response(const RotorModel& model, const SpeedTables& tables,
                               ElementModel element_model = ElementModel::kLegacy, int jobs = 0);

}  // namespace kormal::sweep
