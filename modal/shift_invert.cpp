#include "modal/shift_invert.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include <vector>

#include "modal/arpack.h"
#include "modal/band_lu.h"
#include "modal/infinite_count.h"
#include "modal/second_order_arnoldi.h"

namespace kormal::modal {

struct ShiftInvertWorkspace::State {
  ShiftedBandLU lu;
  double sigma = 0.0;
  SecondOrderStorage second_order;
  Buffer basis;      // 2n x ncv, then the Ritz vectors
  Buffer workd;      // 3 x 2n
  Buffer resid;      // 2n: the start vector, then the residual
  Buffer work;       // the operator's two n-vectors
  std::vector<double> workl;
  std::vector<double> workev;
  std::vector<double> dr;
  std::vector<double> di;
  std::vector<int> select;
  int start_size = 0;  // n of the start vector in resid, 0 for none
};

ShiftInvertWorkspace::ShiftInvertWorkspace() : state_(std::make_unique<State>()) {}
ShiftInvertWorkspace::~ShiftInvertWorkspace() = default;

void ShiftInvertWorkspace::start_from(const std::vector<Eigenpair>& pairs) {
  State& s = *state_;
  s.start_size = 0;
  if (pairs.empty()) return;
  const std::size_t n = pairs.front().shape.size();
  if (n == 0) return;
  double* start = s.resid.get(2 * n);
  std::fill(start, start + 2 * n, 0.0);
  // Each eigenvector [x; lambda x] scaled to unit length; its real and
  // imaginary parts both enter, so that the start has a component along
  // each of the two real directions of a conjugate pair.
  for (const Eigenpair& e : pairs) {
    if (e.shape.size() != n) return;
    double norm = 0.0;
    for (const cplx& x : e.shape) norm += std::norm(x) * (1.0 + std::norm(e.lambda));
    if (!(norm > 0.0) || !std::isfinite(norm)) continue;
    const double scale = 1.0 / std::sqrt(norm);
    for (std::size_t i = 0; i < n; ++i) {
      const cplx x = e.shape[i] * scale;
      const cplx v = e.lambda * x;
      start[i] += x.real() + x.imag();
      start[n + i] += v.real() + v.imag();
    }
  }
  s.start_size = static_cast<int>(n);
}

namespace {

// y = (A - sigma B)^-1 B x for A = [0 I; -K -D], B = [I 0; 0 M]:
//   y1 = -P(sigma)^-1 (M (x2 + sigma x1) + D x1),  y2 = x1 + sigma y1.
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

// The same start for every solve without a previous one, whatever ran
// before in the process (ARPACK's own random start carries on from one
// iteration to the next): entries of a fixed pseudo-random sequence in
// [-0.5, 0.5), so that no eigenvector is likely to be missing from it.
void fixed_start(double* v, std::size_t size) {
  std::uint64_t state = 0x9e3779b97f4a7c15ULL;
  for (std::size_t i = 0; i < size; ++i) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    v[i] = static_cast<double>(state >> 11) * 0x1.0p-53 - 0.5;
  }
}

// The shift 0 keeps the convergence independent of the mesh: the wanted
// eigenvalues are the ones of smallest modulus. A singular K gets a shift far
// below the elastic modes instead (at most 1 rad/s), moved away geometrically
// should it hit an eigenvalue (an overdamped mode).
bool choose_shift(const QuadraticProblem& problem, ShiftInvertWorkspace::State& s) {
  double sigma = 0.0;
  if (s.lu.factor(problem, sigma)) {
    s.sigma = sigma;
    return true;
  }
  sigma = -std::min(1.0, 1e-6 * frequency_scale(problem));
  constexpr int kShiftTries = 8;
  for (int t = 0; t < kShiftTries; ++t) {
    if (s.lu.factor(problem, sigma)) {
      s.sigma = sigma;
      return true;
    }
    sigma *= 3.7;
  }
  return false;
}

EigenStatus iterate_arpack(const QuadraticProblem& problem, const ShiftInvertSettings& settings,
                           EigenResult& result, ShiftInvertWorkspace::State& s, double* resid) {
  const int n = problem.size();
  const int n2 = 2 * n;
  const int nev = settings.count;
  // The basis: twice the wanted values and one more, the usual choice for
  // implicit restarts, which converge in a few restarts where the wanted
  // values are well separated from the rest.
  const int ncv = std::min(n2, 2 * nev + 1);
  const std::size_t un2 = static_cast<std::size_t>(n2);
  double* v = s.basis.get(un2 * static_cast<std::size_t>(ncv));
  double* workd = s.workd.get(3 * un2);
  double* work = s.work.get(un2);
  const int lworkl = 3 * ncv * ncv + 6 * ncv;
  s.workl.resize(static_cast<std::size_t>(lworkl));
  s.workev.resize(static_cast<std::size_t>(3 * ncv));
  s.dr.resize(static_cast<std::size_t>(nev + 1));
  s.di.resize(static_cast<std::size_t>(nev + 1));
  s.select.resize(static_cast<std::size_t>(ncv));

  int iparam[11] = {};
  int ipntr[14] = {};
  iparam[0] = 1;  // exact shifts
  iparam[2] = settings.max_iterations;
  iparam[3] = 1;
  iparam[6] = 1;  // the operator is applied here: a standard problem in its eigenvalues nu = 1 / (lambda - sigma)
  int info = 1;  // start from resid
  int ido = 0;
  const ArpackLease arpack;
  for (;;) {
    arpack.dnaupd(&ido, "I", n2, "LM", nev, settings.tolerance, resid, ncv, v, n2, iparam, ipntr, workd,
                  s.workl.data(), lworkl, &info);
    if (ido != -1 && ido != 1) break;
    apply_operator(problem, s.lu, s.sigma, workd + ipntr[0] - 1, workd + ipntr[1] - 1, work, work + n);
  }
  result.operations += iparam[8];
  // info 1 (the iterations' limit reached) still leaves the converged values
  // usable: enough of them are a result.
  if ((info == 1 && iparam[4] < nev) || info == 3) return EigenStatus::kNoConvergence;
  if (info != 0 && info != 1) return EigenStatus::kLapackFailure;
  // The Ritz vectors overwrite the basis (its first nev + 1 columns).
  int ierr = 0;
  arpack.dneupd(1, "A", s.select.data(), s.dr.data(), s.di.data(), v, n2, 0.0, 0.0, s.workev.data(), "I", n2, "LM",
                nev, settings.tolerance, resid, ncv, v, n2, iparam, ipntr, workd, s.workl.data(), lworkl, &ierr);
  if (ierr != 0) return EigenStatus::kNoConvergence;
  const int nconv = iparam[4];
  if (nconv < nev) return EigenStatus::kNoConvergence;
  // lambda = sigma + 1 / nu; the vector of nu = a + ib (b > 0) is z_j + i z_j+1,
  // and the conjugate nu - 2ib gives the lambda with Im >= 0.
  for (int j = 0; j < nconv; ++j) {
    const double* re = v + static_cast<std::size_t>(j) * un2;
    Eigenpair e;
    e.shape.resize(static_cast<std::size_t>(n));
    const double b = s.di[static_cast<std::size_t>(j)];
    const cplx nu(s.dr[static_cast<std::size_t>(j)], b);
    if (b == 0.0) {
      e.lambda = s.sigma + 1.0 / nu;
      for (int i = 0; i < n; ++i) e.shape[static_cast<std::size_t>(i)] = re[i];
    } else {
      if (j + 1 >= nconv) break;
      const double* im = re + un2;
      e.lambda = s.sigma + 1.0 / std::conj(nu);
      for (int i = 0; i < n; ++i) e.shape[static_cast<std::size_t>(i)] = cplx(re[i], -im[i]);
      ++j;
    }
    result.pairs.push_back(std::move(e));
  }
  return EigenStatus::kOk;
}

// The two-level iteration first; ARPACK's restarted one, from the same
// start, where that does not converge within its largest basis, and for a
// rotor free to move as a rigid body (a singular K, a shift below zero). The
// rigid-body images are 1 / |sigma| times the elastic ones there: without
// restarts, the rounding errors of the nearly singular P(sigma) they carry
// into the elastic part of every image stay in the basis, and left the
// elastic values of a free chain up to 6e-8 off where ARPACK's restarted
// basis keeps them within 1e-8. (A shift a thousand times larger cured that
// but would move every free rotor's results of ARPACK's path as well.)
EigenStatus iterate(const QuadraticProblem& problem, const ShiftInvertSettings& settings, EigenResult& result,
                    ShiftInvertWorkspace::State& s) {
  const int n = problem.size();
  const std::size_t un2 = 2 * static_cast<std::size_t>(n);
  double* resid = s.resid.get(un2);
  if (s.start_size != n) fixed_start(resid, un2);
  s.start_size = 0;
  const bool rigid = s.sigma != 0.0 && settings.method == IterationMethod::kAutomatic;
  if (settings.method != IterationMethod::kArpack && !rigid) {
    SecondOrderSettings second;
    second.count = settings.count;
    second.tolerance = settings.tolerance;
    second.max_basis = settings.max_basis;
    const EigenStatus status = second_order_arnoldi(problem, s.lu, s.sigma, resid, second, s.second_order, result);
    if (status == EigenStatus::kOk || settings.method == IterationMethod::kSecondOrder) return status;
    result.pairs.clear();
  }
  return iterate_arpack(problem, settings, result, s, resid);
}

}  // namespace

