#include "sweep/ellipse_table.h"

#include "report/ellipse.h"
#include "textio/csv.h"
#include "sweep/orbit_summary.h"

namespace kormal::sweep {

std::string ellipse_header(const assessment::AmplitudeUnits& units) {
  const std::string a = assessment::unit_caption(units);
  const std::string l = assessment::unit_caption({units.unit, false});
  const std::string m = l.substr(0, l.find(' '));  // positions: the length unit alone
  return concat({"node,AEL semi-major axis [", a, "],BEL semi-minor axis [", a, "],GEL major axis angle [deg],",
                 "CEL focal distance [", m, "],XA [", m, "],YA [", m, "],A [", m, "],B [", m, "],C [", m, "],D [", m,
                 "],FAZA position at t=0 [deg],whirl (forward if B*C-A*D>0)\n"});
}

std::string ellipse_table(const Array1<double>& amp, int nnode, const assessment::AmplitudeUnits& units) {
  std::string text = ellipse_header(units);
  const double scale = assessment::in_units(1.0, {units.unit, false});
  const auto axis = [&](double value) { return number_scientific(assessment::in_units(value, units), 9); };
  const auto length = [&](double value) { return number_scientific(value * scale, 9); };
  const auto angle = [](double value) { return number_fixed(value, 4); };
  for (int i = 1; i <= nnode; ++i) {
    const OrbitCoefficients k = node_orbit_coefficients(amp, i);
    if (is_fixed_node(k)) {
      text += csv_line({std::to_string(i), "", "", "", "", "", "", "", "", "", "", "", "fixed"});
      continue;
    }
    // The report's own ellipse, so that every value rounds to the printed one.
    const Ellipse e = ellipse(k);
    text += csv_line({std::to_string(i), axis(e.ael), axis(e.bel), angle(e.gel), length(e.cel), length(e.xa),
                      length(e.ya), length(k.a), length(k.b), length(k.c), length(k.d), angle(e.faza),
                      whirl_name(whirl_of(k))});
  }
  return text;
}

}  // namespace kormal::sweep
