#include "modal/mode_following.h"

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numeric>

#include "modal/infinite_count.h"
#include "modal/shift_invert.h"

namespace kormal::modal {
namespace {

using Matrix = Eigen::MatrixXd;
using MatrixMap = Eigen::Map<Matrix>;
using ComplexVector = Eigen::VectorXcd;

// Y = A X, or A^T X, for k vectors of length n (column-major): the rows
// taken in tiles, so that a tile of the band and of Y stays in cache while
// it meets every vector. Y(r) sums A(r, r + d) X(r + d), transposed
// A(r - d, r) X(r - d), over the band's diagonals d.
void band_block(const RealBand& a, bool transposed, const double* x, double* y, int k) {
  const int n = a.n;
  const std::size_t un = static_cast<std::size_t>(n);
  constexpr int kTile = 512;
  for (int r0 = 0; r0 < n; r0 += kTile) {
    const int r1 = std::min(n, r0 + kTile);
    for (int j = 0; j < k; ++j) std::fill(y + static_cast<std::size_t>(j) * un + r0, y + static_cast<std::size_t>(j) * un + r1, 0.0);
    for (int d = -a.m; d <= a.m; ++d) {
      const double* column = a.a.data() + static_cast<std::size_t>(d + a.m) * un;
      // Rows r of the tile with r + d (or r - d) inside the matrix.
      const int shift = transposed ? -d : d;
      const int first = std::max(r0, -shift);
      const int last = std::min(r1, n - shift);
      for (int j = 0; j < k; ++j) {
        const double* xs = x + static_cast<std::size_t>(j) * un + shift;
        double* yj = y + static_cast<std::size_t>(j) * un;
        if (transposed) {
          const double* cs = column - d;
          for (int r = first; r < last; ++r) yj[r] += cs[r] * xs[r];
        } else {
          for (int r = first; r < last; ++r) yj[r] += column[r] * xs[r];
        }
      }
    }
  }
}

// The shift of the Arnoldi iteration, so that the wanted set is the same:
// 0 unless P(0) = K is singular, then a small negative one.
bool factor_at_shift(const QuadraticProblem& problem, ShiftedBandLU& lu, double& sigma) {
  sigma = 0.0;
  if (lu.factor(problem, sigma)) return true;
  sigma = -std::min(1.0, 1e-6 * frequency_scale(problem));
  constexpr int kShiftTries = 8;
  for (int t = 0; t < kShiftTries; ++t) {
    if (lu.factor(problem, sigma)) return true;
    sigma *= 3.7;
  }
  return false;
}

// 1 for a symmetric band, -1 for a skew-symmetric one, 0 otherwise (exact
// comparison: the assembly adds the same numbers to both triangles).
int symmetry(const RealBand& a) {
  bool symmetric = true, skew = true;
  for (int r = 0; r < a.n && (symmetric || skew); ++r) {
    for (int c = r; c <= std::min(a.n - 1, r + a.m); ++c) {
      const double upper = a.a[a.offset(r, c)], lower = a.a[a.offset(c, r)];
      symmetric = symmetric && upper == lower;
      skew = skew && upper == -lower;
    }
  }
  return symmetric ? 1 : skew ? -1 : 0;
}

// The orthonormal basis of the subspace and the projections onto it of up
// to four band matrices, grown block by block, kept in the workspace.
class Subspace {
 public:
  static constexpr int kParts = 4;

  // Starts from the workspace's first `carried` columns and their projections.
  Subspace(FollowWorkspace& ws, const RealBand* const (&parts)[kParts], int carried)
      : ws_(ws), n_(ws.n), capacity_(ws.capacity), p_(carried),
        basis_(ws.basis.get(static_cast<std::size_t>(n_) * static_cast<std::size_t>(capacity_))) {
    for (int i = 0; i < kParts; ++i) {
      parts_[i] = parts[i];
      symmetry_[i] = parts[i] != nullptr ? symmetry(*parts[i]) : 1;
      ws_.projected[i].resize(static_cast<std::size_t>(capacity_) * static_cast<std::size_t>(capacity_));
    }
  }

