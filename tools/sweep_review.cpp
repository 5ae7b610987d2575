/*
 * Reviews a finished sweep for each listed node and each bearing. It finds the grid peaks of the
 * semi-major axis, refines each peak with extra solves, and judges each interior peak's separation
 * margin against an optional operating range. With a range, it also checks the largest semi-major
 * axis over that range against the amplitude limit at the range's upper speed, at listed nodes
 * only. Extra solves go through a ResponseAt. remembered_response wraps a SpeedSolver so that a
 * speed asked for by several threads is solved once. Peaks are refined in parallel, but results
 * and failures are gathered in task order.
 */
#include "tools/sweep_review.h"

#include <omp.h>

#include <algorithm>
#include <exception>
#include <future>
#include <map>
#include <memory>
#include <mutex>

#include "assessment/amplitude_limit.h"
#include "assessment/grid_peaks.h"

namespace kormal::tools {
namespace {

using namespace assessment;

// p.index points into bearing_rows or node_rows, depending on p.bearing.
const std::vector<OrbitSummary>& rows_of(const SweepResult& r, const ReviewPlace& p) {
  return p.bearing ? r.bearing_rows[p.index] : r.node_rows[p.index];
}

double semi_major(const SpeedColumn& c, const ReviewPlace& p) {
  return (p.bearing ? c.bearings[p.index] : c.nodes[p.index]).ael;
}

// Nodes come first in list order, then bearings numbered from 1. Each place carries the index of
// its own row table.
std::vector<ReviewPlace> places_of(const SweepResult& r) {
  std::vector<ReviewPlace> places;
  for (std::size_t j = 0; j < r.nodes.size(); ++j) places.push_back({false, r.nodes[j], j});
  for (std::size_t k = 0; k < r.bearing_rows.size(); ++k) places.push_back({true, static_cast<int>(k) + 1, k});
  return places;
}

// kFound yields an empty string, which join_notes then drops.
std::string flank_note(FlankEnd end, const char* side) {
  switch (end) {
    case FlankEnd::kLeavesRange:
      return std::string("half-power band leaves the range ") + side;
    case FlankEnd::kRisesAgain:
      return std::string("curve rises again before the half-power level ") + side;
    case FlankEnd::kFound:
      break;
  }
  return {};
}

// Skips empty notes and separates the rest with "; ". For example, {"", "a", "b"} gives "a; b".
std::string join_notes(const std::vector<std::string>& notes) {
  std::string text;
  for (const std::string& n : notes) {
    if (n.empty()) continue;
    if (!text.empty()) text += "; ";
    text += n;
  }
  return text;
}

// A peak starts undetermined. Only an interior peak with a range given gets pass or fail; peaks at
// either end of the sweep keep their note and stay undetermined.
ReviewedPeak reviewed(const ReviewPlace& place, const RefinedPeak& peak,
                      const std::optional<OperatingRange>& range) {
  ReviewedPeak r{place, peak, std::nullopt, Verdict::kUndetermined, {}};
  std::vector<std::string> notes;
  if (peak.kind == PeakKind::kRisingAtEnd) notes.push_back("still rising at the end of the sweep");
  if (peak.kind == PeakKind::kFallingAtStart) notes.push_back("falling from the start of the sweep");
  if (peak.kind == PeakKind::kInterior) {
    notes.push_back(flank_note(peak.below, "below"));
    notes.push_back(flank_note(peak.above, "above"));
    if (range) {
      r.margin = margin_verdict(peak.rpm, peak.af, *range);
      r.verdict = r.margin->pass ? Verdict::kPass : Verdict::kFail;
      if (!peak.af) notes.push_back("AF unknown: the largest margin required");
    }
  }
  r.note = join_notes(notes);
  return r;
}

// The speeds of the operating range at which the amplitude is checked: its
// ends, the sweep's speeds within it and the refined peaks within it.
std::vector<double> check_speeds(const SweepResult& result, const OperatingRange& range,
                                 const std::vector<ReviewedPeak>& peaks) {
  // The range ends are always included, even off the sweep grid. After sorting, unique drops
  // repeats, such as a range end that is also a sweep speed.
  std::vector<double> speeds{range.min_rpm, range.mcs_rpm};
  for (double n : result.rpm) if (n >= range.min_rpm && n <= range.mcs_rpm) speeds.push_back(n);
  for (const ReviewedPeak& p : peaks) {
    if (p.peak.rpm >= range.min_rpm && p.peak.rpm <= range.mcs_rpm) speeds.push_back(p.peak.rpm);
  }
  std::sort(speeds.begin(), speeds.end());
  speeds.erase(std::unique(speeds.begin(), speeds.end()), speeds.end());
  return speeds;
}

// The semi-major axis of `place` at `rpm`: from the sweep when it is one of
// its speeds, else solved.
double semi_major_at(const SweepResult& result, const ReviewPlace& place, double rpm, const ResponseAt& response) {
  // lower_bound relies on result.rpm being ascending. Only an exact match reuses the sweep row;
  // any other speed is solved.
  const auto at = std::lower_bound(result.rpm.begin(), result.rpm.end(), rpm);
  if (at != result.rpm.end() && *at == rpm) {
    return rows_of(result, place)[static_cast<std::size_t>(at - result.rpm.begin())].ael;
  }
  return semi_major(response(rpm), place);
}

// One peak of one place to refine.
struct PeakTask {
  ReviewPlace place;
  // Points at an element of review_sweep's outer ael vector. That vector is sized before any task
  // is made and never resized, so the pointer stays valid.
  const std::vector<double>* ael;
  GridPeak peak;
};

// Solves at a speed once, however many threads ask for it.
class RememberedSolves {
 public:
  explicit RememberedSolves(SpeedSolver& solver) : solver_(solver) {}

