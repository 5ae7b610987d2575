#include "solution/dwwir.h"

#include <cmath>
#include <string>

#include "driver/memory_limit.h"
#include "driver/model_input.h"

#include "elements/beam_stiffness.h"
#include "elements/inertia.h"
#include "elements/supports.h"
#include "results/ustamp.h"
#include "solution/band_matrix.h"
#include "solution/boundary.h"
#include "solution/cband.h"

namespace kormal {
namespace {

struct BandMatrices {
  BandMatrix<double> mw;  // mass
  BandMatrix<double> kw;  // stiffness
  BandMatrix<double> cw;  // damping, gyroscopic terms included

  BandMatrices(int ndof, int mband) : mw(ndof, mband), kw(ndof, mband), cw(ndof, mband) {}
};

void assemble_shaft(const RotorModel& m, BandMatrices& b) {
  ElementMatrix8 e;
  for (int k = 1; k <= m.nelem; ++k) {
    ibeam(k, m.nw, m.dzm, m.dwm, m.dzb, m.dwb, m.l, m.ro, e);
    add_element(b.mw, e);
  }
  for (int k = 1; k <= m.nelem; ++k) {
    if (m.ityp == 1) {
      sbeamt(k, m.nw, m.dzb, m.dwb, m.l, m.emod, m.pois, e);
    } else {
      sbeam(k, m.nw, m.dzb, m.dwb, m.l, m.emod, e);
    }
    add_element(b.kw, e);
  }
}

// Proportional damping alfa M + beta K of the shaft alone: taken before the
// disks and supports enter M and K.
void add_proportional_damping(const RotorModel& m, BandMatrices& b) {
  const std::size_t n = static_cast<std::size_t>(b.mw.rows()) * static_cast<std::size_t>(b.mw.mband());
  const double* mw = b.mw.data();
  const double* kw = b.kw.data();
  double* cw = b.cw.data();
  for (std::size_t i = 0; i < n; ++i) cw[i] = m.alfa * mw[i] + m.beta * kw[i];
}

void assemble_disks(const RotorModel& m, double omega, BandMatrices& b) {
  if (m.ndisk == 0) return;
  ElementMatrix4 e;
  for (int k = 1; k <= m.ndisk; ++k) {
    idisk(k, m.nwd, m.rod, m.sdz, m.sdw, m.gd, e);
    add_element(b.mw, e);
  }
  // The gyroscopic matrix carries omega already; it enters Z with i omega like
  // damping, so the gyroscopic terms scale with omega squared.
  for (int k = 1; k <= m.ndisk; ++k) {
    giro(k, m.nwd, omega, m.ro, m.sdz, m.sdw, m.gd, e);
    add_element(b.cw, e);
  }
}

using SupportRoutine = void (*)(int, const Array2<int>&, const CoefficientArrays&, ElementMatrix8&);

// Items 1..count of one kind (oil films, foundations or seals) into one band.
void add_supports(BandMatrix<double>& band, SupportRoutine routine, int count,
                  const Array2<int>& pairs, const CoefficientArrays& c) {
  ElementMatrix8 e;
  for (int k = 1; k <= count; ++k) {
    routine(k, pairs, c, e);
    add_element(band, e);
  }
}

void assemble_supports(const RotorModel& m, BandMatrices& b) {
  ElementMatrix8 e;
  for (int k = 1; k <= m.nbear; ++k) {
    ifund(k, m.nf, m.mp, e);
    add_element(b.mw, e);
  }

  add_supports(b.cw, dbear, m.nbear, m.nl, {m.cxx, m.cxy, m.cyx, m.cyy});
  add_supports(b.cw, dbear, m.nbear, m.nf, {m.fcxx, m.fcxy, m.fcyx, m.fcyy});
  add_supports(b.cw, dbear, m.nseal, m.nu, {m.ucxx, m.ucxy, m.ucyx, m.ucyy});

  add_supports(b.kw, sbear, m.nbear, m.nl, {m.kxx, m.kxy, m.kyx, m.kyy});
  add_supports(b.kw, sbear, m.nbear, m.nf, {m.fkxx, m.fkxy, m.fkyx, m.fkyy});
  add_supports(b.kw, sbear, m.nseal, m.nu, {m.ukxx, m.ukxy, m.ukyx, m.ukyy});
}

// Z = (K - omega^2 M) + i omega C on the nfree rows of the reduced system.
BandMatrix<cplx> dynamic_stiffness(const BandMatrices& b, int nfree, double omega) {
  const int mband = b.kw.mband();
  const int ndof = b.kw.rows();
  BandMatrix<cplx> z(nfree, mband);
  const double omega2 = omega * omega;
  for (int j = 0; j < mband; ++j) {
    const double* kw = b.kw.data() + static_cast<std::size_t>(j) * static_cast<std::size_t>(ndof);
    const double* mw = b.mw.data() + static_cast<std::size_t>(j) * static_cast<std::size_t>(ndof);
    const double* cw = b.cw.data() + static_cast<std::size_t>(j) * static_cast<std::size_t>(ndof);
    cplx* zj = z.data() + static_cast<std::size_t>(j) * static_cast<std::size_t>(nfree);
    for (int i = 0; i < nfree; ++i) zj[i] = cplx(kw[i] - omega2 * mw[i], omega * cw[i]);
  }
  return z;
}

// Unbalance k of mass mnw at radius rnw, phase fi [degree], on node n:
//   y force  P (cos phi + i sin phi),  x force leading it by 1.5707,
//   P = rnw mnw omega^2,  phi = fi 3.1415 / 180.
// The truncated 3.1415 (held in single precision) and 1.5707 are the
// program's own constants; two unbalances 180 degrees apart therefore leave a
// small residue, as they always have.
void unbalance_forces(const RotorModel& m, double omega, SolutionVectors& s) {
  constexpr double kPiTruncatedSingle = 3.1414999961853027;
  constexpr double kOneOver180 = 1.0 / 180.0;
  constexpr double kQuarterTurn = 1.5707;
  for (int k = 1; k <= m.nunb; ++k) {
    const int n = m.now(k);
    const double phi = m.fi(k) * kPiTruncatedSingle * kOneOver180;
    const double p = m.rnw(k) * m.mnw(k) * omega * omega;
    s.fx(4 * n - 3) += cplx(p * std::cos(phi + kQuarterTurn), p * std::sin(phi + kQuarterTurn));
    s.fy(4 * n - 1) += cplx(p * std::cos(phi), p * std::sin(phi));
  }
}

// Modulus and phase (0..2 pi) of the x and y translation of every node, from
// the real and imaginary parts rounded to single precision; the quadrant
// constants are pi and 2 pi in single precision, widened.
void moduli_and_phases(const Array1<cplx>& x1, int ndof, Array1<double>& amp) {
  constexpr double kPiSingle = 3.1415927410125732;
  constexpr double kTwoPiSingle = 6.2831854820251465;
  for (int j = 1; j <= ndof - 1; j += 2) {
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
}

}  // namespace

double solution_memory(const RotorModel& model, const PreparedTables& tables) {
  const double ndof = model.ndof;
  const double nfree = tables.nfree;
  const double mband = tables.mband;
  return model_memory(model) + 3.0 * ndof * mband * 8.0 + nfree * mband * 16.0;
}

void require_solution_memory(const RotorModel& model, const PreparedTables& tables,
                             const std::string& where) {
  require_memory(solution_memory(model, tables), where,
                 "macierze pasmowe: ndof=" + std::to_string(model.ndof) +
                     ", szerokosc pasma mband=" + std::to_string(tables.mband) +
                     ", ktora rosnie z roznica numerow wezlow polaczonych elementem,"
                     " lozyskiem lub uszczelnieniem");
}

void solve_forced_response(const RotorModel& model, const PreparedTables& tables,
                           SolutionVectors& solution, const SolverUnits& units) {
  // Refused before any band matrix is created.
  require_solution_memory(model, tables, "");
  const int ndof = model.ndof;
  const double omega = tables.omega;

  BandMatrix<cplx> z;
  {
    BandMatrices bands(ndof, tables.mband);
    assemble_shaft(model, bands);
    add_proportional_damping(model, bands);
    assemble_disks(model, omega, bands);
    assemble_supports(model, bands);

    boundary(bands.mw, ndof, tables.nfix, tables.nok);
    boundary(bands.kw, ndof, tables.nfix, tables.nok);
    boundary(bands.cw, ndof, tables.nfix, tables.nok);

    z = dynamic_stiffness(bands, tables.nfree, omega);
  }  // the real band matrices are released before the solve

  solution.fx.fill(cplx(0.0, 0.0));
  solution.fy.fill(cplx(0.0, 0.0));
  solution.amp.fill(0.0);
  unbalance_forces(model, omega, solution);
  for (int i = 1; i <= ndof; ++i) solution.x1(i) = solution.fx(i) + solution.fy(i);

  wektor(solution.x1, ndof, tables.nfix, tables.nok);
  cband(tables.nfree, tables.mband, z, solution.x1, units);
  z.release();
  restore(solution.x1, ndof, tables.nfix, tables.nok);

  moduli_and_phases(solution.x1, ndof, solution.amp);
}

void dwwir(const RotorModel& model, const PreparedTables& tables, SolutionVectors& solution,
           ResultFiles& files) {
  solve_forced_response(model, tables, solution, SolverUnits{files.console, files.log});

  files.report.write_free({model.ityp == 1 ? "    BELKA TIMOSHENKI   " : "    BELKA BERNOULIEGO  "});

  ustamp(ResultsInput{solution.amp, tables.omega, model.ndof, model.ntra, model.nwtra, model.nbear, model.nl},
         solution.el, files);
}

}  // namespace kormal
