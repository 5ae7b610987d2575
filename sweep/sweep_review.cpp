#include "sweep/sweep_review.h"

#include <algorithm>
#include <exception>
#include <future>
#include <map>
#include <memory>
#include <mutex>

#include "assessment/amplitude_limit.h"
#include "assessment/grid_peaks.h"
#include "assessment/peak_clusters.h"
#include "assessment/shared_refinement.h"
#include "base/parallel.h"

namespace kormal::sweep {
namespace {

using namespace assessment;

const std::vector<OrbitSummary>& rows_of(const SweepResult& r, const ReviewPlace& p) {
  return p.bearing ? r.bearing_rows[p.index] : r.node_rows[p.index];
}

double semi_major(const SpeedColumn& c, const ReviewPlace& p) {
  return (p.bearing ? c.bearings[p.index] : c.nodes[p.index]).ael;
}

std::vector<ReviewPlace> places_of(const SweepResult& r) {
  std::vector<ReviewPlace> places;
  for (std::size_t j = 0; j < r.nodes.size(); ++j) places.push_back({false, r.nodes[j], j});
  for (std::size_t k = 0; k < r.bearing_rows.size(); ++k) places.push_back({true, static_cast<int>(k) + 1, k});
  return places;
}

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

std::string join_notes(const std::vector<std::string>& notes) {
  std::string text;
  for (const std::string& n : notes) {
    if (n.empty()) continue;
    if (!text.empty()) text += "; ";
    text += n;
  }
  return text;
}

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
  std::vector<double> speeds{range.min_rpm, range.mcs_rpm};
  for (double n : result.rpm) if (n >= range.min_rpm && n <= range.mcs_rpm) speeds.push_back(n);
  for (const ReviewedPeak& p : peaks) {
    if (p.peak.rpm >= range.min_rpm && p.peak.rpm <= range.mcs_rpm) speeds.push_back(p.peak.rpm);
  }
  std::sort(speeds.begin(), speeds.end());
  speeds.erase(std::unique(speeds.begin(), speeds.end()), speeds.end());
  return speeds;
}

// The complex responses a model of the review follows, place by place: x and
// y of a listed node; x and y of the journal, then of the housing, of a
// bearing. The solver rounds each node's response to single precision, so a
// bearing's relative orbit, a difference of two such responses, is as smooth
// as they are only relative to their size: a model of the two nodes keeps
// the relative orbit as exact as the solve where it is a small difference.
std::size_t component_count(const ReviewPlace& place) { return place.bearing ? 4 : 2; }

std::vector<std::size_t> first_components(const std::vector<ReviewPlace>& places) {
  std::vector<std::size_t> first;
  std::size_t next = 0;
  for (const ReviewPlace& p : places) {
    first.push_back(next);
    next += component_count(p);
  }
  return first;
}

void append_responses(const OrbitCoefficients& k, std::vector<Complex>& out) {
  out.emplace_back(k.a, k.b);
  out.emplace_back(k.c, k.d);
}

// The components of every place in order, from the coefficients of a listed
// node, a journal and a housing by their index.
template <class Node, class Journal, class Housing>
std::vector<Complex> place_responses(const std::vector<ReviewPlace>& places, Node node, Journal journal,
                                     Housing housing) {
  std::vector<Complex> r;
  for (const ReviewPlace& p : places) {
    if (p.bearing) {
      append_responses(journal(p.index), r);
      append_responses(housing(p.index), r);
    } else {
      append_responses(node(p.index), r);
    }
  }
  return r;
}

std::vector<Complex> grid_responses(const SweepResult& result, const std::vector<ReviewPlace>& places,
                                    std::size_t speed) {
  return place_responses(
      places, [&](std::size_t i) { return result.node_rows[i][speed].k; },
      [&](std::size_t i) { return result.journal_rows[i][speed]; },
      [&](std::size_t i) { return result.housing_rows[i][speed]; });
}

std::vector<Complex> column_responses(const SpeedColumn& column, const std::vector<ReviewPlace>& places) {
  return place_responses(
      places, [&](std::size_t i) { return column.nodes[i].k; }, [&](std::size_t i) { return column.journals[i]; },
      [&](std::size_t i) { return column.housings[i]; });
}

// The semi-major axis of `place` from its components, as the sweep computes it.
double semi_major_of(const ReviewPlace& place, const Complex* c) {
  if (!place.bearing) return semi_major_axis(OrbitCoefficients{c[0].real(), c[0].imag(), c[1].real(), c[1].imag()}, true);
  const Complex x = c[0] - c[2], y = c[1] - c[3];
  return semi_major_axis(OrbitCoefficients{x.real(), x.imag(), y.real(), y.imag()}, false);
}

// A verified peak's speed and the model of its group that verified it.
struct ModelledSpeed {
  double rpm = 0;
  const SharedRefinement* shared = nullptr;
  const RationalFit* model = nullptr;
};

// The semi-major axis of places[p] at `rpm`: from the sweep when it is one of
// its speeds, from a verified model at a peak speed it found, else solved.
double semi_major_at(const SweepResult& result, const std::vector<ReviewPlace>& places,
                     const std::vector<std::size_t>& first, std::size_t p, double rpm,
                     const std::vector<ModelledSpeed>& models, const ResponseAt& response) {
  const auto at = std::lower_bound(result.rpm.begin(), result.rpm.end(), rpm);
  if (at != result.rpm.end() && *at == rpm) {
    return rows_of(result, places[p])[static_cast<std::size_t>(at - result.rpm.begin())].ael;
  }
  const auto m = std::lower_bound(models.begin(), models.end(), rpm,
                                  [](const ModelledSpeed& s, double n) { return s.rpm < n; });
  if (m != models.end() && m->rpm == rpm) {
    const std::vector<std::size_t>& modelled = m->shared->components;
    const auto slot = std::find(modelled.begin(), modelled.end(), first[p]);
    if (slot != modelled.end()) {
      const std::size_t s = static_cast<std::size_t>(slot - modelled.begin());
      Complex c[4];
      for (std::size_t k = 0; k < component_count(places[p]); ++k) c[k] = m->model->at(s + k, rpm);
      return semi_major_of(places[p], c);
    }
  }
  return semi_major(response(rpm), places[p]);
}

// Whether the amplitude of a place varies over the stretch by less than a
// factor kDynamicRange: a place far from where a mode lives sees its tail
// rise by orders of magnitude over a few grid steps, which a model of low
// order of all places together does not follow; its peaks are searched on
// true solves.
constexpr double kDynamicRange = 1e3;

bool within_dynamic_range(const std::vector<double>& ael, GridSpan span) {
  const auto [lo, hi] = std::minmax_element(ael.begin() + static_cast<std::ptrdiff_t>(span.lo),
                                            ael.begin() + static_cast<std::ptrdiff_t>(span.hi) + 1);
  return *lo > 0.0 && *hi <= kDynamicRange * *lo;
}

// Grid samples a group's model starts from: the group's stretch and one grid
// point beyond either end, at most about kMaxGridSamples of them evenly
// spread over a finely resolved stretch.
constexpr std::size_t kMaxGridSamples = 32;

ResponseSamples grid_samples(const SweepResult& result, const std::vector<ReviewPlace>& places, GridSpan span) {
  const std::size_t n = result.rpm.size();
  const std::size_t lo = span.lo > 0 ? span.lo - 1 : 0, hi = std::min(n - 1, span.hi + 1);
  const std::size_t stride = (hi - lo) / kMaxGridSamples + 1;
  ResponseSamples s;
  for (std::size_t i = lo;; i = std::min(hi, i + stride)) {
    s.rpm.push_back(result.rpm[i]);
    s.responses.push_back(grid_responses(result, places, i));
    if (i == hi) break;
  }
  return s;
}

// One peak of one place to refine.
struct PeakTask {
  std::size_t place;  // into the review's places
  const std::vector<double>* ael;
  GridPeak peak;
};

// Solves at a speed once, however many threads ask for it.
class RememberedSolves {
 public:
  explicit RememberedSolves(SpeedSolver& solver) : solver_(solver) {}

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
        mine.set_value(solver_.solve(rpm, static_cast<int>(TaskPool::worker())));
      } catch (...) {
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

int SweepReview::failures() const {
  int n = 0;
  for (const ReviewedPeak& p : peaks) n += p.verdict == Verdict::kFail;
  for (const AmplitudeCheck& a : amplitudes) n += a.verdict == Verdict::kFail;
  for (const StabilityCheck& s : stability) n += s.verdict == Verdict::kFail;
  return n;
}

int SweepReview::undetermined() const {
  int n = 0;
  for (const ReviewedPeak& p : peaks) n += p.verdict == Verdict::kUndetermined;
  for (const StabilityCheck& s : stability) n += s.verdict == Verdict::kUndetermined;
  return n;
}

int SweepReview::warnings() const {
  int n = 0;
  for (const StabilityCheck& s : stability) n += s.warning;
  return n;
}

SweepReview review_sweep(const SweepResult& result, const std::optional<OperatingRange>& range,
                         const ResponseAt& response, int jobs, int shared_solves) {
  SweepReview review;
  review.range = range;
  const std::vector<ReviewPlace> places = places_of(result);
  std::vector<std::vector<double>> ael(places.size());
  std::vector<PeakTask> tasks;
  std::vector<GridSpan> spans, brackets;
  for (std::size_t p = 0; p < places.size(); ++p) {
    for (const OrbitSummary& row : rows_of(result, places[p])) ael[p].push_back(row.ael);
    for (const GridPeak& g : grid_peaks(ael[p])) {
      tasks.push_back({p, &ael[p], g});
      spans.push_back(refinement_span(ael[p], g));
      brackets.push_back(peak_bracket(ael[p].size(), g));
    }
  }
  const std::vector<std::size_t> first = first_components(places);

  // The peaks whose maxima lie in overlapping grid brackets (the peaks of one
  // mode at every place) are refined together from one model of the
  // responses over the stretches their searches need; a peak the model does
  // not verify is refined on true solves of its own.
  // Each group, and then each such peak, is refined in a task of its own: a
  // group's peaks left to the search start as soon as the group is done,
  // while other groups go on. A failure is kept with its group or peak, and
  // the first in their order is thrown.
  const std::vector<std::vector<std::size_t>> groups = overlapping_spans(brackets);
  std::vector<std::optional<RefinedPeak>> refined(tasks.size());
  std::vector<SharedRefinement> shared(groups.size());
  std::vector<std::vector<std::size_t>> members(groups.size());  // the peaks each group's model refines
  std::vector<std::exception_ptr> group_failures(groups.size()), failures(tasks.size());
  const AmplitudeOf amplitude_of = [&](std::size_t p, const Complex* c) { return semi_major_of(places[p], c); };
  const ResponsesAt responses_at = [&](double rpm) { return column_responses(response(rpm), places); };
  const auto search = [&](std::size_t t) {
    const PeakTask& task = tasks[t];
    try {
      const AmplitudeAt amplitude = [&](double rpm) { return semi_major(response(rpm), places[task.place]); };
      refined[t] = refine_peak(result.rpm, *task.ael, task.peak, amplitude);
    } catch (...) {
      failures[t] = std::current_exception();
    }
  };
  const auto refine_group = [&](std::size_t g) {
    GridSpan span = spans[groups[g].front()];
    for (std::size_t t : groups[g]) {
      span.lo = std::min(span.lo, spans[t].lo);
      span.hi = std::max(span.hi, spans[t].hi);
    }
    std::vector<PlacePeak> peaks;
    for (std::size_t t : groups[g]) {
      const std::size_t p = tasks[t].place;
      if (!within_dynamic_range(ael[p], span)) continue;
      members[g].push_back(t);
      peaks.push_back({p, first[p], component_count(places[p]), tasks[t].ael, tasks[t].peak});
    }
    if (peaks.empty()) return;
    const SharedRefinement& r = shared[g] =
        refine_together(result.rpm, peaks, grid_samples(result, places, span), amplitude_of, responses_at,
                        shared_solves < 0 ? shared_solve_budget(peaks.size()) : shared_solves);
    for (std::size_t i = 0; i < members[g].size(); ++i) {
      if (r.verified[i]) refined[members[g][i]] = r.peaks[i];
    }
  };
  const int threads = std::max(1, std::min<int>(jobs, static_cast<int>(std::min<std::size_t>(tasks.size(), 4096))));
  // The largest groups, which take the most solves one after another, start first.
  std::vector<std::size_t> by_size(groups.size());
  for (std::size_t g = 0; g < groups.size(); ++g) by_size[g] = g;
  std::stable_sort(by_size.begin(), by_size.end(),
                   [&](std::size_t a, std::size_t b) { return groups[a].size() > groups[b].size(); });
  {
    TaskPool pool(static_cast<unsigned>(threads));
    for (const std::size_t g : by_size) {
      pool.submit([&, g] {
        try {
          refine_group(g);
        } catch (...) {
          group_failures[g] = std::current_exception();
        }
        if (group_failures[g]) return;
        for (const std::size_t t : groups[g]) {
          if (!refined[t]) pool.submit([&search, t] { search(t); });
        }
      });
    }
    pool.wait();
  }
  for (std::size_t g = 0; g < groups.size(); ++g) {
    if (group_failures[g]) std::rethrow_exception(group_failures[g]);
  }
  for (std::size_t t = 0; t < tasks.size(); ++t) {
    if (failures[t]) std::rethrow_exception(failures[t]);
  }

  std::vector<ModelledSpeed> models;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const SharedRefinement& r = shared[g];
    review.further_solves += r.solves;
    if (members[g].size() == groups[g].size() && r.all_verified()) {
      for (std::size_t i = 0; i < r.peaks.size(); ++i) {
        models.push_back({r.peaks[i].rpm, &r, &r.models[r.model_of[i]]});
      }
    } else {
      ++review.groups_searched_directly;
    }
  }
  review.groups = static_cast<int>(groups.size());
  std::stable_sort(models.begin(), models.end(),
                   [](const ModelledSpeed& a, const ModelledSpeed& b) { return a.rpm < b.rpm; });
  for (std::size_t t = 0; t < tasks.size(); ++t) {
    review.peaks.push_back(reviewed(places[tasks[t].place], *refined[t], range));
  }
  if (!range) return review;
  const std::vector<double> speeds = check_speeds(result, *range, review.peaks);
  for (std::size_t p = 0; p < places.size(); ++p) {
    if (places[p].bearing) continue;
    AmplitudeCheck check{places[p], speeds.front(), -1.0, amplitude_limit(range->mcs_rpm), Verdict::kFail};
    for (double n : speeds) {
      const double a = semi_major_at(result, places, first, p, n, models, response);
      if (a > check.largest) {
        check.largest = a;
        check.rpm = n;
      }
    }
    check.verdict = 2.0 * check.largest <= check.limit ? Verdict::kPass : Verdict::kFail;
    review.amplitudes.push_back(check);
  }
  return review;
}

ResponseAt remembered_response(SpeedSolver& solver) {
  auto solves = std::make_shared<RememberedSolves>(solver);
  return [solves](double rpm) { return solves->at(rpm); };
}

ResponseAt remembered_response(const RotorModel& model, const SpeedTables& tables, ElementModel element_model,
                               int jobs) {
  auto solver = std::make_shared<SpeedSolver>(model, tables, element_model, jobs > 0 ? jobs : default_sweep_jobs());
  auto solves = std::make_shared<RememberedSolves>(*solver);
  return [solver, solves](double rpm) { return solves->at(rpm); };
}

}  // namespace kormal::sweep
