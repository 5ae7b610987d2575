// The textbook element model through the assembly and the forced response,
// against closed forms: the whirl of a disk on a massless overhung shaft
// (two-degree-of-freedom gyroscopic model), the bending frequencies of a
// simply supported Timoshenko and Rayleigh shaft, and the circular orbit of an
// isotropic rotor. The free vibrations come from a dense eigen-solve of the
// assembled matrices (Eigen), an independent computation.

#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "model/model.h"
#include "model/preparation.h"
#include "response/assembly.h"
#include "response/disk_tilt_inertia.h"
#include "response/forced_response_pipeline.h"
#include "tests/support/jeffcott.h"

namespace kormal {
namespace {

const double kPi = 3.14159265358979323846;
using Eigen::MatrixXd;
using Eigen::VectorXd;

// A rotor on two bearings: `span` elements between them (the first bearing at
// node 1, the second at node span+1), `overhang` elements beyond, all of
// length `len` and stiffness diameter `d`; massless shaft when `mass_d` is 0.
// Bearings and foundations are rigid springs of 1e15 N/m, support masses 0.
RotorModel two_bearing_rotor(int span, int overhang, double len, double d, double mass_d, int ityp) {
  RotorModel m;
  m.nelem = span + overhang; m.nbear = 2; m.ndisk = overhang > 0 ? 1 : 0; m.nunb = 1; m.nseal = 0;
  m.ityp = ityp;
  m.ntra = 1;
  m.allocate();
  m.emod = 2.1e11; m.ro = 7800.0; m.rod = 7800.0; m.pois = 0.3;
  m.alfa = 0.0; m.beta = 0.0; m.rpm = 0.0;
  const int shaft_nodes = m.nelem + 1;
  for (int k = 1; k <= m.nelem; ++k) {
    m.nw(k, 1) = k; m.nw(k, 2) = k + 1;
    m.l(k) = len;
    m.dzb(k) = d; m.dwb(k) = 0.0;
    m.dzm(k) = mass_d; m.dwm(k) = 0.0;
  }
  const int journal[2] = {1, span + 1};
  for (int k = 1; k <= 2; ++k) {
    const int housing = shaft_nodes + 2 * k - 1;
    m.mp(k) = 0.0;
    m.nl(k, 1) = journal[k - 1]; m.nl(k, 2) = housing;
    m.nf(k, 1) = housing; m.nf(k, 2) = housing + 1;
    m.kxx(k) = m.kyy(k) = m.fkxx(k) = m.fkyy(k) = -1.0e15;  // positive springs in the program's sign
    m.kxy(k) = m.kyx(k) = m.fkxy(k) = m.fkyx(k) = 0.0;
    m.cxx(k) = m.cxy(k) = m.cyx(k) = m.cyy(k) = 0.0;
    m.fcxx(k) = m.fcxy(k) = m.fcyx(k) = m.fcyy(k) = 0.0;
  }
  if (m.ndisk == 1) m.nwd(1) = shaft_nodes;
  m.now(1) = shaft_nodes; m.mnw(1) = 1.0e-3; m.rnw(1) = 0.1; m.fi(1) = 0.0;
  m.nwtra(1) = shaft_nodes;
  return m;
}

// The free degrees of freedom of the model as dense matrices.
struct DenseSystem {
  MatrixXd m, g, k;
};

double band_entry(const BandMatrix<double>& b, int r, int c) {
  const int h = b.half_width();
  if (std::abs(c - r) > h) return 0.0;
  return b(r, c - r + h + 1);
}

DenseSystem dense_free_system(const RotorModel& model, ElementModel element_model) {
  const PreparedTables tables = prepare(model);
  const RotorBands bands = assemble_rotor_bands(model, tables.mband, element_model);
  std::vector<int> free;
  for (int dof = 1, f = 1; dof <= model.ndof; ++dof) {
    if (f <= tables.nfix && tables.nok(f) == dof) {
      ++f;
    } else {
      free.push_back(dof);
    }
  }
  const int n = static_cast<int>(free.size());
  DenseSystem s{MatrixXd(n, n), MatrixXd(n, n), MatrixXd(n, n)};
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      const int r = free[static_cast<std::size_t>(i)], c = free[static_cast<std::size_t>(j)];
      s.m(i, j) = band_entry(bands.mass, r, c);
      s.g(i, j) = band_entry(bands.gyroscopic, r, c);
      s.k(i, j) = band_entry(bands.stiffness, r, c);
    }
  }
  return s;
}

