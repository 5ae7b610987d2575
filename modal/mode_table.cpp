#include "modal/mode_table.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numbers>

#include "modal/shift_invert.h"
#include "modal/whirl.h"

namespace kormal::modal {
namespace {

// Scales the shape so that its largest shaft translation is 1 (real); the
// whole vector when no shaft translation moves.
std::vector<cplx> normalised(const std::vector<cplx>& shape, const std::vector<NodeDofs>& nodes) {
  cplx ref(0.0, 0.0);
  for (const NodeDofs& d : nodes) {
    for (int i : {d.x, d.y}) {
      if (i >= 0 && std::abs(shape[static_cast<std::size_t>(i)]) > std::abs(ref)) {
        ref = shape[static_cast<std::size_t>(i)];
      }
    }
  }
  if (std::abs(ref) == 0.0) {
    for (const cplx& v : shape) {
      if (std::abs(v) > std::abs(ref)) ref = v;
    }
  }
  std::vector<cplx> out(shape);
  if (std::abs(ref) > 0.0) {
    for (cplx& v : out) v /= ref;
  }
  return out;
}

Mode classified(const Eigenpair& e, const std::vector<NodeDofs>& nodes, double rigid) {
  Mode m;
  m.lambda = e.lambda;
  m.shape = normalised(e.shape, nodes);
  const double re = e.lambda.real();
  const double im = e.lambda.imag();
  const double mod = std::abs(e.lambda);
  if (mod <= rigid) {
    m.kind = ModeKind::kRigidBody;
    return m;
  }
  m.damping_ratio = -re / mod;
  constexpr double kReal = 1e-10;
  if (im <= kReal * mod) {
    m.kind = ModeKind::kOverdamped;
    m.log_dec = re < 0.0 ? std::numeric_limits<double>::infinity()
                         : -std::numeric_limits<double>::infinity();
    return m;
  }
  m.frequency = im;
  m.log_dec = -2.0 * std::numbers::pi * re / im;
  m.whirl = whirl_of(m.shape, nodes);
  m.kind = oscillation_kind(m.whirl);
  return m;
}

}  // namespace

double rigid_body_limit(const QuadraticProblem& problem, bool dense) {
  constexpr double kSlowest = 1e-3;
  return dense ? std::max(kSlowest, 1e-7 * frequency_scale(problem)) : kSlowest;
}

std::vector<Mode> mode_table(const EigenResult& result, const std::vector<NodeDofs>& shaft_nodes,
                             const ModeSelection& selection) {
  std::vector<const Eigenpair*> order;
  for (const Eigenpair& e : result.pairs) {
    if (selection.max_frequency > 0.0 && e.lambda.imag() > selection.max_frequency) continue;
    order.push_back(&e);
  }
  std::stable_sort(order.begin(), order.end(), [](const Eigenpair* a, const Eigenpair* b) {
    return std::abs(a->lambda) < std::abs(b->lambda);
  });
  // A rigid-body mode is a double zero eigenvalue, which the solvers return
  // as a conjugate pair (kept once) or as two real values: one row per two
  // eigenvalues of the whole spectrum.
  std::size_t rigid = 0;
  int rigid_eigenvalues = 0;
  while (rigid < order.size() && std::abs(order[rigid]->lambda) <= selection.rigid_frequency) {
    rigid_eigenvalues += order[rigid]->lambda.imag() > 0.0 ? 2 : 1;
    ++rigid;
  }
  const std::size_t rigid_rows = static_cast<std::size_t>((rigid_eigenvalues + 1) / 2);
  order.erase(order.begin() + static_cast<std::ptrdiff_t>(rigid_rows),
              order.begin() + static_cast<std::ptrdiff_t>(rigid));
  if (order.size() > static_cast<std::size_t>(selection.count)) {
    order.resize(static_cast<std::size_t>(selection.count));
  }
  std::vector<Mode> modes;
  modes.reserve(order.size());
  for (const Eigenpair* e : order) modes.push_back(classified(*e, shaft_nodes, selection.rigid_frequency));
  std::stable_sort(modes.begin(), modes.end(), [](const Mode& a, const Mode& b) {
    if (a.frequency != b.frequency) return a.frequency < b.frequency;
    return std::abs(a.lambda) < std::abs(b.lambda);
  });
  return modes;
}

ModeKind oscillation_kind(Whirl whirl) { return whirl == Whirl::kNone ? ModeKind::kMixed : ModeKind::kWhirl; }

const char* kind_text(ModeKind kind, Whirl whirl) {
  switch (kind) {
    case ModeKind::kWhirl:
      return whirl_name(whirl);
    case ModeKind::kMixed:
      return "mixed";
    case ModeKind::kRigidBody:
      return "rigid-body";
    case ModeKind::kOverdamped:
      return "overdamped";
  }
  return "mixed";
}

}  // namespace kormal::modal
