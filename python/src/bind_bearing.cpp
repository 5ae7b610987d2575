// Fluid-film bearing coefficients for Python: the equilibrium and the eight
// coefficients of a bearing over a list of speeds, as kormalw-bearing gives
// them, in columns of numpy arrays.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "bearing/journal_bearing.h"
#include "bindings.h"

namespace kormal::python {

namespace py = pybind11;

void bind_bearing(py::module_& m) {
  m.def(
      "bearing_coefficients",
      [](const std::string& kind, double diameter, double length, double clearance, double viscosity, double load,
         const std::vector<double>& rpm, double groove_first, double groove_second, int pads, double pad_arc,
         double pivot_offset, double preload, bool load_on_pad, double pivot_stiffness, int cells_per_turn,
         int axial_cells) {
        using namespace kormal::bearing;
        BearingGeometry g;
        // The kind string maps onto one of three bearing kinds; any other text raises ValueError
        // before the geometry is checked.
        if (kind == "plain") {
          g.kind = BearingKind::kPlain;
        } else if (kind == "grooved") {
          g.kind = BearingKind::kGrooved;
        } else if (kind == "tilting-pad") {
          g.kind = BearingKind::kTiltingPad;
        } else {
          throw py::value_error("kind: expected plain, grooved or tilting-pad, got '" + kind + "'");
        }
        g.diameter = diameter;
        g.length = length;
        g.clearance = clearance;
        g.viscosity = viscosity;
        g.grooves = GrooveArcs{groove_first, groove_second};
        // Groove arcs and tilting-pad data are filled whatever the kind.
        g.tilting = TiltingPads{pads, pad_arc, pivot_offset, preload, load_on_pad, pivot_stiffness};
        g.grid = FilmGrid{cells_per_turn, axial_cells};
        // geometry_problem returns an empty string for a geometry it accepts; any other text
        // becomes the ValueError's message.
        if (const std::string problem = geometry_problem(g); !problem.empty()) throw py::value_error(problem);
        if (rpm.empty()) throw py::value_error("rpm: expected at least one speed");
        for (std::size_t i = 0; i < rpm.size(); ++i) {
          // Speeds must be finite, positive and strictly ascending; written as !(x > 0) the test
          // also rejects NaN, and [1000, 1000] fails because equal speeds are not ascending.
          if (!std::isfinite(rpm[i]) || !(rpm[i] > 0) || (i > 0 && !(rpm[i] > rpm[i - 1]))) {
            throw py::value_error("rpm: expected positive speeds in rpm, ascending");
          }
        }
        std::vector<OperatingPoint> points;
        {
          // The GIL is released while the film is solved; one bearing object serves every speed,
          // in the order given.
          py::gil_scoped_release release;
          JournalBearing b(g);
          for (double r : rpm) {
            const BearingResult res = b.solve(load, r);
            if (res.status != BearingStatus::kOk) {
              // The GIL is taken back before raising. A speed without convergence raises
              // RuntimeError, a load beyond the film's capacity ValueError with a "load: " prefix,
              // and any other failing status ValueError with the solver's message alone; nothing
              // is returned for the speeds already solved.
              py::gil_scoped_acquire acquire;
              if (res.status == BearingStatus::kNoConvergence) throw std::runtime_error(res.message);
              throw py::value_error((res.status == BearingStatus::kBeyondCapacity ? "load: " : "") + res.message);
            }
            points.push_back(res.point);
          }
        }
        // Builds a 1-D float64 array with one entry per solved speed, each the value that get
        // picks out of that point.
        const auto column = [&](auto get) {
          py::array_t<double> a(static_cast<py::ssize_t>(points.size()));
          auto v = a.mutable_unchecked<1>();
          for (std::size_t i = 0; i < points.size(); ++i) v(static_cast<py::ssize_t>(i)) = get(points[i]);
          return a;
        };
        py::dict d;
        d["rpm"] = column([](const OperatingPoint& p) { return p.rpm; });
        d["sommerfeld"] = column([](const OperatingPoint& p) { return p.sommerfeld; });
        d["eccentricity"] = column([](const OperatingPoint& p) { return p.eccentricity; });
        d["attitude_deg"] = column([](const OperatingPoint& p) { return p.attitude_deg; });
        const char* names[] = {"kxx", "kxy", "kyx", "kyy", "cxx", "cxy", "cyx", "cyy"};
        for (std::size_t k = 0; k < 8; ++k) {
          // Indices 0 to 3 read p.k and 4 to 7 read p.c: k = 5, "cxy", reads p.c[1].
          d[names[k]] = column([k](const OperatingPoint& p) { return k < 4 ? p.k[k] : p.c[k - 4]; });
        }
        d["friction_torque_n_m"] = column([](const OperatingPoint& p) { return p.friction_torque; });
        d["power_loss_w"] = column([](const OperatingPoint& p) { return p.power_loss; });
        d["min_film_m"] = column([](const OperatingPoint& p) { return p.min_film; });
        return d;
      },
      py::arg("kind"), py::arg("diameter"), py::arg("length"), py::arg("clearance"), py::arg("viscosity"),
      py::arg("load"), py::arg("rpm"), py::arg("groove_first") = 20.0, py::arg("groove_second") = 20.0,
      py::arg("pads") = 5, py::arg("pad_arc") = 60.0, py::arg("pivot_offset") = 0.5, py::arg("preload") = 0.0,
      py::arg("load_on_pad") = false, py::arg("pivot_stiffness") = 0.0, py::arg("cells_per_turn") = 360,
      py::arg("axial_cells") = 24,
      "Equilibrium and the eight film coefficients (ordinary signs) of a bearing at each speed.");
}

}  // namespace kormal::python
