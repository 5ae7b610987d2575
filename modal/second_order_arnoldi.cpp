#include "modal/second_order_arnoldi.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <vector>

#include <Eigen/Dense>

namespace kormal::modal {
namespace {

using Index = Eigen::Index;
using Matrix = Eigen::MatrixXd;
using MatrixMap = Eigen::Map<Eigen::MatrixXd>;

constexpr Index kBlock = 2;

// Orthogonalisation is repeated while a pass takes away more than this
// fraction of what is left; a vector that keeps shrinking over several
// passes lies in the span of the basis. (A threshold on what is left would
// drop true directions of the defective double zero of a free rotor, whose
// images are small beside the rigid-body part of the vectors.)
constexpr double kOrthogonalEnough = 0.717;
constexpr int kExtraPasses = 3;

// A defective multiple eigenvalue (a Jordan block) comes out of rounding
// split into values some root of the machine precision apart, possibly
// conjugate pairs of next to no frequency: for a Jeffcott rotor of the
// review tests 18 of the 26 wanted values lie near -1e4 1/s, several found as
// pairs with Im / |lambda| about 1e-8. Such a pair is taken as two real values
// (overdamped motion, as the dense solver finds them); a true mode this close
// to the real axis would be critically damped to twelve digits.
bool nearly_real(cplx theta) { return std::fabs(theta.imag()) <= 1e-6 * std::abs(theta); }

// The products with the tall U take its rows a few hundred at a time, so
// that a pass reads U from memory once while each of the few vectors it
// meets takes its turn on the rows in cache; each turn is a matrix-vector
// product (a matrix-matrix product would first copy the rows of U into its
// own layout, as much work as the product itself for so few vectors).
constexpr Index kRows = 256;

// x = U c.
template <typename Tall, typename Result>
void combine(const Tall& u, const Matrix& c, Result&& x) {
  for (Index i = 0; i < u.rows(); i += kRows) {
    const Index rows = std::min(kRows, u.rows() - i);
    const auto ui = u.middleRows(i, rows);
    for (Index j = 0; j < c.cols(); ++j) x.col(j).segment(i, rows).noalias() = ui * c.col(j);
  }
}

// d = U^T y.
template <typename Tall, typename Block>
void project(const Tall& u, const Block& y, Matrix& d) {
  d.setZero(u.cols(), y.cols());
  for (Index i = 0; i < u.rows(); i += kRows) {
    const Index rows = std::min(kRows, u.rows() - i);
    const auto ui = u.middleRows(i, rows);
    for (Index j = 0; j < y.cols(); ++j) d.col(j).noalias() += ui.transpose() * y.col(j).segment(i, rows);
  }
}

// y -= U d, then e = U^T y and the norms of the columns of y, in one pass.
template <typename Tall, typename Block>
void subtract_and_project(const Tall& u, Block& y, const Matrix& d, Matrix& e, Eigen::VectorXd& norms) {
  e.setZero(u.cols(), y.cols());
  norms.setZero(y.cols());
  for (Index i = 0; i < u.rows(); i += kRows) {
    const Index rows = std::min(kRows, u.rows() - i);
    const auto ui = u.middleRows(i, rows);
    for (Index j = 0; j < y.cols(); ++j) {
      auto yj = y.col(j).segment(i, rows);
      yj.noalias() -= ui * d.col(j);
      e.col(j).noalias() += ui.transpose() * yj;
      norms(j) += yj.squaredNorm();
    }
  }
  norms = norms.cwiseSqrt();
}

// y -= U d.
template <typename Tall, typename Block>
void subtract(const Tall& u, Block& y, const Matrix& d) {
  for (Index i = 0; i < u.rows(); i += kRows) {
    const Index rows = std::min(kRows, u.rows() - i);
    const auto ui = u.middleRows(i, rows);
    for (Index j = 0; j < y.cols(); ++j) y.col(j).segment(i, rows).noalias() -= ui * d.col(j);
  }
}

// Entries of a fixed pseudo-random sequence in [-0.5, 0.5).
void pseudo_random(double* v, std::size_t size, std::uint64_t state) {
  for (std::size_t i = 0; i < size; ++i) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    v[i] = static_cast<double>(state >> 11) * 0x1.0p-53 - 0.5;
  }
}

class Iteration {
 public:
  Iteration(const QuadraticProblem& p, const ShiftedBandLU& lu, double sigma, Index max_basis,
            SecondOrderStorage& storage)
      : p_(p), lu_(lu), sigma_(sigma), n_(p.size()), kmax_(max_basis), rmax_(max_basis + 2 * kBlock),
        u_(storage.basis.get(static_cast<std::size_t>(n_ * rmax_)), n_, rmax_),
        block_(storage.block.get(static_cast<std::size_t>(n_ * 3 * kBlock)), n_, 3 * kBlock),
        g_(Matrix::Zero(2 * rmax_, kmax_ + kBlock)), h_(Matrix::Zero(kmax_ + kBlock, kmax_)) {}