  int size() const { return p_; }
  MatrixMap basis() const { return MatrixMap(basis_, n_, capacity_); }
  MatrixMap projection(int i) const { return MatrixMap(ws_.projected[i].data(), capacity_, capacity_); }
  // The projection of part i onto the first p columns (zero for no matrix).
  Matrix projected(int i) const {
    if (parts_[i] == nullptr) return Matrix::Zero(p_, p_);
    return projection(i).topLeftCorner(p_, p_);
  }

  // Appends the q columns of `block` (n x q, overwritten) orthonormalised
  // against the basis and each other, leaving out those (nearly) inside the
  // span already; returns the number added.
  int append(double* block, int q) {
    if (q <= 0) return 0;
    MatrixMap v = basis();
    int cols = q;
    const double largest = MatrixMap(block, n_, cols).colwise().squaredNorm().maxCoeff();
    if (!(largest > 0.0) || !std::isfinite(largest)) return 0;
    // Projection against the basis, then the block made orthonormal through
    // the eigenvectors of its Gram matrix (the directions of tiny weight left
    // out), into the basis. Twice, unless the first pass lost little to
    // cancellation and the block was well conditioned: its result is then
    // orthonormal to rounding already.
    for (int pass = 0; pass < 2; ++pass) {
      MatrixMap w(block, n_, cols);
      const Eigen::VectorXd before = w.colwise().squaredNorm().transpose();
      if (p_ > 0) {
        const Matrix h = v.leftCols(p_).transpose() * w;
        w.noalias() -= v.leftCols(p_) * h;
      }
      const Eigen::VectorXd after = w.colwise().squaredNorm().transpose();
      const Matrix g = w.transpose() * w;
      const Eigen::SelfAdjointEigenSolver<Matrix> es(g);
      if (es.info() != Eigen::Success) return 0;
      const double floor = pass == 0 ? 1e-18 * largest : 0.25;
      std::vector<int> keep;
      for (int i = cols - 1; i >= 0; --i) {
        if (es.eigenvalues()(i) > floor) keep.push_back(i);
      }
      const int room = std::min(capacity_ - p_, n_ - p_);
      if (static_cast<int>(keep.size()) > room) keep.resize(static_cast<std::size_t>(std::max(room, 0)));
      const int kept = static_cast<int>(keep.size());
      if (kept == 0) return 0;
      Matrix t(cols, kept);
      for (int j = 0; j < kept; ++j) {
        const int i = keep[static_cast<std::size_t>(j)];
        t.col(j) = es.eigenvectors().col(i) / std::sqrt(es.eigenvalues()(i));
      }
      v.middleCols(p_, kept).noalias() = w * t;
      const bool well_conditioned = kept == cols && es.eigenvalues()(0) >= 1e-4 * es.eigenvalues()(cols - 1) &&
                                    (after.array() >= 0.5 * before.array()).all();
      cols = kept;
      if (pass == 1 || well_conditioned) break;
      MatrixMap(block, n_, cols) = v.middleCols(p_, cols);
    }
    project(cols);
    p_ += cols;
    return cols;
  }

  // Replaces the basis by its combinations V Z (Z: p x k, orthonormal
  // columns) and the projections by Z^T A Z: no band product needed.
  void compress(const Matrix& z) {
    const int k = static_cast<int>(z.cols());
    MatrixMap v = basis();
    MatrixMap combined(ws_.products.get(static_cast<std::size_t>(n_) * static_cast<std::size_t>(k)), n_, k);
    combined.noalias() = v.leftCols(p_) * z;
    v.leftCols(k) = combined;
    for (int i = 0; i < kParts; ++i) {
      if (parts_[i] == nullptr) continue;
      MatrixMap a = projection(i);
      const Matrix reduced = z.transpose() * a.topLeftCorner(p_, p_) * z;
      a.topLeftCorner(k, k) = reduced;
    }
    p_ = k;
  }

