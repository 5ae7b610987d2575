#include "modal/dense_quadratic.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "modal/lapack.h"

namespace kormal::modal {
namespace {

// Scaling lambda = w0 mu with w0 = sqrt(|K| / |M|) and the whole equation
// divided by |K| brings the three coefficient matrices to unit size, so that
// the eigenvalues of interest and the test for infinite ones do not depend on
// the units.
struct Scaling {
  double w0 = 1.0;
  double mass = 1.0;
  double damping = 1.0;
  double stiffness = 1.0;
};

Scaling scaling_of(const QuadraticProblem& p) {
  Scaling s;
  const double mk = largest_entry(p.stiffness);
  const double mm = largest_entry(p.mass);
  if (mk > 0.0 && mm > 0.0) {
    s.w0 = std::sqrt(mk / mm);
    s.mass = 1.0 / mm;
    s.damping = s.w0 / mk;
    s.stiffness = 1.0 / mk;
  }
  return s;
}

// A = [0 I; -K -D], B = [I 0; 0 M] in the scaled variable, column-major 2n x 2n.
void first_order_form(const QuadraticProblem& p, const Scaling& s, std::vector<double>& a,
                      std::vector<double>& b) {
  const int n = p.size();
  const std::size_t n2 = 2 * static_cast<std::size_t>(n);
  a.assign(n2 * n2, 0.0);
  b.assign(n2 * n2, 0.0);
  auto at = [n2](std::vector<double>& x, std::size_t r, std::size_t c) -> double& {
    return x[r + c * n2];
  };
  for (int i = 0; i < n; ++i) {
    const std::size_t ui = static_cast<std::size_t>(i);
    const std::size_t un = static_cast<std::size_t>(n);
    at(a, ui, un + ui) = 1.0;
    at(b, ui, ui) = 1.0;
    const int m = p.stiffness.m;
    for (int j = std::max(0, i - m); j <= std::min(n - 1, i + m); ++j) {
      const std::size_t uj = static_cast<std::size_t>(j);
      at(a, un + ui, uj) = -s.stiffness * p.stiffness.at(i, j);
      at(a, un + ui, un + uj) = -s.damping * p.damping.at(i, j);
      at(b, un + ui, un + uj) = s.mass * p.mass.at(i, j);
    }
  }
}

}  // namespace

EigenStatus solve_dense(const QuadraticProblem& problem, EigenResult& result) {
  result = EigenResult{};
  const int n = problem.size();
  if (n == 0) return EigenStatus::kOk;
  const Scaling s = scaling_of(problem);
  std::vector<double> a, b;
  first_order_form(problem, s, a, b);

  const int n2 = 2 * n;
  std::vector<double> alphar(static_cast<std::size_t>(n2)), alphai(alphar.size()),
      beta(alphar.size());
  std::vector<double> vr(static_cast<std::size_t>(n2) * static_cast<std::size_t>(n2));
  const int one = 1;
  double query = 0.0;
  int lwork = -1;
  int info = 0;
  dggev_("N", "V", &n2, a.data(), &n2, b.data(), &n2, alphar.data(), alphai.data(), beta.data(),
         nullptr, &one, vr.data(), &n2, &query, &lwork, &info);
  if (info != 0) return EigenStatus::kLapackFailure;
  lwork = static_cast<int>(query);
  std::vector<double> work(static_cast<std::size_t>(lwork));
  dggev_("N", "V", &n2, a.data(), &n2, b.data(), &n2, alphar.data(), alphai.data(), beta.data(),
         nullptr, &one, vr.data(), &n2, work.data(), &lwork, &info);
  if (info != 0) return EigenStatus::kLapackFailure;

  // In the scaled form the coefficient matrices have unit size: an eigenvalue
  // beyond 1e9 is the image of a massless degree of freedom, and alpha and
  // beta both negligible mean a singular pencil.
  constexpr double kInfinite = 1e9;
  constexpr double kNegligible = 1e-13;
  auto column = [&](int j, int i) {
    return vr[static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * static_cast<std::size_t>(n2)];
  };
  for (int j = 0; j < n2; ++j) {
    const std::size_t uj = static_cast<std::size_t>(j);
    const double mag = std::hypot(alphar[uj], alphai[uj]);
    if (mag < kNegligible && std::fabs(beta[uj]) < kNegligible) return EigenStatus::kSingularPencil;
    if (mag > kInfinite * std::fabs(beta[uj])) {
      ++result.infinite;
      continue;
    }
    if (alphai[uj] < 0.0) continue;  // the conjugate of the previous column's pair
    Eigenpair e;
    e.lambda = cplx(alphar[uj], alphai[uj]) / beta[uj] * s.w0;
    e.shape.resize(static_cast<std::size_t>(n));
    const bool pair = alphai[uj] > 0.0 && j + 1 < n2;
    for (int i = 0; i < n; ++i) {
      e.shape[static_cast<std::size_t>(i)] =
          pair ? cplx(column(j, i), column(j + 1, i)) : cplx(column(j, i), 0.0);
    }
    result.pairs.push_back(std::move(e));
  }
  return EigenStatus::kOk;
}

}  // namespace kormal::modal
