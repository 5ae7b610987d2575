#include "modal/speed_scan.h"

#include <exception>
#include <mutex>

namespace kormal::modal {

SpeedModes modes_at(const ReducedRotor& rotor, double omega, const ModalSettings& settings) {
  SpeedModes s;
  s.omega = omega;
  const QuadraticProblem p = problem_at(rotor, omega);
  s.status = solve_modes(p, rotor.shaft_dofs, settings, s.result);
  return s;
}

void parallel_for(std::size_t count, int jobs, const std::function<void(std::size_t)>& body) {
  // An exception (exhausted memory) must not leave a worker: the first one is
  // kept and rethrown after the loop.
  std::exception_ptr failure;
  std::mutex guard;
  const long long n = static_cast<long long>(count);
#pragma omp parallel for schedule(dynamic, 1) num_threads(jobs < 1 ? 1 : jobs)
  for (long long i = 0; i < n; ++i) {
    try {
      body(static_cast<std::size_t>(i));
    } catch (...) {
      const std::lock_guard<std::mutex> lock(guard);
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);
}

std::vector<SpeedModes> scan_speeds(const ReducedRotor& rotor, const std::vector<double>& rpm,
                                    double (*omega)(double), const ModalSettings& settings, int jobs,
                                    const ScanProgress& progress) {
  std::vector<SpeedModes> out(rpm.size());
  std::mutex guard;
  std::size_t done = 0;
  parallel_for(rpm.size(), jobs, [&](std::size_t i) {
    out[i] = modes_at(rotor, omega(rpm[i]), settings);
    out[i].rpm = rpm[i];
    const std::lock_guard<std::mutex> lock(guard);
    ++done;
    if (progress) progress(done, rpm.size());
  });
  return out;
}

}  // namespace kormal::modal
