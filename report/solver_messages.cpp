#include "report/solver_messages.h"

#include "textio/layout.h"

namespace kormal {

namespace {

// A message the run stops on: to the console, then to the log, which closes.
void write_stop_message(const Layout& layout, int value, TextFile& console, TextFile& log) {
  console.write(layout, {value});
  console.flush();
  log.write(layout, {value});
  log.close();
}

}  // namespace

void write_solver_failure(const BandSolveStatus& status, TextFile& console, TextFile& log) {
  if (status.kind == BandSolveStatus::Kind::kOrderNotAboveBandWidth) {
    static const Layout layout("/,5X,' N<=MBAND - PROC. CBAND ',/");
    log.write(layout, {});
    log.close();
  } else if (status.kind == BandSolveStatus::Kind::kZeroPivot) {
    static const Layout layout("/,5X,' ZERO NA GLOWNEJ PRZEKATNEJ W PROC. CBAND, I=',I8");
    write_stop_message(layout, status.step, console, log);
  } else if (status.kind == BandSolveStatus::Kind::kNotFinite) {
    static const Layout layout("/,5X,' WYNIK NIESKONCZONY LUB NIEOKRESLONY, WEZEL=',I8");
    write_stop_message(layout, status.node, console, log);
  }
}

std::string solver_failure_text(const BandSolveStatus& status) {
  switch (status.kind) {
    case BandSolveStatus::Kind::kOrderNotAboveBandWidth:
      return "N<=MBAND - PROC. CBAND";
    case BandSolveStatus::Kind::kZeroPivot:
      return "ZERO NA GLOWNEJ PRZEKATNEJ W PROC. CBAND, I=" + std::to_string(status.step);
    case BandSolveStatus::Kind::kNotFinite:
      return "WYNIK NIESKONCZONY LUB NIEOKRESLONY, WEZEL=" + std::to_string(status.node);
    case BandSolveStatus::Kind::kSolved:
      break;
  }
  return "";
}

void write_beam_theory_line(int ityp, TextFile& report, ElementModel element_model) {
  report.write_free({ityp == 1 ? "    BELKA TIMOSHENKI   " : "    BELKA BERNOULIEGO  "});
  if (element_model != ElementModel::kTextbook) return;
  report.write_free({ityp == 1 ? "    MODEL PODRECZNIKOWY: BELKA TIMOSHENKI NELSONA-MCVAUGHA, ZYROSKOPIA WALU I TARCZ"
                               : "    MODEL PODRECZNIKOWY: BELKA RAYLEIGHA, ZYROSKOPIA WALU I TARCZ"});
}

}  // namespace kormal
