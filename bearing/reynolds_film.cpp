#include "bearing/reynolds_film.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kormal::bearing {
namespace {

constexpr int kMaxActiveSetSteps = 400;

}  // namespace

ReynoldsFilm::ReynoldsFilm(const FilmArc& arc, double half_length, const FilmGrid& grid)
    : arc_(arc), grid_(grid), half_length_(half_length) {
  const int cells = arc.periodic
                        ? grid.cells_per_turn
                        : std::max(4, static_cast<int>(std::lround(grid.cells_per_turn * arc.extent /
                                                                    (2 * std::numbers::pi))));
  nt_ = arc.periodic ? cells : cells + 1;
  dt_ = arc.extent / cells;
  nz_ = std::max(2, grid.axial_cells);
  dz_ = half_length_ / nz_;
  n_ = (arc.periodic ? nt_ : nt_ - 2) * nz_;
  build_pattern();
}

int ReynoldsFilm::unknown(int i, int j) const {
  if (j < 0 || j >= nz_) return -1;
  if (arc_.periodic) return ((i % nt_ + nt_) % nt_) * nz_ + j;
  if (i <= 0 || i >= nt_ - 1) return -1;
  return (i - 1) * nz_ + j;
}

void ReynoldsFilm::build_pattern() {
  std::vector<Eigen::Triplet<double>> t;
  t.reserve(static_cast<std::size_t>(n_) * 5);
  for (int i = 0; i < nt_; ++i) {
    for (int j = 0; j < nz_; ++j) {
      const int r = unknown(i, j);
      if (r < 0) continue;
      for (int c : {r, unknown(i - 1, j), unknown(i + 1, j), unknown(i, j - 1), unknown(i, j + 1)}) {
        if (c >= 0) t.emplace_back(r, c, 1.0);
      }
    }
  }
  a_.resize(n_, n_);
  a_.setFromTriplets(t.begin(), t.end());
  a_.makeCompressed();
  const auto nnz = static_cast<std::size_t>(a_.nonZeros());
  row_of_.assign(nnz, 0);
  col_of_.assign(nnz, 0);
  for (int c = 0; c < n_; ++c) {
    for (int k = a_.outerIndexPtr()[c]; k < a_.outerIndexPtr()[c + 1]; ++k) {
      row_of_[static_cast<std::size_t>(k)] = a_.innerIndexPtr()[k];
      col_of_[static_cast<std::size_t>(k)] = c;
    }
  }
  full_.assign(nnz, 0.0);
  b_ = Eigen::VectorXd::Zero(n_);
  p_ = Eigen::VectorXd::Zero(n_);
  cavitated_.assign(static_cast<std::size_t>(n_), 0);
}

