#include "tools/sweep_review.h"

#include <algorithm>
#include <map>
#include <memory>

#include "assessment/amplitude_limit.h"
#include "assessment/grid_peaks.h"

namespace kormal::tools {
namespace {

using namespace assessment;

const std::vector<OrbitSummary>& rows_of(const SweepResult& r, const ReviewPlace& p) {
  return p.bearing ? r.bearing_rows[p.index] : r.node_rows[p.index];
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

// The semi-major axis of `place` at `rpm`: from the sweep when it is one of
// its speeds, else solved.
double semi_major_at(const SweepResult& result, const ReviewPlace& place, double rpm, const ResponseAt& response) {
  const auto at = std::lower_bound(result.rpm.begin(), result.rpm.end(), rpm);
  if (at != result.rpm.end() && *at == rpm) {
    return rows_of(result, place)[static_cast<std::size_t>(at - result.rpm.begin())].ael;
  }
  return rows_of(response(rpm), place)[0].ael;
}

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
  return n;
}

int SweepReview::undetermined() const {
  int n = 0;
  for (const ReviewedPeak& p : peaks) n += p.verdict == Verdict::kUndetermined;
  return n;
}

SweepReview review_sweep(const SweepResult& result, const std::optional<OperatingRange>& range,
                         const ResponseAt& response) {
  SweepReview review;
  review.range = range;
  for (const ReviewPlace& place : places_of(result)) {
    const std::vector<OrbitSummary>& rows = rows_of(result, place);
    std::vector<double> ael(rows.size());
    for (std::size_t s = 0; s < rows.size(); ++s) ael[s] = rows[s].ael;
    const AmplitudeAt amplitude = [&](double rpm) { return rows_of(response(rpm), place)[0].ael; };
    for (const GridPeak& g : grid_peaks(ael)) {
      review.peaks.push_back(reviewed(place, refine_peak(result.rpm, ael, g, amplitude), range));
    }
  }
  if (!range) return review;
  const std::vector<double> speeds = check_speeds(result, *range, review.peaks);
  for (const ReviewPlace& place : places_of(result)) {
    if (place.bearing) continue;
    AmplitudeCheck check{place, speeds.front(), -1.0, amplitude_limit(range->mcs_rpm), Verdict::kFail};
    for (double n : speeds) {
      const double a = semi_major_at(result, place, n, response);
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

ResponseAt remembered_response(const RotorModel& model, const SpeedTables& tables, ElementModel element_model) {
  auto solved = std::make_shared<std::map<double, SweepResult>>();
  return [&model, &tables, solved, element_model](double rpm) {
    const auto it = solved->find(rpm);
    if (it != solved->end()) return it->second;
    SweepResult r = sweep(model, tables, {rpm}, {}, 1, element_model);
    solved->emplace(rpm, r);
    return r;
  };
}

}  // namespace kormal::tools