 private:
  // The new columns p_..p_+q of each projection: V^T (A W) for the columns,
  // (A^T W)^T V for the rows (A^T W = +-A W for a symmetric or skew band).
  void project(int q) {
    MatrixMap v = basis();
    const std::size_t un = static_cast<std::size_t>(n_);
    MatrixMap aw(ws_.products.get(un * static_cast<std::size_t>(q)), n_, q);
    for (int i = 0; i < kParts; ++i) {
      if (parts_[i] == nullptr) continue;
      MatrixMap a = projection(i);
      band_block(*parts_[i], false, v.col(p_).data(), aw.data(), q);
      a.block(0, p_, p_ + q, q).noalias() = v.leftCols(p_ + q).transpose() * aw;
      if (p_ == 0) continue;
      if (symmetry_[i] == 0) {
        band_block(*parts_[i], true, v.col(p_).data(), aw.data(), q);
        a.block(p_, 0, q, p_).noalias() = aw.transpose() * v.leftCols(p_);
      } else {
        a.block(p_, 0, q, p_).noalias() = static_cast<double>(symmetry_[i]) * a.block(0, p_, p_, q).transpose();
      }
    }
  }

  FollowWorkspace& ws_;
  int n_;
  int capacity_;
  int p_;
  double* basis_;
  const RealBand* parts_[kParts] = {};
  int symmetry_[kParts] = {};
};

// y = (A - sigma B)^-1 B x of the first-order form, as the Arnoldi iteration
// applies it.
void apply_operator(const QuadraticProblem& p, const ShiftedBandLU& lu, double sigma, const double* x, double* y,
                    double* work, double* dx) {
  const int n = p.size();
  const double* x1 = x;
  const double* x2 = x + n;
  for (int i = 0; i < n; ++i) y[i] = x2[i] + sigma * x1[i];
  band_multiply(p.mass, y, work);
  band_multiply(p.damping, x1, dx);
  for (int i = 0; i < n; ++i) y[i] = -(work[i] + dx[i]);
  lu.solve(y);
  for (int i = 0; i < n; ++i) y[n + i] = x1[i] + sigma * y[i];
}

// The displacement parts of the second and third shift-invert iterates of a
// fixed pseudo-random start: dominated by the eigenvectors nearest the shift,
// whether or not the previous speed had them.
Matrix probe(const QuadraticProblem& problem, const ShiftedBandLU& lu, double sigma, int& solves) {
  const int n = problem.size();
  const std::size_t un = static_cast<std::size_t>(n);
  std::vector<double> x(2 * un), y(2 * un), work(2 * un);
  std::uint64_t state = 0x2545f4914f6cdd1dULL;
  for (double& v : x) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    v = static_cast<double>(state >> 11) * 0x1.0p-53 - 0.5;
  }
  constexpr int kSteps = 3;
  constexpr int kKept = 2;
  Matrix out(n, kKept);
  for (int step = 0; step < kSteps; ++step) {
    apply_operator(problem, lu, sigma, x.data(), y.data(), work.data(), work.data() + un);
    ++solves;
    double norm = 0.0;
    for (const double v : y) norm += v * v;
    norm = std::sqrt(norm);
    if (!(norm > 0.0) || !std::isfinite(norm)) return Matrix(n, 0);
    for (std::size_t i = 0; i < 2 * un; ++i) x[i] = y[i] / norm;
    const int col = step - (kSteps - kKept);
    if (col >= 0) out.col(col) = Eigen::Map<const Eigen::VectorXd>(x.data(), n);
  }
  return out;
}

constexpr double kGuardLooser = 10.0;

// Within a repeated complex value (the double eigenvalues of an isotropic
// rotor without gyroscopic coupling) every combination of its vectors is an
// eigenvector, and the dense solution picks any: the combinations nearest
// the previous speed's vectors are taken instead, so that the modes of
// neighbouring speeds continue each other.
void align_repeated(const std::vector<Eigenpair>& previous, double tolerance, std::vector<Eigenpair>& pairs) {
  const std::size_t count = pairs.size();
  if (previous.empty() || count < 2) return;
  const Eigen::Index n = static_cast<Eigen::Index>(pairs.front().shape.size());
  for (std::size_t j = 0; j < count;) {
    std::size_t e = j + 1;
    const cplx value = pairs[j].lambda;
    while (e < count && value.imag() > 0.0 && pairs[e].lambda.imag() > 0.0 &&
           std::abs(pairs[e].lambda - value) <= tolerance * std::abs(value)) {
      ++e;
    }
    const Eigen::Index g = static_cast<Eigen::Index>(e - j);
    if (g >= 2 && static_cast<std::size_t>(g) <= previous.size()) {
      Eigen::MatrixXcd u(n, g);
      for (Eigen::Index k = 0; k < g; ++k) {
        u.col(k) = Eigen::Map<const Eigen::VectorXcd>(pairs[j + static_cast<std::size_t>(k)].shape.data(), n);
      }
      // The g previous vectors lying most inside span(u).
      const Eigen::MatrixXcd gram = u.adjoint() * u;
      const Eigen::LDLT<Eigen::MatrixXcd> factor(gram);
      std::vector<std::pair<double, std::size_t>> inside;
      for (std::size_t i = 0; i < previous.size(); ++i) {
        const Eigen::Map<const Eigen::VectorXcd> x(previous[i].shape.data(), n);
        const double norm = x.squaredNorm();
        if (!(norm > 0.0)) continue;
        const Eigen::VectorXcd c = u.adjoint() * x;
        inside.push_back({std::real(c.dot(factor.solve(c))) / norm, i});
      }
      if (static_cast<Eigen::Index>(inside.size()) >= g) {
        std::partial_sort(inside.begin(), inside.begin() + g, inside.end(),
                          [](const auto& a, const auto& b) { return a.first > b.first; });
        Eigen::MatrixXcd x(n, g);
        for (Eigen::Index k = 0; k < g; ++k) {
          x.col(k) = Eigen::Map<const Eigen::VectorXcd>(previous[inside[static_cast<std::size_t>(k)].second].shape.data(), n);
        }
        const Eigen::MatrixXcd aligned = u * factor.solve(u.adjoint() * x);
        const Eigen::JacobiSVD<Eigen::MatrixXcd> svd(aligned);
        const Eigen::VectorXd sv = svd.singularValues();
        if (factor.info() == Eigen::Success && sv(g - 1) > 1e-3 * sv(0)) {
          for (Eigen::Index k = 0; k < g; ++k) {
            Eigen::Map<Eigen::VectorXcd>(pairs[j + static_cast<std::size_t>(k)].shape.data(), n) = aligned.col(k);
          }
        }
      }
    }
    j = e;
  }
}

struct Ritz {
  cplx nu;        // 1 / (lambda - sigma)
  int column;     // of the projected problem's eigenvectors
};

}  // namespace