FilmStatus ReynoldsFilm::solve(const std::vector<double>& h_node, const std::vector<double>& h_half,
                               const std::vector<double>& h_rate, bool hold_cavitation) {
  const auto positive = [](double h) { return std::isfinite(h) && h > 0; };
  if (!std::all_of(h_node.begin(), h_node.end(), positive) ||
      !std::all_of(h_half.begin(), h_half.end(), positive) ||
      !std::all_of(h_rate.begin(), h_rate.end(), [](double v) { return std::isfinite(v); })) {
    return FilmStatus::kNoFilm;
  }
  if (hold_cavitation && factorized_ && h_node == last_h_node_ && h_half == last_h_half_) {
    // Only the squeeze rate differs: the matrix and its factorization stay.
    for (int i = 0; i < nt_; ++i) {
      const double ha = half_value(h_half, i), hb = half_value(h_half, i - 1);
      for (int j = 0; j < nz_; ++j) {
        const int r = unknown(i, j);
        if (r < 0) continue;
        const double s = j == 0 ? 0.5 : 1.0;
        b_[r] = cavitated_[static_cast<std::size_t>(r)]
                    ? 0.0
                    : -s * (6 * (ha - hb) / dt_ + 12 * h_rate[static_cast<std::size_t>(i)]);
      }
    }
    p_ = ldlt_.solve(b_);
    return p_.allFinite() ? FilmStatus::kSolved : FilmStatus::kNoConvergence;
  }
  factorized_ = false;
  // Row (i, j) of A, the five-point form of the left side with its sign
  // changed, each flux taken between two nodes with H^3 there:
  //   A_ii     = (H^3_{i+1/2} + H^3_{i-1/2}) / dtheta^2 + 2 H^3_i / dZ^2
  //   A_i,i+-1 = -H^3_{i+-1/2} / dtheta^2,   A_j,j+-1 = -H^3_i / dZ^2
  //   b_i      = -6 (H_{i+1/2} - H_{i-1/2}) / dtheta - 12 dH_i/dtau
  // The mid-plane row (j = 0) takes the mirror node j = -1 equal to j = 1 and
  // is halved (half a control volume), which keeps A symmetric.
  const double it2 = 1 / (dt_ * dt_), iz2 = 1 / (dz_ * dz_);
  const auto half = [&](int i) { return half_value(h_half, i); };
  std::fill(full_.begin(), full_.end(), 0.0);
  const auto add = [&](int r, int c, double v) {
    const int* begin = a_.innerIndexPtr() + a_.outerIndexPtr()[c];
    const int* end = a_.innerIndexPtr() + a_.outerIndexPtr()[c + 1];
    full_[static_cast<std::size_t>(std::lower_bound(begin, end, r) - a_.innerIndexPtr())] += v;
  };
  for (int i = 0; i < nt_; ++i) {
    const double hn = h_node[static_cast<std::size_t>(i)];
    const double ha = half(i), hb = half(i - 1);
    const double ga = ha * ha * ha * it2, gb = hb * hb * hb * it2, gz = hn * hn * hn * iz2;
    for (int j = 0; j < nz_; ++j) {
      const int r = unknown(i, j);
      if (r < 0) continue;
      const double s = j == 0 ? 0.5 : 1.0;
      add(r, r, s * (ga + gb + 2 * gz));
      if (const int c = unknown(i + 1, j); c >= 0) add(r, c, -s * ga);
      if (const int c = unknown(i - 1, j); c >= 0) add(r, c, -s * gb);
      if (const int c = unknown(i, j + 1); c >= 0) add(r, c, -gz);  // on the mid-plane row: half of twice -gz
      if (const int c = unknown(i, j - 1); c >= 0) add(r, c, -gz);
      b_[r] = -s * (6 * (ha - hb) / dt_ + 12 * h_rate[static_cast<std::size_t>(i)]);
    }
  }
  Eigen::Map<const Eigen::SparseMatrix<double>> full(n_, n_, a_.nonZeros(), a_.outerIndexPtr(),
                                                     a_.innerIndexPtr(), full_.data());
  const double bmax = std::max(b_.cwiseAbs().maxCoeff(), 1e-300);
  last_h_node_ = h_node;
  last_h_half_ = h_half;
  // Cavitated nodes of the last solve are the first guess (films solved one
  // after another differ little); when they lead nowhere, from none.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (attempt == 1) {
      if (hold_cavitation) return FilmStatus::kNoConvergence;
      std::fill(cavitated_.begin(), cavitated_.end(), 0);
    }
    for (int step = 0; step < kMaxActiveSetSteps; ++step) {
      double* v = a_.valuePtr();
      for (std::size_t k = 0; k < full_.size(); ++k) {
        const auto r = static_cast<std::size_t>(row_of_[k]), c = static_cast<std::size_t>(col_of_[k]);
        v[k] = (cavitated_[r] || cavitated_[c]) ? (r == c ? 1.0 : 0.0) : full_[k];
      }
      Eigen::VectorXd rhs = b_;
      for (int r = 0; r < n_; ++r) {
        if (cavitated_[static_cast<std::size_t>(r)]) rhs[r] = 0;
      }
      if (!analysed_) {
        ldlt_.analyzePattern(a_);
        analysed_ = true;
      }
      ldlt_.factorize(a_);
      if (ldlt_.info() != Eigen::Success) return FilmStatus::kNoConvergence;
      factorized_ = true;
      p_ = ldlt_.solve(rhs);
      if (!p_.allFinite()) {
        factorized_ = false;
        return FilmStatus::kNoConvergence;
      }
      if (hold_cavitation) return FilmStatus::kSolved;
      const Eigen::VectorXd lambda = full * p_ - b_;
      const double pmax = std::max(p_.maxCoeff(), 1e-300);
      bool changed = false;
      for (int r = 0; r < n_; ++r) {
        auto& cav = cavitated_[static_cast<std::size_t>(r)];
        const char next = cav ? (lambda[r] < -1e-12 * bmax ? 0 : 1) : (p_[r] < -1e-12 * pmax ? 1 : 0);
        changed = changed || next != cav;
        cav = next;
      }
      factorized_ = !changed;
      if (!changed) {
        p_ = p_.cwiseMax(0.0);
        return FilmStatus::kSolved;
      }
    }
  }
  return FilmStatus::kNoConvergence;
}

double ReynoldsFilm::half_value(const std::vector<double>& h_half, int i) const {
  if (arc_.periodic) return h_half[static_cast<std::size_t>((i % nt_ + nt_) % nt_)];
  // A pad's edge nodes are held at P = 0 and form no row: the film beyond
  // them is never used.
  if (i < 0 || i >= static_cast<int>(h_half.size())) return 0.0;
  return h_half[static_cast<std::size_t>(i)];
}