  // The two start vectors: `start` (2n) and a fixed pseudo-random one.
  void begin(const double* start) {
    // Columns: x1 of both starts, then x2 of both.
    pseudo_random(block_.col(1).data(), static_cast<std::size_t>(n_), 0x2545f4914f6cdd1dULL);
    pseudo_random(block_.col(3).data(), static_cast<std::size_t>(n_), 0x94d049bb133111ebULL);
    std::copy(start, start + n_, block_.col(0).data());
    std::copy(start + n_, start + 2 * n_, block_.col(2).data());
    Matrix c;
    absorb(block_.leftCols(2 * kBlock), c);
    Matrix w(2 * rmax_, kBlock);
    for (Index i = 0; i < kBlock; ++i) {
      w.col(i).head(rmax_) = c.col(i);
      w.col(i).tail(rmax_) = c.col(kBlock + i);
    }
    Matrix h(kBlock, kBlock);
    extend(w, 0, h);
  }

  // Extends the basis by the images of its last block. False when the
  // basis spans an invariant subspace and the coefficient space has no room
  // for a fresh direction.
  bool step() {
    const Index first = k_;  // the block applied: basis vectors k .. k + kBlock - 1
    // Both halves of the block's vectors in one pass over U.
    Matrix ab(r_, 2 * kBlock);
    for (Index i = 0; i < kBlock; ++i) {
      ab.col(i) = g_.col(first + i).head(r_);
      ab.col(kBlock + i) = g_.col(first + i).segment(rmax_, r_);
    }
    auto halves = block_.leftCols(2 * kBlock);
    combine(u_.leftCols(r_), ab, halves);
    auto images = block_.rightCols(kBlock);
    for (Index i = 0; i < kBlock; ++i) apply(halves.col(i).data(), halves.col(kBlock + i).data(), images.col(i).data());
    operations_ += static_cast<int>(kBlock);
    Matrix c;
    absorb(images, c);
    // The image [y1; x1 + sigma y1] in coefficients.
    Matrix w(2 * rmax_, kBlock);
    for (Index i = 0; i < kBlock; ++i) {
      w.col(i).head(rmax_) = c.col(i);
      w.col(i).tail(rmax_) = g_.col(first + i).head(rmax_) + sigma_ * c.col(i);
    }
    Matrix h(k_ + 2 * kBlock, kBlock);
    const bool room = extend(w, k_ + kBlock, h);
    h_.block(0, first, k_ + 2 * kBlock, kBlock) = h;
    k_ += kBlock;
    return room;
  }

  Index size() const { return k_; }
  bool full() const { return k_ + kBlock > kmax_; }
  int operations() const { return operations_; }