double frequency_scale(const QuadraticProblem& problem) {
  double kmax = 0.0;
  double mmax = 0.0;
  for (int i = 0; i < problem.size(); ++i) {
    kmax = std::max(kmax, std::fabs(problem.stiffness.at(i, i)));
    mmax = std::max(mmax, std::fabs(problem.mass.at(i, i)));
  }
  if (kmax == 0.0 || mmax == 0.0) return 1.0;
  return std::sqrt(kmax / mmax);
}

EigenStatus solve_shift_invert(const QuadraticProblem& problem, const ShiftInvertSettings& settings,
                               EigenResult& result, ShiftInvertWorkspace* workspace) {
  result = EigenResult{};
  const int n2 = 2 * problem.size();
  if (settings.count < 1 || settings.count + 2 > n2) return EigenStatus::kTooSmall;
  ShiftInvertWorkspace own;
  ShiftInvertWorkspace::State& s = workspace != nullptr ? workspace->state() : own.state();
  if (!choose_shift(problem, s)) return EigenStatus::kSingularShift;
  const EigenStatus status = iterate(problem, settings, result, s);
  if (status != EigenStatus::kOk) {
    result.pairs.clear();
    return status;
  }
  result.infinite = infinite_eigenvalue_count(problem);
  return EigenStatus::kOk;
}

}  // namespace kormal::modal
