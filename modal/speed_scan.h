#pragma once
// The modes at a list of speeds, the speeds shared out over worker threads in
// chains of eight neighbouring speeds: each speed of a chain after its first
// follows the modes of the speed before (refined at the new speed without a
// new iteration), and where they cannot be followed iterates from their
// eigenvectors. The chains depend on the speeds' places in the list only, so
// the results do not depend on the threads.

#include <cstddef>
#include <functional>
#include <vector>

#include "base/parallel.h"
#include "modal/modal_solver.h"
#include "modal/mode_following.h"
#include "modal/reduced_rotor.h"

namespace kormal::modal {

struct SpeedModes {
  double rpm = 0.0;
  double omega = 0.0;  // [rad/s]
  EigenStatus status = EigenStatus::kOk;
  ModalResult result;
};

// Called (from one thread at a time) after each speed with the number done.
using ScanProgress = std::function<void(std::size_t done, std::size_t total)>;

// Speeds per chain: a list of speeds split where a multiple of it begins
// gives the same results part by part as whole.
inline constexpr std::size_t kScanChain = 8;

// omega(rpm) converts a speed; jobs >= 1 threads.
std::vector<SpeedModes> scan_speeds(const ReducedRotor& rotor, const std::vector<double>& rpm,
                                    double (*omega)(double), const ModalSettings& settings, int jobs,
                                    const ScanProgress& progress = {});

// The modes at one angular speed; with a workspace, the solve starts from what
// the workspace's previous solve left there.
SpeedModes modes_at(const ReducedRotor& rotor, double omega, const ModalSettings& settings,
                    ShiftInvertWorkspace* workspace = nullptr);

// What a chain of speeds carries from one speed to the next: the previous
// speed's eigenpairs (every one the iteration wanted) and the storage of the
// iteration and of the following.
struct ScanChain {
  ShiftInvertWorkspace iteration;
  FollowWorkspace following;
  std::vector<Eigenpair> previous;
};

// The modes at the chain's next speed: followed from the previous speed's
// where they converge with the completeness checks, otherwise a solve from
// their eigenvectors (result.followed tells which).
SpeedModes modes_next(const ReducedRotor& rotor, double omega, const ModalSettings& settings, ScanChain& chain);

}  // namespace kormal::modal
