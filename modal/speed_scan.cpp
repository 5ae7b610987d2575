#include "modal/speed_scan.h"

#include <algorithm>
#include <mutex>

namespace kormal::modal {

SpeedModes modes_at(const ReducedRotor& rotor, double omega, const ModalSettings& settings,
                    ShiftInvertWorkspace* workspace) {
  SpeedModes s;
  s.omega = omega;
  const QuadraticProblem p = problem_at(rotor, omega);
  s.status = solve_modes(p, rotor.shaft_dofs, settings, s.result, workspace);
  return s;
}

SpeedModes modes_next(const ReducedRotor& rotor, double omega, const ModalSettings& settings, ScanChain& chain) {
  SpeedModes s;
  s.omega = omega;
  const QuadraticProblem p = problem_at(rotor, omega);
  if (!chain.previous.empty() && settings.solver != SolverChoice::kDense) {
    FollowSettings follow;
    follow.wanted = iteration_count(settings);
    follow.reported = 2 * settings.count;
    EigenResult eigen;
    const FollowOutcome outcome = follow_modes(rotor, omega, p, chain.previous, follow, chain.following, eigen);
    if (outcome == FollowOutcome::kConverged) {
      s.status = report_modes(p, rotor.shaft_dofs, settings, eigen, false, s.result);
      if (s.status == EigenStatus::kOk) {
        s.result.followed = true;
        chain.previous = std::move(eigen.pairs);
        return s;
      }
    }
    // A value from outside the previous speed's set means their eigenvectors
    // may lack this speed's: the iteration then starts afresh.
    chain.iteration.start_from(outcome == FollowOutcome::kNewcomer ? std::vector<Eigenpair>{} : chain.previous);
  }
  chain.following.carried = 0;
  s.status = solve_modes(p, rotor.shaft_dofs, settings, s.result, &chain.iteration, &chain.previous);
  return s;
}

std::vector<SpeedModes> scan_speeds(const ReducedRotor& rotor, const std::vector<double>& rpm,
                                    double (*omega)(double), const ModalSettings& settings, int jobs,
                                    const ScanProgress& progress) {
  // Long enough chains for most solves to start from their neighbour, short
  // enough to give every core a chain in a scan of 50 speeds.
  std::vector<SpeedModes> out(rpm.size());
  const std::size_t chains = (rpm.size() + kScanChain - 1) / kScanChain;
  std::mutex guard;
  std::size_t done = 0;
  parallel_for(chains, static_cast<unsigned>(std::max(jobs, 1)), [&](std::size_t c, unsigned) {
    const std::size_t last = std::min(rpm.size(), (c + 1) * kScanChain);
    ScanChain chain;
    for (std::size_t i = c * kScanChain; i < last; ++i) {
      out[i] = modes_next(rotor, omega(rpm[i]), settings, chain);
      out[i].rpm = rpm[i];
      const std::lock_guard<std::mutex> lock(guard);
      ++done;
      if (progress) progress(done, rpm.size());
    }
  });
  return out;
}

}  // namespace kormal::modal