  // The first caller for a speed registers a shared future under the lock and solves outside it,
  // so other speeds are not blocked. Later callers for the same speed wait on that future. The map
  // key is the exact double, so nearly equal speeds are solved separately.
  SpeedColumn at(double rpm) {
    std::promise<SpeedColumn> mine;
    std::shared_future<SpeedColumn> column;
    bool solve = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      const auto it = solved_.find(rpm);
      if (it != solved_.end()) {
        column = it->second;
      } else {
        column = mine.get_future().share();
        solved_.emplace(rpm, column);
        solve = true;
      }
    }
    if (solve) {
      try {
        // The calling OpenMP thread number is passed to the solver with the speed.
        mine.set_value(solver_.solve(rpm, omp_get_thread_num()));
      } catch (...) {
        // The exception is stored in the future, so every caller of this speed gets it rethrown by
        // get().
        mine.set_exception(std::current_exception());
      }
    }
    return column.get();
  }

 private:
  SpeedSolver& solver_;
  std::mutex mutex_;
  std::map<double, std::shared_future<SpeedColumn>> solved_;
};

}  // namespace

std::string ReviewPlace::label() const { return (bearing ? "bearing " : "node ") + std::to_string(number); }

const char* verdict_name(Verdict v) {
  switch (v) {
    case Verdict::kPass:
      return "pass";
    case Verdict::kFail:
      return "fail";
    case Verdict::kUndetermined:
      break;
  }
  return "undetermined";
}

// Failures are counted across both the peak verdicts and the amplitude checks.
int SweepReview::failures() const {
  int n = 0;
  for (const ReviewedPeak& p : peaks) n += p.verdict == Verdict::kFail;
  for (const AmplitudeCheck& a : amplitudes) n += a.verdict == Verdict::kFail;
  return n;
}

// Only peaks are counted, because amplitude checks always end as pass or fail.
int SweepReview::undetermined() const {
  int n = 0;
  for (const ReviewedPeak& p : peaks) n += p.verdict == Verdict::kUndetermined;
  return n;
}