// Static condensation of the degrees of freedom without mass (housings,
// massless shaft nodes): exact for the free vibration when they carry neither
// inertia nor gyroscopic terms, which the test models ensure.
DenseSystem condense_massless(const DenseSystem& s) {
  std::vector<int> keep, drop;
  for (int i = 0; i < s.m.rows(); ++i) {
    (s.m.row(i).cwiseAbs().maxCoeff() > 0.0 ? keep : drop).push_back(i);
  }
  auto pick = [](const MatrixXd& a, const std::vector<int>& r, const std::vector<int>& c) {
    MatrixXd out(r.size(), c.size());
    for (std::size_t i = 0; i < r.size(); ++i) {
      for (std::size_t j = 0; j < c.size(); ++j) out(static_cast<Eigen::Index>(i), static_cast<Eigen::Index>(j)) = a(r[i], c[j]);
    }
    return out;
  };
  const MatrixXd kdd = pick(s.k, drop, drop);
  const MatrixXd kkd = pick(s.k, keep, drop);
  DenseSystem c;
  c.k = pick(s.k, keep, keep) - kkd * kdd.ldlt().solve(kkd.transpose());
  c.m = pick(s.m, keep, keep);
  c.g = pick(s.g, keep, keep);
  EXPECT_EQ(pick(s.g, keep, drop).cwiseAbs().maxCoeff(), 0.0);
  return c;
}

// Natural frequencies [rad/s] of M q'' + K q = 0, ascending.
std::vector<double> frequencies(const DenseSystem& s) {
  Eigen::GeneralizedSelfAdjointEigenSolver<MatrixXd> solver(s.k, s.m);
  std::vector<double> w;
  for (Eigen::Index i = 0; i < solver.eigenvalues().size(); ++i) w.push_back(std::sqrt(solver.eigenvalues()(i)));
  return w;
}

// Whirl frequencies [rad/s] of M q'' + omega G q' + K q = 0 for a system on
// the four degrees of freedom (x, x slope, y, y slope) of one node, split by
// the sense of the whirl.
struct Whirl {
  std::vector<double> forward, backward;
};
Whirl whirl_frequencies(const DenseSystem& s, double omega) {
  const Eigen::Index n = s.m.rows();
  MatrixXd a = MatrixXd::Zero(2 * n, 2 * n);
  const MatrixXd minv = s.m.inverse();
  a.topRightCorner(n, n) = MatrixXd::Identity(n, n);
  a.bottomLeftCorner(n, n) = -minv * s.k;
  a.bottomRightCorner(n, n) = -minv * (omega * s.g);
  Eigen::EigenSolver<MatrixXd> solver(a);
  Whirl w;
  for (Eigen::Index i = 0; i < 2 * n; ++i) {
    const std::complex<double> lambda = solver.eigenvalues()(i);
    if (lambda.imag() <= 0.0) continue;
    const std::complex<double> vx = solver.eigenvectors()(0, i), vy = solver.eigenvectors()(2, i);
    const std::complex<double> j(0.0, 1.0);
    (std::abs(vx + j * vy) > std::abs(vx - j * vy) ? w.forward : w.backward).push_back(lambda.imag());
  }
  std::sort(w.forward.begin(), w.forward.end());
  std::sort(w.backward.begin(), w.backward.end());
  return w;
}

// Roots of f on [lo, hi] by scanning for sign changes and bisecting.
template <class F>
std::vector<double> roots(F f, double lo, double hi, int steps) {
  std::vector<double> out;
  double a = lo, fa = f(lo);
  for (int i = 1; i <= steps; ++i) {
    double b = lo + (hi - lo) * i / steps, fb = f(b);
    if ((fa < 0.0) != (fb < 0.0)) {
      double x0 = a, x1 = b, f0 = fa;
      for (int it = 0; it < 200; ++it) {
        const double mid = 0.5 * (x0 + x1), fm = f(mid);
        if ((fm < 0.0) == (f0 < 0.0)) {
          x0 = mid; f0 = fm;
        } else {
          x1 = mid;
        }
      }
      out.push_back(0.5 * (x0 + x1));
    }
    a = b; fa = fb;
  }
  return out;
}

