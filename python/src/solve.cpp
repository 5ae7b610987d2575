#include "solve.h"

#include <pybind11/pybind11.h>

#include <algorithm>
#include <chrono>

#include "base/errors.h"
#include "model/preparation.h"
#include "report/solver_messages.h"
#include "modal/critical_speeds.h"
#include "sweep/stability_review.h"
#include "textio/csv.h"

namespace kormal::python {
namespace {

std::string at_speed(const std::string& message, double rpm) {
  return message + " (at " + kormal::number_shortest(rpm) + " rpm)";
}

// The rows of PART (a sweep of a run of speeds) after those of INTO.
void append(kormal::sweep::SweepResult& into, kormal::sweep::SweepResult&& part) {
  if (into.rpm.empty()) {
    into = std::move(part);
    return;
  }
  into.rpm.insert(into.rpm.end(), part.rpm.begin(), part.rpm.end());
  const auto join = [](auto& to, auto& from) {
    for (std::size_t i = 0; i < to.size(); ++i) to[i].insert(to[i].end(), from[i].begin(), from[i].end());
  };
  join(into.node_rows, part.node_rows);
  join(into.bearing_rows, part.bearing_rows);
  join(into.journal_rows, part.journal_rows);
  join(into.housing_rows, part.housing_rows);
}

std::vector<double> slice(const std::vector<double>& v, std::size_t first, std::size_t count) {
  const auto begin = v.begin() + static_cast<std::ptrdiff_t>(first);
  return {begin, begin + static_cast<std::ptrdiff_t>(count)};
}

kormal::sweep::SweepResult sweep_in_runs(kormal::sweep::SpeedSolver& solver, const std::vector<double>& rpm) {
  kormal::sweep::SweepResult out;
  in_runs(rpm.size(), solver.threads(), [&](std::size_t first, std::size_t count) {
    append(out, kormal::sweep::sweep(solver, slice(rpm, first, count)));
  });
  if (rpm.empty()) out = kormal::sweep::sweep(solver, rpm);
  return out;
}

}  // namespace

void in_runs(std::size_t total, int threads, const std::function<void(std::size_t, std::size_t)>& step) {
  using Clock = std::chrono::steady_clock;
  constexpr auto kRunTime = std::chrono::milliseconds(200);
  std::size_t run = static_cast<std::size_t>(std::max(threads, 1));
  for (std::size_t first = 0; first < total;) {
    const std::size_t count = std::min(run, total - first);
    const Clock::time_point start = Clock::now();
    step(first, count);
    first += count;
    if (Clock::now() - start < kRunTime) run *= 2;
    pybind11::gil_scoped_acquire held;
    if (PyErr_CheckSignals() != 0) throw pybind11::error_already_set();
  }
}

kormal::modal::ModalAnalysis modes_in_runs(const RotorModel& model, const SpeedTables& tables, const std::vector<double>& rpm,
                                   const modal::ModalSettings& settings, int jobs, ElementModel element_model) {
  kormal::modal::ModalAnalysis out;
  out.rotor = modal::reduce_rotor(model, prepare(model), element_model, tables);
  const int threads = thread_count(jobs);
  // Runs of whole chains of the scan: the same results as one scan of every
  // speed, the tool's.
  const std::size_t chain = modal::kScanChain;
  in_runs((rpm.size() + chain - 1) / chain, threads, [&](std::size_t first_chain, std::size_t chains) {
    const std::size_t first = first_chain * chain;
    const std::size_t count = std::min(chains * chain, rpm.size() - first);
    std::vector<modal::SpeedModes> part =
        modal::scan_speeds(out.rotor, slice(rpm, first, count), angular_speed, settings, threads);
    for (modal::SpeedModes& s : part) {
      if (s.status != modal::EigenStatus::kOk) {
        throw SolverFailure(kormal::concat({"at ", kormal::number_shortest(s.rpm), " rpm: ",
                                           modal::status_text(s.status)}));
      }
      out.scan.push_back(std::move(s));
    }
  });
  out.critical = modal::critical_speeds(out.rotor, out.scan, settings, threads);
  return out;
}

ElementModel element_model_option(const std::string& model_name) {
  try {
    return parse_element_model(model_name);
  } catch (const InputError&) {
    throw pybind11::value_error("model=\"" + model_name + "\": expected \"legacy\" or \"textbook\"");
  }
}

void solve_at(const RotorModel& model, double rpm, ElementModel element_model, SolutionVectors& solution) {
  const BandSolveStatus status = solve_forced_response(model, prepare(model), angular_speed(rpm), solution, element_model);
  if (!status.solved()) throw SolverFailure(at_speed(solver_failure_text(status), rpm));
}

int thread_count(int jobs) { return jobs > 0 ? jobs : kormal::sweep::default_sweep_jobs(); }

kormal::sweep::SweepResult sweep_nodes(const RotorModel& model, const SpeedTables& tables, const std::vector<double>& rpm,
                               const std::vector<int>& nodes, int jobs, ElementModel element_model) {
  try {
    kormal::sweep::SpeedSolver solver(model, tables, element_model, thread_count(jobs), nodes);
    return sweep_in_runs(solver, rpm);
  } catch (const kormal::sweep::SweepSolverFailure& e) {
    throw SolverFailure(at_speed(e.what(), e.rpm()));
  }
}

ReviewedSweep sweep_and_review(const RotorModel& model, const SpeedTables& tables, const std::vector<double>& rpm,
                               const std::vector<int>& nodes, int jobs, ElementModel element_model,
                               const std::optional<assessment::OperatingRange>& range) {
  const int threads = thread_count(jobs);
  try {
    kormal::sweep::SpeedSolver solver(model, tables, element_model, threads, nodes);
    ReviewedSweep out;
    out.result = sweep_in_runs(solver, rpm);
    out.review = kormal::sweep::review_sweep(out.result, range, kormal::sweep::remembered_response(solver), threads);
    kormal::sweep::review_stability(out.review, model, tables, element_model, threads);
    return out;
  } catch (const kormal::sweep::SweepSolverFailure& e) {
    throw SolverFailure(at_speed(e.what(), e.rpm()));
  }
}

}  // namespace kormal::python
