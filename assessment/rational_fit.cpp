#include "assessment/rational_fit.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>

namespace kormal::assessment {
namespace {

using Index = Eigen::Index;

// The singular values of the scaled components below this fraction of the
// largest are dropped: the solves round every response to single precision,
// and the directions of that rounding noise are not fitted.
constexpr double kRank = 1e-6;
// Residuals within this factor of the tolerance are checked with the weights
// from the singular value decomposition of the Loewner matrix.
constexpr double kExactWeights = 10.0;
constexpr double kGramFloor = 1e-6;

}  // namespace

RationalFit RationalFit::greedy_fit(const std::vector<double>& x, const std::vector<std::vector<Complex>>& values,
                                    double tolerance, std::size_t max_support, bool scale,
                                    const std::vector<std::vector<Complex>>* judged_by) {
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
    unit[c] = largest > 0.0 && scale ? 1.0 / largest : 1.0;
    for (const Complex& v : values[c]) r.means_[c] += v;
    r.means_[c] /= static_cast<double>(m);
  }
  r.values_.assign(nc, {});

  std::vector<bool> support(m, false);
  std::vector<std::size_t> chosen;
  // The current model at every sample.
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

  // The columns of the Loewner matrix over every row (c, i), zero in the rows
  // of support points, and their Gram matrix G = L^H L, both updated as
  // support points are added: a greedy step then costs one new column and an
  // eigen-solve of the small G instead of a factorisation of L. G squares the
  // condition of L, which is good enough to choose the support points; the
  // final weights come from the singular vector of L itself.
  const std::size_t rows = m * nc;
  std::vector<Eigen::VectorXcd> columns;
  Eigen::MatrixXcd gram(0, 0);
  const auto row = [&](std::size_t c, std::size_t i) { return static_cast<Index>(c * m + i); };

  const auto set_model = [&](const Eigen::VectorXcd& w) {
    const std::size_t n = chosen.size();
    r.support_.assign(n, 0.0);
    r.weights_.assign(n, Complex(0.0, 0.0));
    for (std::size_t k = 0; k < n; ++k) {
      r.support_[k] = t[chosen[k]];
      r.weights_[k] = w(static_cast<Index>(k));
    }
    for (std::size_t c = 0; c < nc; ++c) {
      r.values_[c].assign(n, Complex(0.0, 0.0));
      for (std::size_t k = 0; k < n; ++k) r.values_[c][k] = values[c][chosen[k]];
    }
    r.evaluate(x, model);
  };

  const auto smallest_singular_vector = [&]() -> Eigen::VectorXcd {
    std::vector<Index> kept;
    for (std::size_t c = 0; c < nc; ++c) {
      for (std::size_t i = 0; i < m; ++i) if (!support[i]) kept.push_back(row(c, i));
    }
    Eigen::MatrixXcd loewner(static_cast<Index>(kept.size()), static_cast<Index>(chosen.size()));
    for (std::size_t k = 0; k < chosen.size(); ++k) {
      for (std::size_t q = 0; q < kept.size(); ++q) {
        loewner(static_cast<Index>(q), static_cast<Index>(k)) = columns[k](kept[q]);
      }
    }
    const Index n = static_cast<Index>(chosen.size());
    if (loewner.rows() <= n) {
      const Eigen::JacobiSVD<Eigen::MatrixXcd> svd(loewner, Eigen::ComputeFullV);
      return svd.matrixV().col(n - 1);
    }
    // L = QR: L and its small triangular factor R have the same right
    // singular vectors, and the factorisation of the tall L costs far less
    // than Jacobi rotations over all its rows.
    const Eigen::HouseholderQR<Eigen::MatrixXcd> qr(loewner);
    const Eigen::MatrixXcd r = qr.matrixQR().topRows(n).triangularView<Eigen::Upper>();
    const Eigen::JacobiSVD<Eigen::MatrixXcd> svd(r, Eigen::ComputeFullV);
    return svd.matrixV().col(n - 1);
  };