// A 76.6 kg disk (D 0.5 m, h 0.05 m) at the end of a massless shaft of
// diameter 50 mm: bearings 0.6 m apart, overhang 0.3 m.
TEST(TextbookWhirl, OverhungDiskMatchesTheGyroscopicTwoDofModel) {
  const double span = 0.6, a = 0.3, d = 0.05, e = 2.1e11;
  RotorModel model = two_bearing_rotor(2, 1, 0.3, d, 0.0, 0);
  model.sdz(1) = 0.5; model.sdw(1) = 0.0; model.gd(1) = 0.05;
  const DenseSystem s = condense_massless(dense_free_system(model, ElementModel::kTextbook));
  ASSERT_EQ(s.m.rows(), 4);

  // Disk on the tip of a beam on two supports: flexibility of force and moment
  // at the tip (Euler-Bernoulli), its inverse the stiffness of the 2-dof model.
  const double ei = e * kPi * std::pow(d, 4) / 64.0;
  Eigen::Matrix2d flex;
  flex << a * a * (span + a) / (3.0 * ei), a * (2.0 * span + 3.0 * a) / (6.0 * ei),
      a * (2.0 * span + 3.0 * a) / (6.0 * ei), (span + 3.0 * a) / (3.0 * ei);
  const Eigen::Matrix2d k = flex.inverse();
  const double mass = kPi * 7800.0 * 0.25 * 0.05 / 4.0;
  const double id = mass * (3.0 * 0.0625 + 0.0025) / 12.0, ip = mass * 0.0625 / 2.0;

  double last_forward = 0.0, last_backward = 1e300;
  for (double omega : {0.0, 300.0, 1000.0}) {
    SCOPED_TRACE(omega);
    // Circular whirl x + iy ~ exp(i w t): w > 0 forward, w < 0 backward.
    auto characteristic = [&](double w) {
      return (k(0, 0) - mass * w * w) * (k(1, 1) - id * w * w + ip * omega * w) - k(0, 1) * k(1, 0);
    };
    std::vector<double> r = roots(characteristic, -3000.0, 3000.0, 60000);
    ASSERT_EQ(r.size(), 4u);  // two backward, two forward
    const Whirl w = whirl_frequencies(s, omega);
    ASSERT_EQ(w.forward.size() + w.backward.size(), 4u);
    if (omega == 0.0) {
      EXPECT_NEAR(r[2], -r[1], 1e-9 * r[2]);
      continue;
    }
    ASSERT_EQ(w.forward.size(), 2u);
    EXPECT_NEAR(w.backward[0], -r[1], 1e-7 * r[2]);
    EXPECT_NEAR(w.backward[1], -r[0], 1e-7 * r[3]);
    EXPECT_NEAR(w.forward[0], r[2], 1e-7 * r[2]);
    EXPECT_NEAR(w.forward[1], r[3], 1e-7 * r[3]);
    EXPECT_GT(w.forward[0], last_forward);    // forward whirl rises with speed,
    EXPECT_LT(w.backward[0], last_backward);  // backward whirl falls
    last_forward = w.forward[0];
    last_backward = w.backward[0];
  }
}

// A stubby simply supported shaft, L/D = 5: D = 0.2 m, L = 1 m, against the
// closed-form frequencies of the uniform beam with k = n pi / L:
//   Timoshenko: rho^2 I/(kappa G) w^4 - (rho A + rho I k^2 (1 + E/(kappa G))) w^2 + E I k^4 = 0,
//   Rayleigh:   w^2 = E I k^4 / (rho A + rho I k^2).
// Each frequency appears twice (x and y). The Rayleigh elements converge with
// h^4: 40 of them are within 1e-5. The shear-dominated short Timoshenko
// elements (phi of 140 for L/40) converge with h^2: the frequencies of 20 and
// 40 elements are extrapolated (Richardson) to within 1e-5; the supports of
// 1e15 N/m add less than 1e-7.
std::vector<double> stubby_shaft_frequencies(int elements, int ityp) {
  const RotorModel model = two_bearing_rotor(elements, 0, 1.0 / elements, 0.2, 0.2, ityp);
  return frequencies(condense_massless(dense_free_system(model, ElementModel::kTextbook)));
}

TEST(TextbookBeam, SimplySupportedStubbyShaftMatchesTheClosedForms) {
  const double len = 1.0, d = 0.2, e = 2.1e11, nu = 0.3, rho = 7800.0;
  const double i = kPi * std::pow(d, 4) / 64.0, area = kPi * d * d / 4.0;
  const double kappa = 6.0 * (1.0 + nu) / (7.0 + 6.0 * nu), g = e / (2.0 * (1.0 + nu));
  const std::vector<double> rayleigh = stubby_shaft_frequencies(40, 0);
  const std::vector<double> coarse = stubby_shaft_frequencies(20, 1);
  const std::vector<double> fine = stubby_shaft_frequencies(40, 1);
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    const double kn = n * kPi / len;
    const double qa = rho * rho * i / (kappa * g);
    const double qb = rho * area + rho * i * kn * kn * (1.0 + e / (kappa * g));
    const double qc = e * i * std::pow(kn, 4);
    const double timoshenko = std::sqrt((qb - std::sqrt(qb * qb - 4.0 * qa * qc)) / (2.0 * qa));
    const double rayleigh_expected = std::sqrt(qc / (rho * area + rho * i * kn * kn));
    EXPECT_GT(rayleigh_expected, 1.03 * timoshenko);  // shear matters for this shaft
    for (std::size_t plane = 0; plane < 2; ++plane) {
      const std::size_t m = static_cast<std::size_t>(2 * n - 2) + plane;
      EXPECT_NEAR(rayleigh[m], rayleigh_expected, 1e-5 * rayleigh_expected);
      EXPECT_NEAR((4.0 * fine[m] - coarse[m]) / 3.0, timoshenko, 1e-5 * timoshenko);
      EXPECT_NEAR(fine[m], timoshenko, 1e-3 * timoshenko);
    }
  }
}