  // True when the `count` Ritz values of largest modulus of the basis so
  // far have converged; then fills `pairs` with those of Im lambda >= 0.
  bool converged(int count, double tolerance, std::vector<Eigenpair>* pairs) {
    const Index k = k_;
    if (k < count) return false;
    const Eigen::EigenSolver<Matrix> es(h_.topLeftCorner(k, k), true);
    if (es.info() != Eigen::Success) return false;
    const Eigen::VectorXcd theta = es.eigenvalues();
    const Eigen::MatrixXcd s = es.eigenvectors();
    std::vector<Index> order(static_cast<std::size_t>(k));
    std::iota(order.begin(), order.end(), Index{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](Index a, Index b) { return std::abs(theta(a)) > std::abs(theta(b)); });
    const Eigen::MatrixXcd tail = h_.block(k, k - kBlock, kBlock, kBlock).cast<cplx>();
    std::size_t wanted = static_cast<std::size_t>(count);
    // A conjugate pair split by the boundary is kept whole.
    if (wanted < order.size() && theta(order[wanted - 1]).imag() != 0.0 &&
        theta(order[wanted]) == std::conj(theta(order[wanted - 1]))) {
      ++wanted;
    }
    for (std::size_t j = 0; j < wanted; ++j) {
      const Index i = order[j];
      const double estimate = (tail * s.col(i).tail(kBlock)).norm();
      if (!(estimate <= tolerance * std::abs(theta(i)))) return false;
    }
    if (pairs == nullptr) return true;
    // The shapes U (A s) of the values with Im theta <= 0 (Im lambda >= 0),
    // A the upper halves of the basis vectors' coefficients, computed a few
    // at a time in the block buffer.
    std::vector<Index> kept;
    for (std::size_t j = 0; j < wanted; ++j) {
      const cplx t = theta(order[j]);
      if (t.imag() <= 0.0 || nearly_real(t)) kept.push_back(order[j]);
    }
    const Eigen::MatrixXd a = g_.topLeftCorner(r_, k);
    const Index per_pass = 3 * kBlock / 2;
    for (std::size_t first = 0; first < kept.size(); first += static_cast<std::size_t>(per_pass)) {
      const Index m = std::min<Index>(per_pass, static_cast<Index>(kept.size() - first));
      Matrix coefficients(r_, 2 * m);
      for (Index j = 0; j < m; ++j) {
        const Eigen::VectorXcd x = a * s.col(kept[first + static_cast<std::size_t>(j)]);
        coefficients.col(2 * j) = x.real();
        coefficients.col(2 * j + 1) = x.imag();
      }
      auto shapes = block_.leftCols(2 * m);
      combine(u_.leftCols(r_), coefficients, shapes);
      for (Index j = 0; j < m; ++j) {
        const cplx t = theta(kept[first + static_cast<std::size_t>(j)]);
        Eigenpair e;
        e.lambda = sigma_ + 1.0 / t;
        if (nearly_real(t)) e.lambda = cplx(e.lambda.real(), 0.0);
        e.shape.resize(static_cast<std::size_t>(n_));
        for (Index i = 0; i < n_; ++i) e.shape[static_cast<std::size_t>(i)] = cplx(shapes(i, 2 * j), shapes(i, 2 * j + 1));
        pairs->push_back(std::move(e));
      }
    }
    return true;
  }

 private:
  // y1 = -P(sigma)^-1 (M (x2 + sigma x1) + D x1), the upper half of the
  // operator's image of [x1; x2]; x2 is overwritten.
  void apply(const double* x1, double* x2, double* y) const {
    for (Index i = 0; i < n_; ++i) x2[i] += sigma_ * x1[i];
    band_multiply(p_.mass, x2, y);
    band_multiply(p_.damping, x1, x2);
    for (Index i = 0; i < n_; ++i) y[i] = -(y[i] + x2[i]);
    lu_.solve(y);
  }

  // Orthogonalises the columns of y against U and one another, appending to
  // U those not in its span; c (rmax x columns) their coefficients in U.
  template <typename Block>
  void absorb(Block y, Matrix& c) {
    const Index m = y.cols();
    c.setZero(rmax_, m);
    Eigen::VectorXd norms = y.colwise().norm().transpose();
    const Index r0 = r_;
    // Classical Gram-Schmidt twice for the whole block, in three passes
    // over U.
    if (r0 > 0) {
      const auto u = u_.leftCols(r0);
      Matrix d;
      Matrix e;
      project(u, y, d);
      subtract_and_project(u, y, d, e, norms);
      subtract(u, y, e);
      c.topRows(r0) = d + e;
    }
    for (Index j = 0; j < m; ++j) {
      auto v = y.col(j);
      for (int pass = 0; pass < 2; ++pass) {
        for (Index l = r0; l < r_; ++l) {
          const double d = u_.col(l).dot(v);
          v -= d * u_.col(l);
          c(l, j) += d;
        }
      }
      double previous = norms(j);
      double norm = v.norm();
      for (int pass = 0; pass < kExtraPasses && !(norm > kOrthogonalEnough * previous) && norm > 0.0; ++pass) {
        Matrix d;
        project(u_.leftCols(r_), v, d);
        subtract(u_.leftCols(r_), v, d);
        c.col(j).head(r_) += d.col(0);
        previous = norm;
        norm = v.norm();
      }
      if (!(norm > kOrthogonalEnough * previous) || !(norm > 0.0) || r_ >= rmax_ || r_ >= n_) continue;
      u_.col(r_) = v / norm;
      c(r_, j) = norm;
      ++r_;
    }
  }

