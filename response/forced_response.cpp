#include "response/forced_response.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "base/constants.h"
#include "base/memory_limit.h"
#include "base/parallel.h"
#include "base/tuning.h"
#include "model/model_input.h"
#include "response/assembly.h"
#include "response/dynamic_stiffness_rows.h"
#include "solver/band_matrix.h"
#include "solver/fixed_dofs.h"
#include "solver/rows_ahead.h"
#include "solver/streamed_band_solve.h"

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

// Modulus and phase (0..2 pi) of the x and y translation of every node, from
// the real and imaginary parts rounded to single precision; the quadrant
// constants are pi and 2 pi in single precision, widened. Entries j .. last,
// j odd.
void moduli_and_phases(const Array1<cplx>& x1, int j, int last, Array1<double>& amp) {
  for (; j <= last - 1; j += 2) {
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

// Sets every entry of v to zero, in runs taken by the calling thread and up
// to threads - 1 more.
template <class T>
void clear(Array1<T>& v, unsigned threads) {
  const std::size_t n = static_cast<std::size_t>(v.size());
  const std::size_t runs = (n + tuning::kClearRunEntries - 1) / tuning::kClearRunEntries;
  std::atomic<std::size_t> next{0};
  share_work(static_cast<unsigned>(std::min<std::size_t>(threads, std::max<std::size_t>(runs, 1))), [&] {
    for (std::size_t r = next++; r < runs; r = next++) std::fill_n(v.data() + r * tuning::kClearRunEntries, std::min(tuning::kClearRunEntries, n - r * tuning::kClearRunEntries), T{});
  });
}

// x1: the unbalance forces at omega, with the entries of the fixed degrees of
// freedom removed; amp cleared (on up to `threads` threads).
void reduced_load(const RotorModel& model, const PreparedTables& tables, double omega, SolutionVectors& solution,
                  ElementModel element_model, unsigned threads = 1) {
  clear(solution.x1, threads);
  clear(solution.amp, threads);
  if (element_model == ElementModel::textbook) {
    textbook_unbalance_forces(model, omega, solution.x1);
  } else {
    unbalance_forces(model, omega, solution.x1);
  }
  // The forces stand in the x and y entries of the unbalances' nodes only.
  std::vector<int> loaded;
  for (int k = 1; k <= model.nunb; ++k) {
    loaded.push_back(4 * model.now(k) - 3);
    loaded.push_back(4 * model.now(k) - 1);
  }
  std::sort(loaded.begin(), loaded.end());
  loaded.erase(std::unique(loaded.begin(), loaded.end()), loaded.end());
  remove_fixed_entries_of(solution.x1, loaded, tables.nfix, tables.nok);
}

// A response that overflowed (or came from an infinite or undefined matrix
// entry) is no result: the first node with a complex amplitude, modulus or
// phase that is not finite. The moduli are formed from single-precision parts,
// so an amplitude beyond the single range counts too. Entries j .. last; the
// first of them that is not finite, or 0.
int first_non_finite(const SolutionVectors& solution, int j, int last) {
  for (; j <= last; ++j) {
    const cplx q = solution.x1(j);
    if (!std::isfinite(q.real()) || !std::isfinite(q.imag()) || !std::isfinite(solution.amp(j))) return j;
  }
  return 0;
}

// The moduli and phases of the response in solution.x1, and the status of a
// response that is not finite. Each entry is its own computation, so runs of
// nodes are taken by the calling thread and up to `threads` - 1 more, each
// taking the next run left, with the same results; the first entry that is
// not finite is the first of the first run that has one. On a busy machine
// the calling thread takes whatever runs the others are not there for.
BandSolveStatus moduli_phases_and_status(SolutionVectors& solution, int ndof, unsigned threads) {
  constexpr int kEntriesPerRun = tuning::kAfterSolveRunEntries;
  static_assert(kEntriesPerRun % 4 == 0, "runs of whole nodes");
  const std::size_t runs = ndof > 0 ? static_cast<std::size_t>((ndof - 1) / kEntriesPerRun + 1) : 0;
  std::vector<int> first_bad(runs, 0);
  std::atomic<std::size_t> next{0};
  const auto take_runs = [&] {
    for (std::size_t r = next++; r < runs; r = next++) {
      const int first = static_cast<int>(r) * kEntriesPerRun + 1;
      const int last = std::min(first + kEntriesPerRun - 1, ndof);
      moduli_and_phases(solution.x1, first, last, solution.amp);
      first_bad[r] = first_non_finite(solution, first, last);
    }
  };
  share_work(static_cast<unsigned>(std::min<std::size_t>(threads, std::max<std::size_t>(runs, 1))), take_runs);
  BandSolveStatus status;
  for (const int j : first_bad) {
    if (j > 0) {
      status.kind = BandSolveStatus::kNotFinite;
      status.node = (j + 3) / 4;
      break;
    }
  }
  return status;
}

// Threads forming the rows of Z ahead of the elimination.
int row_formers() { return tuning::row_formers(thread_count()); }

// Threads of the moduli and phases after a single solve.
unsigned tail_threads() { return std::min(thread_count(), tuning::kAfterSolveThreads); }

}  // namespace

double solution_memory(const RotorModel& model, const PreparedTables& tables) {
  const double ndof = model.ndof;
  const double nfree = tables.nfree;
  const double mband = tables.mband;
  return model_memory(model) + 3.0 * ndof * mband * 8.0 + nfree * mband * 16.0;
}

double streamed_solution_memory(const RotorModel& model, const PreparedTables& tables) {
  const double m = (tables.mband - 1) / 2;
  return model_memory(model) + static_cast<double>(tables.nfree) * m * 16.0 + row_window_memory(model, tables);
}

namespace {

void require_band_memory(double bytes, const RotorModel& model, const PreparedTables& tables,
                         const std::string& where) {
  require_memory(bytes, where,
                 "macierze pasmowe: ndof=" + std::to_string(model.ndof) +
                     ", szerokosc pasma mband=" + std::to_string(tables.mband) +
                     ", ktora rosnie z roznica numerow wezlow polaczonych elementem,"
                     " lozyskiem lub uszczelnieniem");
}

}  // namespace

void require_solution_memory(const RotorModel& model, const PreparedTables& tables,
                             const std::string& where) {
  const bool streamed = tables.nfree > tables.mband;
  require_band_memory(streamed ? streamed_solution_memory(model, tables) : solution_memory(model, tables), model,
                      tables, where);
}

void require_complete_solution_memory(const RotorModel& model, const PreparedTables& tables,
                                      const std::string& where) {
  require_band_memory(solution_memory(model, tables), model, tables, where);
}

BandSolveStatus solve_forced_response_completely(const RotorModel& model, const PreparedTables& tables,
                                                 double omega, SolutionVectors& solution,
                                                 ElementModel element_model, const std::string& memory_where) {
  // Refused before any band matrix is created.
  require_complete_solution_memory(model, tables, memory_where);
  const int ndof = model.ndof;

  BandMatrix<cplx> z;
  {
    ForcedResponseBands bands = assemble_forced_response_bands(model, tables.mband, omega, element_model);
    remove_fixed_dofs(bands.mass, ndof, tables.nfix, tables.nok);
    remove_fixed_dofs(bands.stiffness, ndof, tables.nfix, tables.nok);
    remove_fixed_dofs(bands.damping, ndof, tables.nfix, tables.nok);

    z = dynamic_stiffness(bands, tables.nfree, omega);
  }  // the real band matrices are released before the solve

  reduced_load(model, tables, omega, solution, element_model);
  const BandSolveStatus status = solve_band_system(tables.nfree, tables.mband, z, solution.x1);
  if (!status.solved()) return status;
  z.release();
  restore_fixed_dofs(solution.x1, ndof, tables.nfix, tables.nok);
  return moduli_phases_and_status(solution, ndof, 1);
}

BandSolveStatus solve_forced_response(const RotorModel& model, const PreparedTables& tables, double omega,
                                      SolutionVectors& solution, ForcedResponseStorage& storage,
                                      ElementModel element_model, const std::string& memory_where) {
  require_solution_memory(model, tables, memory_where);
  if (tables.nfree > tables.mband) {
    StreamedSolve streamed;
    {
      if (storage.rows_ahead) storage.windows.index_parts = 0;
      std::optional<DynamicStiffnessRows> made;
      {
        // The load and the index of the assembly windows need nothing of each
        // other: a large model's load is formed beside the index.
        Future load([&] { reduced_load(model, tables, omega, solution, element_model, tail_threads()); },
                    WhenRefused::kRunNow, storage.rows_ahead && model.ndof >= tuning::kIndexedAhead);
        made.emplace(model, tables, omega, storage.windows, storage.rows_per_window, element_model);
        load.get();
      }
      DynamicStiffnessRows& rows = *made;
      if (storage.rows_ahead) {
        storage.windows.more.resize(static_cast<std::size_t>(row_formers() - 1));
        std::vector<DynamicStiffnessRows> more;
        more.reserve(storage.windows.more.size());
        std::vector<BandRowSource*> formers{&rows};
        for (WindowBands& bands : storage.windows.more) formers.push_back(&more.emplace_back(rows, bands));
        RowsAhead ahead(formers, tables.nfree, tables.mband);
        streamed = solve_band_rows(tables.nfree, tables.mband, ahead, solution.x1, storage.solve);
      } else {
        streamed = solve_band_rows(tables.nfree, tables.mband, rows, solution.x1, storage.solve);
      }
    }
    if (streamed == StreamedSolve::kSolved) {
      restore_fixed_dofs(solution.x1, model.ndof, tables.nfix, tables.nok);
      return moduli_phases_and_status(solution, model.ndof, storage.rows_ahead ? tail_threads() : 1);
    }
    // The complete path needs the memory the streamed storage holds.
    storage.solve = StreamedSolveStorage{};
    storage.windows = RowWindowStorage{};
  }
  return solve_forced_response_completely(model, tables, omega, solution, element_model, memory_where);
}

BandSolveStatus solve_forced_response(const RotorModel& model, const PreparedTables& tables, double omega,
                                      SolutionVectors& solution, ElementModel element_model,
                                      const std::string& memory_where) {
  ForcedResponseStorage storage;
  storage.rows_ahead = true;
  return solve_forced_response(model, tables, omega, solution, storage, element_model, memory_where);
}

}  // namespace kormal
