#include "response/forced_response.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "base/constants.h"
#include "response/assembly.h"
#include "solver/band_matrix.h"
#include "solver/fixed_dofs.h"

namespace kormal {
namespace {

// Z = (K - omega^2 M) + i omega C on the nfree rows of the reduced system.
BandMatrix<cplx> dynamic_stiffness(const ForcedResponseBands& b, int nfree, double omega) {
  const int mband = b.stiffness.mband();
  const int ndof = b.stiffness.rows();
  BandMatrix<cplx> z(nfree, mband);
  const double omega2 = omega * omega;
  for (int j = 0; j < mband; ++j) {
    const double* kw = b.stiffness.data() + static_cast<std::size_t>(j) * static_cast<std::size_t>(ndof);
    const double* mw = b.mass.data() + static_cast<std::size_t>(j) * static_cast<std::size_t>(ndof);
    const double* cw = b.damping.data() + static_cast<std::size_t>(j) * static_cast<std::size_t>(ndof);
    cplx* zj = z.data() + static_cast<std::size_t>(j) * static_cast<std::size_t>(nfree);
    for (int i = 0; i < nfree; ++i) zj[i] = cplx(kw[i] - omega2 * mw[i], omega * cw[i]);
  }
  return z;
}

// Unbalance k of mass mnw at radius rnw, phase fi [degree], on node n:
//   y force  P (cos phi + i sin phi),  x force leading it by 1.5707,
//   P = rnw mnw omega^2,  phi = fi 3.1415 / 180.
// The truncated 3.1415 (held in single precision) and 1.5707 are the
// program's own constants (base/constants.h); two unbalances 180 degrees
// apart therefore leave a small residue.
//
// The x forces fill the entries 4n-3, the y forces 4n-1 of the load f, so each
// entry is a sum over the unbalances of one direction only.
void unbalance_forces(const RotorModel& m, double omega, Array1<cplx>& f) {
  constexpr double kOneOver180 = 1.0 / 180.0;
  for (int k = 1; k <= m.nunb; ++k) {
    const int n = m.now(k);
    const double phi = m.fi(k) * kPiTruncatedSingle * kOneOver180;
    const double p = m.rnw(k) * m.mnw(k) * omega * omega;
    f(4 * n - 3) += cplx(p * std::cos(phi + kQuarterTurnTruncated), p * std::sin(phi + kQuarterTurnTruncated));
    f(4 * n - 1) += cplx(p * std::cos(phi), p * std::sin(phi));
  }
}

// The same forces with exact pi: the x force is the y force turned by a
// quarter period, i P (cos phi + i sin phi), so that an isotropic rotor runs
// on a circle.
void textbook_unbalance_forces(const RotorModel& m, double omega, Array1<cplx>& f) {
  for (int k = 1; k <= m.nunb; ++k) {
    const int n = m.now(k);
    const double phi = m.fi(k) * kPi / 180.0;
    const double p = m.rnw(k) * m.mnw(k) * omega * omega;
    const cplx fy(p * std::cos(phi), p * std::sin(phi));
    f(4 * n - 3) += cplx(-fy.imag(), fy.real());
    f(4 * n - 1) += fy;
  }
}

}  // namespace

void add_reduced_unbalance_load(const RotorModel& model, const PreparedTables& tables, double omega,
                                ElementModel element_model, Array1<cplx>& x1) {
  if (element_model == ElementModel::kTextbook) {
    textbook_unbalance_forces(model, omega, x1);
  } else {
    unbalance_forces(model, omega, x1);
  }
  // The forces stand in the x and y entries of the unbalances' nodes only.
  std::vector<int> loaded;
  for (int k = 1; k <= model.nunb; ++k) {
    loaded.push_back(4 * model.now(k) - 3);
    loaded.push_back(4 * model.now(k) - 1);
  }
  std::sort(loaded.begin(), loaded.end());
  loaded.erase(std::unique(loaded.begin(), loaded.end()), loaded.end());
  remove_fixed_entries_of(x1, loaded, tables.nfix, tables.nok);
}

// The quadrant constants are pi and 2 pi in single precision, widened. A
// response that overflowed (or came from an infinite or undefined matrix
// entry) is no result; the moduli are formed from single-precision parts, so
// an amplitude beyond the single range counts too.
int moduli_and_phases(const Array1<cplx>& x1, int first, int last, Array1<double>& amp) {
  for (int j = first; j <= last - 1; j += 2) {
    const double re = static_cast<float>(x1(j).real());
    const double im = static_cast<float>(x1(j).imag());
    if (re == 0.0 && im == 0.0) continue;
    amp(j) = std::sqrt(re * re + im * im);
    const double t = std::atan(std::fabs(im / re));  // pi/2 when re = 0
    double phase;
    if (re >= 0.0 && im >= 0.0) {
      phase = t;
    } else if (re < 0.0 && im >= 0.0) {
      phase = kPiSingle - t;
    } else if (re < 0.0) {
      phase = t + kPiSingle;
    } else {
      phase = kTwoPiSingle - t;
    }
    amp(j + 1) = phase;
  }
  for (int j = first; j <= last; ++j) {
    const cplx q = x1(j);
    if (!std::isfinite(q.real()) || !std::isfinite(q.imag()) || !std::isfinite(amp(j))) return j;
  }
  return 0;
}

BandSolveStatus response_status(int entry) {
  BandSolveStatus status;
  if (entry > 0) {
    status.kind = BandSolveStatus::Kind::kNotFinite;
    status.node = (entry + 3) / 4;
  }
  return status;
}

BandSolveStatus solve_forced_response_completely(const RotorModel& model, const PreparedTables& tables,
                                                 double omega, SolutionVectors& solution,
                                                 ElementModel element_model) {
  const int ndof = model.ndof;
  BandMatrix<cplx> z;
  {
    ForcedResponseBands bands = assemble_forced_response_bands(model, tables.mband, omega, element_model);
    remove_fixed_dofs(bands.mass, ndof, tables.nfix, tables.nok);
    remove_fixed_dofs(bands.stiffness, ndof, tables.nfix, tables.nok);
    remove_fixed_dofs(bands.damping, ndof, tables.nfix, tables.nok);

    z = dynamic_stiffness(bands, tables.nfree, omega);
  }  // the real band matrices are released before the solve

  std::fill_n(solution.x1.data(), solution.x1.size(), cplx{});
  std::fill_n(solution.amp.data(), solution.amp.size(), 0.0);
  add_reduced_unbalance_load(model, tables, omega, element_model, solution.x1);
  const BandSolveStatus status = solve_band_system(tables.nfree, tables.mband, z, solution.x1);
  if (!status.solved()) return status;
  z.release();
  restore_fixed_dofs(solution.x1, ndof, tables.nfix, tables.nok);
  return response_status(moduli_and_phases(solution.x1, 1, ndof, solution.amp));
}

}  // namespace kormal
