#include "assessment/rational_fit.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>

namespace kormal::assessment {

RationalFit RationalFit::fit(const std::vector<double>& x, const std::vector<std::vector<Complex>>& values,
                             double tolerance, std::size_t max_support) {
  RationalFit r;
  const std::size_t m = x.size(), nc = values.size();
  if (m == 0) return r;
  const auto [lo, hi] = std::minmax_element(x.begin(), x.end());
  r.center_ = 0.5 * (*lo + *hi);
  r.half_width_ = *hi > *lo ? 0.5 * (*hi - *lo) : 1.0;
  std::vector<double> t(m);
  for (std::size_t i = 0; i < m; ++i) t[i] = (x[i] - r.center_) / r.half_width_;

  // Each component in units of its largest sample; a component that is zero
  // everywhere stays zero.
  std::vector<double> unit(nc, 1.0);
  r.means_.assign(nc, Complex(0.0, 0.0));
  for (std::size_t c = 0; c < nc; ++c) {
    double largest = 0.0;
    for (const Complex& v : values[c]) largest = std::max(largest, std::abs(v));
    unit[c] = largest > 0.0 ? 1.0 / largest : 1.0;
    for (const Complex& v : values[c]) r.means_[c] += v;
    r.means_[c] /= static_cast<double>(m);
  }
  r.values_.assign(nc, {});

  std::vector<bool> support(m, false);
  std::vector<std::size_t> chosen;
  // The current model at every sample, in units of each component.
  std::vector<std::vector<Complex>> model(nc, std::vector<Complex>(m));
  for (std::size_t c = 0; c < nc; ++c) std::fill(model[c].begin(), model[c].end(), r.means_[c]);

  const auto largest_residual = [&](std::size_t& where) {
    double worst = -1.0;
    for (std::size_t i = 0; i < m; ++i) {
      if (support[i]) continue;
      for (std::size_t c = 0; c < nc; ++c) {
        const double e = std::abs(values[c][i] - model[c][i]) * unit[c];
        if (e > worst) {
          worst = e;
          where = i;
        }
      }
    }
    return std::max(worst, 0.0);
  };

  std::size_t next = 0;
  r.residual_ = largest_residual(next);
  while (r.residual_ > tolerance && chosen.size() < max_support) {
    const std::size_t n = chosen.size() + 1;
    if (n + 2 > m) break;
    support[next] = true;
    chosen.push_back(next);

    std::vector<std::size_t> rows;
    for (std::size_t i = 0; i < m; ++i) if (!support[i]) rows.push_back(i);
    Eigen::MatrixXcd loewner(static_cast<Eigen::Index>(rows.size() * nc), static_cast<Eigen::Index>(n));
    for (std::size_t c = 0; c < nc; ++c) {
      for (std::size_t a = 0; a < rows.size(); ++a) {
        const std::size_t i = rows[a];
        for (std::size_t k = 0; k < n; ++k) {
          const std::size_t j = chosen[k];
          loewner(static_cast<Eigen::Index>(c * rows.size() + a), static_cast<Eigen::Index>(k)) =
              (values[c][i] - values[c][j]) * unit[c] / (t[i] - t[j]);
        }
      }
    }
    const Eigen::JacobiSVD<Eigen::MatrixXcd> svd(loewner, Eigen::ComputeFullV);
    const Eigen::VectorXcd w = svd.matrixV().col(static_cast<Eigen::Index>(n) - 1);

    r.support_.assign(n, 0.0);
    r.weights_.assign(n, Complex(0.0, 0.0));
    for (std::size_t k = 0; k < n; ++k) {
      r.support_[k] = t[chosen[k]];
      r.weights_[k] = w(static_cast<Eigen::Index>(k));
    }
    for (std::size_t c = 0; c < nc; ++c) {
      r.values_[c].assign(n, Complex(0.0, 0.0));
      for (std::size_t k = 0; k < n; ++k) r.values_[c][k] = values[c][chosen[k]];
    }
    for (std::size_t i = 0; i < m; ++i) {
      for (std::size_t c = 0; c < nc; ++c) model[c][i] = r.at(c, x[i]);
    }
    r.residual_ = largest_residual(next);
  }
  return r;
}

Complex RationalFit::at(std::size_t c, double x) const {
  if (support_.empty()) return means_[c];
  const double t = (x - center_) / half_width_;
  Complex numerator(0.0, 0.0), denominator(0.0, 0.0);
  for (std::size_t k = 0; k < support_.size(); ++k) {
    if (t == support_[k]) return values_[c][k];
    const Complex q = weights_[k] / (t - support_[k]);
    numerator += q * values_[c][k];
    denominator += q;
  }
  return numerator / denominator;
}

}  // namespace kormal::assessment