SweepReview review_sweep(const SweepResult& result, const std::optional<OperatingRange>& range,
                         const ResponseAt& response, int jobs) {
  SweepReview review;
  review.range = range;
  const std::vector<ReviewPlace> places = places_of(result);
  // ael gets its final size before tasks take pointers to its elements.
  std::vector<std::vector<double>> ael(places.size());
  std::vector<PeakTask> tasks;
  for (std::size_t p = 0; p < places.size(); ++p) {
    for (const OrbitSummary& row : rows_of(result, places[p])) ael[p].push_back(row.ael);
    for (const GridPeak& g : grid_peaks(ael[p])) tasks.push_back({places[p], &ael[p], g});
  }

  // Each peak is refined on one thread; a failure is kept with its peak and
  // the first in the order of the peaks is thrown.
  std::vector<std::optional<ReviewedPeak>> refined(tasks.size());
  std::vector<std::exception_ptr> failures(tasks.size());
  // Clamped between 1 and the number of tasks, capped at 4096. For example, 8 jobs and 3 peaks
  // give 3 threads, and no peaks gives 1.
  const int threads = std::max(1, std::min<int>(jobs, static_cast<int>(std::min<std::size_t>(tasks.size(), 4096))));
#pragma omp parallel for num_threads(threads) schedule(dynamic, 1)
  for (std::size_t t = 0; t < tasks.size(); ++t) {
    const PeakTask& task = tasks[t];
    try {
      const AmplitudeAt amplitude = [&](double rpm) { return semi_major(response(rpm), task.place); };
      refined[t] = reviewed(task.place, refine_peak(result.rpm, *task.ael, task.peak, amplitude), range);
    } catch (...) {
      failures[t] = std::current_exception();
    }
  }
  // Failures are rethrown in task order, so the reported one is the first failing peak by place
  // and speed, not the first to fail in time.
  for (std::size_t t = 0; t < tasks.size(); ++t) {
    if (failures[t]) std::rethrow_exception(failures[t]);
    review.peaks.push_back(*refined[t]);
  }
  // Without an operating range there are no margins or amplitude checks.
  if (!range) return review;
  const std::vector<double> speeds = check_speeds(result, *range, review.peaks);
  for (const ReviewPlace& place : places_of(result)) {
    if (place.bearing) continue;
    // largest starts at -1.0, so the first speed always replaces it. speeds is never empty because
    // it holds both range ends.
    AmplitudeCheck check{place, speeds.front(), -1.0, amplitude_limit(range->mcs_rpm), Verdict::kFail};
    for (double n : speeds) {
      const double a = semi_major_at(result, place, n, response);
      if (a > check.largest) {
        check.largest = a;
        check.rpm = n;
      }
    }
    // Twice the 0-peak semi-major axis is compared with the limit. For example, 20e-6 m gives
    // 40e-6 m against the limit.
    check.verdict = 2.0 * check.largest <= check.limit ? Verdict::kPass : Verdict::kFail;
    review.amplitudes.push_back(check);
  }
  return review;
}

ResponseAt remembered_response(SpeedSolver& solver) {
  // The shared pointer keeps one cache alive in every copy of the returned function. The
  // referenced solver must outlive all of them.
  auto solves = std::make_shared<RememberedSolves>(solver);
  return [solves](double rpm) { return solves->at(rpm); };
}

ResponseAt remembered_response(const RotorModel& model, const SpeedTables& tables, ElementModel element_model) {
  // This overload makes its own solver with the default job count. The lambda captures that solver
  // so it lives as long as the cache that refers to it.
  auto solver = std::make_shared<SpeedSolver>(model, tables, element_model, default_sweep_jobs());
  auto solves = std::make_shared<RememberedSolves>(*solver);
  return [solver, solves](double rpm) { return solves->at(rpm); };
}

}  // namespace kormal::tools