void ReynoldsFilm::pressure_change(const std::vector<double>& dh_node, const std::vector<double>& dh_half,
                                   const std::vector<double>& dh_rate, Eigen::VectorXd& dp) const {
  // Row r of A P = b changes by dA P - db; with the conductances
  // g = H^3 / step^2 of every flux, dg = 3 H^2 dH / step^2, and
  //   (dA P)_r = s dga (P_r - P_i+1) + s dgb (P_r - P_i-1) + dgz (2 s P_r - P_j+1 - P_j-1)
  //   db_r     = -s (6 (dH_i+1/2 - dH_i-1/2) / dtheta + 12 d(dH_i/dtau)),
  // P being 0 beyond the boundary. A cavitated row stays dP = 0.
  const double it2 = 1 / (dt_ * dt_), iz2 = 1 / (dz_ * dz_);
  Eigen::VectorXd rhs = Eigen::VectorXd::Zero(n_);
  const auto p_at = [&](int i, int j) {
    const int r = unknown(i, j);
    return r < 0 ? 0.0 : p_[r];
  };
  for (int i = 0; i < nt_; ++i) {
    const double hn = last_h_node_[static_cast<std::size_t>(i)];
    const double ha = half_value(last_h_half_, i), hb = half_value(last_h_half_, i - 1);
    const double dha = half_value(dh_half, i), dhb = half_value(dh_half, i - 1);
    const double dga = 3 * ha * ha * dha * it2, dgb = 3 * hb * hb * dhb * it2;
    const double dgz = 3 * hn * hn * dh_node[static_cast<std::size_t>(i)] * iz2;
    for (int j = 0; j < nz_; ++j) {
      const int r = unknown(i, j);
      if (r < 0 || cavitated_[static_cast<std::size_t>(r)]) continue;
      const double s = j == 0 ? 0.5 : 1.0;
      const double pr = p_[r];
      const double da_p = s * dga * (pr - p_at(i + 1, j)) + s * dgb * (pr - p_at(i - 1, j)) +
                          dgz * (2 * s * pr - p_at(i, j + 1) - p_at(i, j - 1));
      const double db = -s * (6 * (dha - dhb) / dt_ + 12 * dh_rate[static_cast<std::size_t>(i)]);
      rhs[r] = db - da_p;
    }
  }
  dp = ldlt_.solve(rhs);
}

double ReynoldsFilm::integrate(const Eigen::VectorXd& dp, const std::vector<double>& shape) const {
  double sum = 0;
  for (int i = 0; i < nt_; ++i) {
    double column = 0;
    for (int j = 0; j < nz_; ++j) {
      const int r = unknown(i, j);
      if (r >= 0) column += (j == 0 ? 0.5 : 1.0) * dp[r];
    }
    sum += column * shape[static_cast<std::size_t>(i)];
  }
  return 2 * sum * dt_ * dz_;
}

double ReynoldsFilm::pressure(int i, int j) const {
  const int r = unknown(i, j);
  return r < 0 ? 0.0 : p_[r];
}

double ReynoldsFilm::integrate(const std::vector<double>& shape) const {
  // Trapezoidal rule; P is 0 on every edge held by the boundary, so the
  // interior nodes take full weights and the mid-plane half of one.
  return integrate(p_, shape);
}

ReynoldsFilm::Shear ReynoldsFilm::shear(const std::vector<double>& h_node, const std::vector<double>& h_half) const {
  // Pressure gradients on the edges between neighbouring nodes, each edge
  // weighted by the share of the film it stands for (midpoint rule).
  Shear s;
  const int edges = arc_.periodic ? nt_ : nt_ - 1;
  const auto wz = [&](int j) { return (j == 0 || j == nz_) ? 0.5 * dz_ : dz_; };
  const auto wt = [&](int i) { return (!arc_.periodic && (i == 0 || i == nt_ - 1)) ? 0.5 * dt_ : dt_; };
  for (int i = 0; i < edges; ++i) {
    const double h = h_half[static_cast<std::size_t>(i)];
    for (int j = 0; j <= nz_; ++j) {
      const double g = (pressure(i + 1, j) - pressure(i, j)) / dt_;
      s.pressure_shear += wz(j) * dt_ * 0.5 * h * g;
      s.dissipation += wz(j) * dt_ * h * h * h / 12 * g * g;
    }
  }
  for (int i = 0; i < nt_; ++i) {
    const double h = h_node[static_cast<std::size_t>(i)];
    for (int j = 0; j < nz_; ++j) {
      const double g = (pressure(i, j + 1) - pressure(i, j)) / dz_;
      s.dissipation += wt(i) * dz_ * h * h * h / 12 * g * g;
    }
    double column = 0;
    for (int j = 0; j <= nz_; ++j) column += wz(j);
    s.couette += wt(i) * column / h;
  }
  s.couette *= 2;
  s.pressure_shear *= 2;
  s.dissipation *= 2;
  return s;
}

}  // namespace kormal::bearing