FollowOutcome follow_modes(const ReducedRotor& rotor, double omega, const QuadraticProblem& problem,
                           const std::vector<Eigenpair>& previous, const FollowSettings& settings,
                           FollowWorkspace& ws, EigenResult& result) {
  result = EigenResult{};
  int carried = ws.carried;
  ws.carried = 0;
  const int n = problem.size();
  if (previous.empty() || n == 0) return FollowOutcome::kUnusable;
  for (const Eigenpair& e : previous) {
    if (static_cast<int>(e.shape.size()) != n) return FollowOutcome::kUnusable;
  }
  double sigma = 0.0;
  if (!factor_at_shift(problem, ws.lu, sigma)) return FollowOutcome::kNoShift;
  int solves = 0;

  // Room for a carried subspace (Ritz vectors and the last corrections), the
  // probes and the corrections of every round but the last.
  const int block = settings.wanted + 1;
  const int capacity = std::min(n, 2 * block + 2 + (settings.rounds - 1) * block);
  // Supports that change with the speed carry nothing, unless at this speed
  // they leave the rotor's own matrices exactly (a table of constant
  // coefficients): then the run is the same as without the table.
  bool carry = problem.stiffness.a == rotor.stiffness.a && problem.damping.a.size() == rotor.damping.a.size();
  for (std::size_t i = 0; carry && i < problem.damping.a.size(); ++i) {
    carry = problem.damping.a[i] == rotor.damping.a[i] + omega * rotor.gyroscopic.a[i];
  }
  if (!carry || ws.n != n || ws.capacity != capacity) carried = 0;
  ws.n = n;
  ws.capacity = capacity;
  const RealBand* const carried_parts[Subspace::kParts] = {&rotor.mass, &rotor.damping, &rotor.gyroscopic,
                                                           &rotor.stiffness};
  const RealBand* const speed_parts[Subspace::kParts] = {&problem.mass, &problem.damping, nullptr,
                                                         &problem.stiffness};
  Subspace space(ws, carry ? carried_parts : speed_parts, carried);

  int followed = carried;
  if (carried == 0) {
    // The previous eigenvectors: both real directions of each complex one.
    int columns = 0;
    for (const Eigenpair& e : previous) columns += e.lambda.imag() != 0.0 ? 2 : 1;
    MatrixMap start(ws.residuals.get(static_cast<std::size_t>(n) * static_cast<std::size_t>(columns)), n, columns);
    int c = 0;
    for (const Eigenpair& e : previous) {
      for (int i = 0; i < n; ++i) start(i, c) = e.shape[static_cast<std::size_t>(i)].real();
      ++c;
      if (e.lambda.imag() != 0.0) {
        for (int i = 0; i < n; ++i) start(i, c) = e.shape[static_cast<std::size_t>(i)].imag();
        ++c;
      }
    }
    followed = space.append(start.data(), columns);
  }
  Matrix probes = probe(problem, ws.lu, sigma, solves);
  space.append(probes.data(), static_cast<int>(probes.cols()));

  for (int round = 0; round < settings.rounds; ++round) {
    const int p = space.size();
    // The projected problem in shift-invert form, a standard eigenproblem
    // of order 2p in nu = 1 / (lambda - sigma):
    //   C = [-Pp^-1 (Dp + sigma Mp), -Pp^-1 Mp; I + sigma C11, sigma C12].
    const Matrix mp = space.projected(0), kp = space.projected(3);
    const Matrix dp = space.projected(1) + omega * space.projected(2);
    const Matrix pp = sigma * sigma * mp + sigma * dp + kp;
    const Eigen::PartialPivLU<Matrix> lu(pp);
    if (!(lu.rcond() > 1e-14)) return FollowOutcome::kUnusable;
    Matrix cm(2 * p, 2 * p);
    cm.topLeftCorner(p, p) = -lu.solve(dp + sigma * mp);
    cm.topRightCorner(p, p) = -lu.solve(mp);
    cm.bottomLeftCorner(p, p) = sigma * cm.topLeftCorner(p, p);
    cm.bottomLeftCorner(p, p).diagonal().array() += 1.0;
    cm.bottomRightCorner(p, p) = sigma * cm.topRightCorner(p, p);
    const Eigen::EigenSolver<Matrix> es(cm);
    if (es.info() != Eigen::Success) return FollowOutcome::kUnusable;

    // The wanted values nearest the shift (largest |nu|), one of each
    // conjugate pair: Im lambda >= 0 is Im nu <= 0.
    std::vector<Ritz> all;
    for (int j = 0; j < 2 * p; ++j) {
      const cplx nu = es.eigenvalues()(j);
      if (nu.imag() > 0.0 || !(std::abs(nu) > 0.0) || !std::isfinite(std::abs(nu))) continue;
      all.push_back({nu, j});
    }
    std::stable_sort(all.begin(), all.end(), [](const Ritz& a, const Ritz& b) { return std::abs(a.nu) > std::abs(b.nu); });
    std::vector<Ritz> chosen;
    int counted = 0;
    for (const Ritz& r : all) {
      if (counted >= settings.wanted) break;
      chosen.push_back(r);
      counted += r.nu.imag() != 0.0 ? 2 : 1;
    }
    if (counted < settings.wanted) return FollowOutcome::kUnusable;

    // Ritz vectors u = V y, their residuals P(theta) u and the corrections
    // P(sigma)^-1 P(theta) u.
    const int s = static_cast<int>(chosen.size());
    Matrix y(p, 2 * s);
    for (int j = 0; j < s; ++j) {
      const ComplexVector top = es.eigenvectors().col(chosen[static_cast<std::size_t>(j)].column).head(p);
      y.col(2 * j) = top.real();
      y.col(2 * j + 1) = top.imag();
    }
    const MatrixMap v = space.basis();
    const std::size_t entries = static_cast<std::size_t>(n) * static_cast<std::size_t>(2 * s);
    MatrixMap u(ws.vectors.get(entries), n, 2 * s);
    u.noalias() = v.leftCols(p) * y;
    // The residuals f = P(theta) u, K u + theta D u + theta^2 M u with the
    // complex factors applied to u_r + i u_i, column pair by column pair.
    MatrixMap f(ws.residuals.get(entries), n, 2 * s);
    MatrixMap product(ws.products.get(entries), n, 2 * s);
    band_block(problem.stiffness, false, u.data(), f.data(), 2 * s);
    std::vector<cplx> lambda(static_cast<std::size_t>(s));
    for (int j = 0; j < s; ++j) lambda[static_cast<std::size_t>(j)] = sigma + 1.0 / chosen[static_cast<std::size_t>(j)].nu;
    for (int power = 1; power <= 2; ++power) {
      band_block(power == 1 ? problem.damping : problem.mass, false, u.data(), product.data(), 2 * s);
      for (int j = 0; j < s; ++j) {
        const cplx theta = lambda[static_cast<std::size_t>(j)];
        const cplx a = power == 1 ? theta : theta * theta;
        f.col(2 * j) += a.real() * product.col(2 * j) - a.imag() * product.col(2 * j + 1);
        f.col(2 * j + 1) += a.imag() * product.col(2 * j) + a.real() * product.col(2 * j + 1);
      }
    }
    // The corrections P(sigma)^-1 f: the unconverged ones gathered at the
    // front of `f` for the next round.
    int unconverged = 0;
    bool all_converged = true;
    int rank = 0;
    for (int j = 0; j < s; ++j) {
      const cplx theta = lambda[static_cast<std::size_t>(j)];
      const bool complex_pair = chosen[static_cast<std::size_t>(j)].nu.imag() != 0.0;
      const int parts = complex_pair ? 2 : 1;
      for (int part = 0; part < parts; ++part) {
        ws.lu.solve(f.col(2 * j + part).data());
        ++solves;
      }
      const double unorm = std::sqrt(u.col(2 * j).squaredNorm() + (complex_pair ? u.col(2 * j + 1).squaredNorm() : 0.0));
      const double tnorm = std::sqrt(f.col(2 * j).squaredNorm() + (complex_pair ? f.col(2 * j + 1).squaredNorm() : 0.0));
      // The Arnoldi iteration's test on ||Op z - nu z|| <= tol |nu| for
      // z = [u; theta u]: sqrt(1 + sigma^2) ||t|| <= tol ||z||; the guard
      // values beyond the reported ones are only compared, so to a tenfold
      // looser tolerance.
      const double tolerance = settings.tolerance * (rank < settings.reported ? 1.0 : kGuardLooser);
      rank += parts;
      const bool converged = std::isfinite(tnorm) && std::sqrt(1.0 + sigma * sigma) * tnorm <=
                                                         tolerance * unorm * std::sqrt(1.0 + std::norm(theta));
      if (converged) continue;
      all_converged = false;
      for (int part = 0; part < parts; ++part) {
        if (unconverged != 2 * j + part) f.col(unconverged) = f.col(2 * j + part);
        ++unconverged;
      }
    }

    if (all_converged) {
      // Every value among the reported ones continues a previous one: most
      // of its Ritz vector lies in the span of the previous eigenvectors.
      rank = 0;
      for (int j = 0; j < s; ++j) {
        if (rank >= settings.reported) break;
        const double whole = y.col(2 * j).squaredNorm() + y.col(2 * j + 1).squaredNorm();
        const double inside =
            y.col(2 * j).head(followed).squaredNorm() + y.col(2 * j + 1).head(followed).squaredNorm();
        if (!(inside >= 0.5 * whole)) return FollowOutcome::kNewcomer;
        rank += chosen[static_cast<std::size_t>(j)].nu.imag() != 0.0 ? 2 : 1;
      }
      for (int j = 0; j < s; ++j) {
        Eigenpair e;
        e.lambda = lambda[static_cast<std::size_t>(j)];
        e.shape.resize(static_cast<std::size_t>(n));
        const bool complex_pair = chosen[static_cast<std::size_t>(j)].nu.imag() != 0.0;
        if (complex_pair && e.lambda.imag() < 0.0) e.lambda = std::conj(e.lambda);
        for (int i = 0; i < n; ++i) {
          e.shape[static_cast<std::size_t>(i)] = cplx(u(i, 2 * j), complex_pair ? u(i, 2 * j + 1) : 0.0);
        }
        if (!complex_pair) e.lambda = cplx(e.lambda.real(), 0.0);
        result.pairs.push_back(std::move(e));
      }
      align_repeated(previous, settings.tolerance, result.pairs);
      result.infinite = infinite_eigenvalue_count(problem);
      result.operations = solves;
      if (carry) {
        // The next speed starts from this one's subspace, or where that
        // leaves too little room, from the span of the Ritz vectors and the
        // most recent columns (the last corrections and probes).
        const int most = capacity - 2 - (settings.rounds - 1) * block;
        if (p > most) {
          const int recent = std::max(0, most - 2 * s);
          Matrix coords = Matrix::Zero(p, 2 * s + recent);
          coords.leftCols(2 * s) = y;
          for (int j = 0; j < recent; ++j) coords(p - recent + j, 2 * s + j) = 1.0;
          const Eigen::SelfAdjointEigenSolver<Matrix> gram(coords.transpose() * coords);
          if (gram.info() != Eigen::Success) return FollowOutcome::kConverged;
          const Eigen::Index k = coords.cols();
          const double top = gram.eigenvalues()(k - 1);
          std::vector<Eigen::Index> keep;
          for (Eigen::Index i = k - 1; i >= 0; --i) {
            if (gram.eigenvalues()(i) > 1e-20 * top) keep.push_back(i);
          }
          if (keep.size() > static_cast<std::size_t>(most)) keep.resize(static_cast<std::size_t>(most));
          Matrix z(k, static_cast<Eigen::Index>(keep.size()));
          for (std::size_t j = 0; j < keep.size(); ++j) {
            const Eigen::Index i = keep[j];
            z.col(static_cast<Eigen::Index>(j)) = gram.eigenvectors().col(i) / std::sqrt(gram.eigenvalues()(i));
          }
          space.compress(coords * z);
        }
        ws.carried = space.size();
      }
      return FollowOutcome::kConverged;
    }
    if (round + 1 == settings.rounds) break;
    if (space.append(f.data(), unconverged) == 0) break;
  }
  return FollowOutcome::kNotConverged;
}


}  // namespace kormal::modal