  // The residual that decides whether to go on: of `values`, or of the
  // components `judged_by` with the same support points and weights, each
  // in units of its largest sample.
  // The terms w_k / (t_i - t_k) and the denominators at the samples are the
  // same for every component judged.
  std::vector<Complex> terms;
  std::vector<Complex> denominators(m);
  const auto judged = [&] {
    if (!judged_by || chosen.empty()) return r.residual_;
    const std::size_t n = chosen.size();
    terms.assign(m * n, Complex(0.0, 0.0));
    for (std::size_t i = 0; i < m; ++i) {
      if (support[i]) continue;
      Complex denominator(0.0, 0.0);
      for (std::size_t k = 0; k < n; ++k) {
        const Complex q = r.weights_[k] / (t[i] - t[chosen[k]]);
        terms[i * n + k] = q;
        denominator += q;
      }
      denominators[i] = denominator;
    }
    double worst = 0.0;
    for (const std::vector<Complex>& f : *judged_by) {
      double largest = 0.0;
      for (const Complex& v : f) largest = std::max(largest, std::abs(v));
      if (largest == 0.0) continue;
      for (std::size_t i = 0; i < m; ++i) {
        if (support[i]) continue;
        Complex numerator(0.0, 0.0);
        for (std::size_t k = 0; k < n; ++k) numerator += terms[i * n + k] * f[chosen[k]];
        worst = std::max(worst, std::abs(f[i] - numerator / denominators[i]) / largest);
      }
    }
    return worst;
  };

  std::size_t next = 0;
  r.residual_ = largest_residual(next);
  double go_on = r.residual_;
  // Whether the weights are those of the singular vector of L for the
  // support points chosen.
  bool exact = false;
  while (go_on > tolerance && chosen.size() < max_support && chosen.size() + 3 <= m) {
    const std::size_t j = next, n = chosen.size() + 1;
    // The rows of the new support point leave the least-squares problem.
    for (std::size_t c = 0; c < nc; ++c) {
      for (std::size_t a = 0; a + 1 < n; ++a) {
        for (std::size_t b = 0; b + 1 < n; ++b) {
          gram(static_cast<Index>(a), static_cast<Index>(b)) -=
              std::conj(columns[a](row(c, j))) * columns[b](row(c, j));
        }
      }
      for (Eigen::VectorXcd& col : columns) col(row(c, j)) = 0.0;
    }
    support[j] = true;
    chosen.push_back(j);
    Eigen::VectorXcd col = Eigen::VectorXcd::Zero(static_cast<Index>(rows));
    for (std::size_t c = 0; c < nc; ++c) {
      for (std::size_t i = 0; i < m; ++i) {
        if (!support[i]) col(row(c, i)) = (values[c][i] - values[c][j]) * unit[c] / (t[i] - t[j]);
      }
    }
    gram.conservativeResize(static_cast<Index>(n), static_cast<Index>(n));
    for (std::size_t a = 0; a + 1 < n; ++a) {
      const Complex g = columns[a].dot(col);  // conjugates the first
      gram(static_cast<Index>(a), static_cast<Index>(n - 1)) = g;
      gram(static_cast<Index>(n - 1), static_cast<Index>(a)) = std::conj(g);
    }
    gram(static_cast<Index>(n - 1), static_cast<Index>(n - 1)) = col.squaredNorm();
    columns.push_back(std::move(col));
    const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXcd> eigen(gram);
    set_model(eigen.eigenvectors().col(0));
    exact = false;
    r.residual_ = largest_residual(next);
    go_on = judged();
    // Near the tolerance, or once the residual is small enough for the
    // squared condition of G to matter, the weights and the residual that
    // decides whether to go on come from L.
    if (go_on <= std::max(kExactWeights * tolerance, kGramFloor)) {
      set_model(smallest_singular_vector());
      exact = true;
      r.residual_ = largest_residual(next);
      go_on = judged();
    }
  }
  if (!chosen.empty() && !exact) {
    set_model(smallest_singular_vector());
    r.residual_ = largest_residual(next);
  }
  return r;
}

