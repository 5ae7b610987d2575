// The forced response at one speed, solved with the GIL released: for every
// node the orbit coefficients as complex amplitudes, x = A + iB, y = C + iD
// (x(t) = A sin wt + B cos wt), and the vibration ellipse, all as the report
// computes them.

#include <pybind11/complex.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <complex>
#include <string>
#include <vector>

#include "bindings.h"
#include "report/ellipse.h"
#include "solve.h"
#include "sweep/ellipse_table.h"

namespace kormal::python {
namespace {

namespace py = pybind11;

struct NodeResponse {
  std::vector<cplx> x, y;
  std::vector<double> major, minor, angle;
  std::string ellipses;  // the table of kormalw-plot --csv
};

NodeResponse solve(const RotorModel& model, double rpm, ElementModel element_model) {
  SolutionVectors solution(model);
  solve_at(model, rpm, element_model, solution);

  const Array1<double>& amp = solution.amp;
  const auto nnode = static_cast<std::size_t>(model.nnode);
  NodeResponse r{std::vector<cplx>(nnode), std::vector<cplx>(nnode), std::vector<double>(nnode),
                 std::vector<double>(nnode), std::vector<double>(nnode), std::string()};
  for (int n = 1; n <= model.nnode; ++n) {
    const OrbitCoefficients k = orbit_coefficients(amp(4 * n - 3), amp(4 * n - 2), amp(4 * n - 1), amp(4 * n));
    const auto i = static_cast<std::size_t>(n - 1);
    r.x[i] = cplx(k.a, k.b);
    r.y[i] = cplx(k.c, k.d);
    if (is_fixed_node(k)) continue;  // the report's immobilised node: axes 0
    const Ellipse e = ellipse(k);
    r.major[i] = e.ael;
    r.minor[i] = e.bel;
    r.angle[i] = e.gel;
  }
  r.ellipses = kormal::sweep::ellipse_table(amp, model.nnode);
  return r;
}

// The vector handed to numpy without a copy; the array frees it.
template <class T>
py::array_t<T> to_numpy(std::vector<T>&& v) {
  auto* owned = new std::vector<T>(std::move(v));
  py::capsule release(owned, [](void* p) { delete static_cast<std::vector<T>*>(p); });
  return py::array_t<T>(static_cast<py::ssize_t>(owned->size()), owned->data(), release);
}

}  // namespace

void bind_response(py::module_& m) {
  m.def(
      "response",
      [](const std::shared_ptr<CaseModel>& c, double rpm, const std::string& model_name) {
        const ElementModel element_model = element_model_option(model_name);
        NodeResponse r;
        {
          py::gil_scoped_release unlocked;
          r = solve(c->model, rpm, element_model);
        }
        py::dict out;
        out["x"] = to_numpy(std::move(r.x));
        out["y"] = to_numpy(std::move(r.y));
        out["major"] = to_numpy(std::move(r.major));
        out["minor"] = to_numpy(std::move(r.minor));
        out["angle"] = to_numpy(std::move(r.angle));
        out["ellipses"] = py::bytes(r.ellipses);
        return out;
      },
      py::arg("model"), py::arg("rpm"), py::arg("element_model") = "legacy",
      "Solves the case at RPM: x, y, major, minor, angle of every node (index node - 1), and the\n"
      "table of every node's ellipse as kormalw-plot --csv writes it (ellipses, CSV text).");
}

}  // namespace kormal::python