  // Orthonormalises the coefficient vectors w against the basis's first
  // `columns` and one another, appending them to the basis; h receives the
  // projections and the block's triangular factor below them. A vector in
  // the basis's span (an invariant subspace found) is replaced by a fixed
  // pseudo-random one; false when the space has no room left for one.
  bool extend(Matrix& w, Index columns, Matrix& h) {
    h.setZero();
    Eigen::VectorXd norms = w.colwise().norm().transpose();
    for (int pass = 0; pass < 2 && columns > 0; ++pass) {
      const Matrix d = g_.leftCols(columns).transpose() * w;
      w.noalias() -= g_.leftCols(columns) * d;
      h.topRows(columns) += d;
      if (pass == 0) norms = w.colwise().norm().transpose();
    }
    for (Index j = 0; j < kBlock; ++j) {
      Eigen::VectorXd v = w.col(j);
      const Index col = columns + j;
      for (int pass = 0; pass < 2; ++pass) {
        for (Index l = columns; l < col; ++l) {
          const double d = g_.col(l).dot(v);
          v -= d * g_.col(l);
          h(l, j) += d;
        }
      }
      double previous = norms(j);
      double norm = v.norm();
      for (int pass = 0; pass < kExtraPasses && !(norm > kOrthogonalEnough * previous) && norm > 0.0; ++pass) {
        const Eigen::VectorXd d = g_.leftCols(col).transpose() * v;
        v.noalias() -= g_.leftCols(col) * d;
        h.col(j).head(col) += d;
        previous = norm;
        norm = v.norm();
      }
      if (!(norm > kOrthogonalEnough * previous) || !(norm > 0.0)) {
        // A fresh direction within the coefficients of U (both halves).
        std::vector<double> random(static_cast<std::size_t>(2 * r_));
        pseudo_random(random.data(), random.size(), 0x6a09e667f3bcc909ULL + static_cast<std::uint64_t>(col));
        v.setZero();
        for (Index i = 0; i < r_; ++i) {
          v(i) = random[static_cast<std::size_t>(i)];
          v(rmax_ + i) = random[static_cast<std::size_t>(r_ + i)];
        }
        const double start = v.norm();
        for (int pass = 0; pass < 2; ++pass) v -= g_.leftCols(col) * (g_.leftCols(col).transpose() * v).eval();
        norm = v.norm();
        if (!(norm > 1e-6 * start)) return false;
        g_.col(col) = v / norm;
        continue;
      }
      g_.col(col) = v / norm;
      h(col, j) = norm;
    }
    return true;
  }

  const QuadraticProblem& p_;
  const ShiftedBandLU& lu_;
  const double sigma_;
  const Index n_;
  const Index kmax_;
  const Index rmax_;
  MatrixMap u_;
  MatrixMap block_;
  Matrix g_;  // coefficient vectors: rows 0..rmax-1 the upper half, rmax.. the lower
  Matrix h_;  // block Hessenberg: operator [basis 0..k-1] = basis [0..k+kBlock-1] H
  Index r_ = 0;
  Index k_ = 0;
  int operations_ = 0;
};

}  // namespace

EigenStatus second_order_arnoldi(const QuadraticProblem& problem, const ShiftedBandLU& lu, double sigma,
                                 const double* start, const SecondOrderSettings& settings,
                                 SecondOrderStorage& storage, EigenResult& result) {
  const Index n2 = 2 * static_cast<Index>(problem.size());
  Index max_basis = settings.max_basis > 0 ? settings.max_basis : 4 * settings.count + 20;
  max_basis = std::min(max_basis, n2);
  max_basis -= max_basis % kBlock;
  if (settings.count < 1 || max_basis < settings.count + kBlock) return EigenStatus::kTooSmall;
  Iteration it(problem, lu, sigma, max_basis, storage);
  it.begin(start);
  EigenStatus status = EigenStatus::kNoConvergence;
  for (;;) {
    const bool room = it.step();
    const bool last = !room || it.full();
    // Tested as the basis grows, the shapes only once converged.
    if (it.converged(settings.count, settings.tolerance, nullptr)) {
      it.converged(settings.count, settings.tolerance, &result.pairs);
      status = EigenStatus::kOk;
      break;
    }
    if (last) break;
  }
  result.operations += it.operations();
  return status;
}

}  // namespace kormal::modal
