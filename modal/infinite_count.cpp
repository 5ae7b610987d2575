#include "modal/infinite_count.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include <Eigen/Sparse>
#include <Eigen/SparseQR>

namespace kormal::modal {
namespace {

bool row_is_zero(const RealBand& b, int r) {
  for (int c = std::max(0, r - b.m); c <= std::min(b.n - 1, r + b.m); ++c) {
    if (b.a[b.offset(r, c)] != 0.0) return false;
  }
  return true;
}

}  // namespace

int infinite_eigenvalue_count(const QuadraticProblem& problem) {
  const int n = problem.size();
  std::vector<int> local(static_cast<std::size_t>(n), -1);
  int b = 0;
  for (int r = 0; r < n; ++r) {
    if (row_is_zero(problem.mass, r)) local[static_cast<std::size_t>(r)] = b++;
  }
  if (b == 0) return 0;

  std::vector<Eigen::Triplet<double>> entries;
  const RealBand& d = problem.damping;
  for (int r = 0; r < n; ++r) {
    const int lr = local[static_cast<std::size_t>(r)];
    if (lr < 0) continue;
    for (int c = std::max(0, r - d.m); c <= std::min(n - 1, r + d.m); ++c) {
      const int lc = local[static_cast<std::size_t>(c)];
      const double v = d.a[d.offset(r, c)];
      if (lc >= 0 && v != 0.0) entries.emplace_back(lr, lc, v);
    }
  }
  if (entries.empty()) return 2 * b;
  Eigen::SparseMatrix<double> dbb(b, b);
  dbb.setFromTriplets(entries.begin(), entries.end());
  dbb.makeCompressed();
  Eigen::SparseQR<Eigen::SparseMatrix<double>, Eigen::COLAMDOrdering<int>> qr(dbb);
  return 2 * b - static_cast<int>(qr.rank());
}

}  // namespace kormal::modal