// An isotropic rotor (uniform heavy shaft, central disk, equal direct
// coefficients, no cross terms) runs on circles: Q_x = i Q_y at every node,
// with gyroscopic terms of shaft and disk. The legacy constants (1.5707 for
// pi/2) make the orbit an ellipse.
TEST(TextbookResponse, IsotropicRotorRunsOnACircle) {
  using testing::Jeffcott;
  for (int ityp : {0, 1}) {
    RotorModel model = Jeffcott::model(5000.0, 1.0e-4);
    model.ro = 7800.0;
    model.ityp = ityp;
    model.fi(1) = 37.0;
    for (ElementModel em : {ElementModel::kTextbook, ElementModel::kLegacy}) {
      SolutionVectors s(model);
      ASSERT_TRUE(solve_forced_response(model, prepare(model), angular_speed(model.rpm), s, em).solved());
      double largest = 0.0, deviation = 0.0;
      for (int n = 1; n <= model.nnode; ++n) {
        const cplx qx = s.x1(4 * n - 3), qy = s.x1(4 * n - 1);
        largest = std::max(largest, std::abs(qy));
        deviation = std::max(deviation, std::abs(qx - cplx(0.0, 1.0) * qy));
      }
      ASSERT_GT(largest, 0.0);
      if (em == ElementModel::kTextbook) {
        EXPECT_LE(deviation, 1e-12 * largest) << "ityp " << ityp;
      } else {
        EXPECT_GT(deviation, 1e-6 * largest) << "ityp " << ityp;
      }
    }
  }
}

// The streamed solve replays the textbook sequence, shaft gyroscopics
// included, window by window: the same bits as the complete path.
TEST(TextbookResponse, StreamedSolveGivesTheCompletePathsBits) {
  RotorModel model = testing::Jeffcott::model(5000.0, 1.0e-4);
  model.ro = 7800.0;
  model.ityp = 1;
  const PreparedTables tables = prepare(model);
  ASSERT_GT(tables.nfree, tables.mband);
  SolutionVectors streamed(model), complete(model);
  ForcedResponseStorage storage;
  storage.rows_per_window = 5;  // windows that cut through nodes and elements
  ASSERT_TRUE(solve_forced_response(model, tables, angular_speed(model.rpm), streamed, storage, ElementModel::kTextbook).solved());
  ASSERT_TRUE(solve_forced_response_completely(model, tables, angular_speed(model.rpm), complete, ElementModel::kTextbook).solved());
  for (int i = 1; i <= model.ndof; ++i) {
    EXPECT_EQ(streamed.x1(i), complete.x1(i)) << i;
  }
}

// The Jeffcott disk (D 0.3 m, h 0.03 m, rod 7800) on a shaft of density
// 1e-3: the legacy model takes the gyroscopic mass with the shaft density.
TEST(DiskTiltInertia, BothModelsFromTheDiskFormulas) {
  using testing::Jeffcott;
  const RotorModel model = Jeffcott::model(3000.0);
  const std::vector<DiskTiltInertia> d = synchronous_tilt_inertias(model);
  ASSERT_EQ(d.size(), 1u);
  const double m = Jeffcott::disk_mass(), r2 = 0.0225, h2 = 0.0009;
  const double legacy = m * r2 / 2.0 + m * (1.0e-3 / 7800.0) * (r2 / 4.0 + h2 / 12.0);
  const double textbook = m * (3.0 * r2 + h2) / 12.0 - m * r2 / 2.0;
  EXPECT_EQ(d[0].disk, 1);
  EXPECT_EQ(d[0].node, model.nwd(1));
  EXPECT_NEAR(d[0].legacy, legacy, 1e-13 * legacy);
  EXPECT_NEAR(d[0].textbook, textbook, 1e-13 * std::fabs(textbook));
}

}  // namespace
}  // namespace kormal