RationalFit RationalFit::fit(const std::vector<double>& x, const std::vector<std::vector<Complex>>& values,
                             double tolerance, std::size_t max_support) {
  const std::size_t m = x.size(), nc = values.size();
  if (m == 0 || nc <= 2) return greedy_fit(x, values, tolerance, max_support, true);
  // The components in units of their largest samples, S = U Sigma V^H: the
  // columns of U Sigma whose singular values exceed kRank of the largest
  // span the components to within that, and a denominator that fits them
  // fits every component. The model then interpolates the components
  // themselves at the support points it chose.
  Eigen::MatrixXcd scaled(static_cast<Index>(m), static_cast<Index>(nc));
  for (std::size_t c = 0; c < nc; ++c) {
    double largest = 0.0;
    for (const Complex& v : values[c]) largest = std::max(largest, std::abs(v));
    const double unit = largest > 0.0 ? 1.0 / largest : 1.0;
    for (std::size_t i = 0; i < m; ++i) scaled(static_cast<Index>(i), static_cast<Index>(c)) = values[c][i] * unit;
  }
  const Eigen::JacobiSVD<Eigen::MatrixXcd> svd(scaled, Eigen::ComputeThinU);
  const Eigen::VectorXd& sigma = svd.singularValues();
  std::vector<std::vector<Complex>> reduced;
  for (Index j = 0; j < sigma.size(); ++j) {
    if (!(sigma(j) > kRank * sigma(0))) break;
    std::vector<Complex> g(m);
    for (std::size_t i = 0; i < m; ++i) g[i] = svd.matrixU()(static_cast<Index>(i), j) * sigma(j);
    reduced.push_back(std::move(g));
  }
  if (reduced.empty()) return greedy_fit(x, values, tolerance, max_support, true);
  RationalFit r = greedy_fit(x, reduced, tolerance, max_support, false, &values);
  RationalFit full = greedy_fit(x, values, tolerance, 0, true);  // the means, the scaling of the variable
  full.support_ = r.support_;
  full.weights_ = r.weights_;
  for (std::size_t c = 0; c < nc; ++c) {
    full.values_[c].clear();
    for (double s : r.support_) {
      const std::size_t i = static_cast<std::size_t>(
          std::find_if(x.begin(), x.end(), [&](double xi) { return (xi - full.center_) / full.half_width_ == s; }) -
          x.begin());
      full.values_[c].push_back(values[c][i]);
    }
  }
  std::vector<std::vector<Complex>> modelled(nc, std::vector<Complex>(m));
  full.evaluate(x, modelled);
  full.residual_ = 0.0;
  for (std::size_t c = 0; c < nc; ++c) {
    double largest = 0.0;
    for (const Complex& v : values[c]) largest = std::max(largest, std::abs(v));
    if (largest == 0.0) continue;
    for (std::size_t i = 0; i < m; ++i) {
      full.residual_ = std::max(full.residual_, std::abs(values[c][i] - modelled[c][i]) / largest);
    }
  }
  return full;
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

std::size_t RationalFit::terms(double x, std::vector<Complex>& q, Complex& denominator) const {
  const std::size_t n = support_.size();
  const double t = (x - center_) / half_width_;
  for (std::size_t k = 0; k < n; ++k) {
    if (t == support_[k]) return k;
  }
  q.resize(n);
  denominator = Complex(0.0, 0.0);
  for (std::size_t k = 0; k < n; ++k) {
    q[k] = weights_[k] / (t - support_[k]);
    denominator += q[k];
  }
  return n;
}

void RationalFit::evaluate(const std::vector<double>& x, std::vector<std::vector<Complex>>& out) const {
  const std::size_t nc = means_.size(), n = support_.size();
  std::vector<Complex> q;
  Complex denominator;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (n == 0) {
      for (std::size_t c = 0; c < nc; ++c) out[c][i] = means_[c];
      continue;
    }
    const std::size_t on = terms(x[i], q, denominator);
    for (std::size_t c = 0; c < nc; ++c) {
      if (on < n) {
        out[c][i] = values_[c][on];
        continue;
      }
      Complex numerator(0.0, 0.0);
      for (std::size_t k = 0; k < n; ++k) numerator += q[k] * values_[c][k];
      out[c][i] = numerator / denominator;
    }
  }
}

}  // namespace kormal::assessment
