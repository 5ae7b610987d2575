// The speed sweep of the companion tool for Python: the same solution at a list
// of speeds, returned as columns (node and bearing tables, peak summary) for
// pandas, with the GIL released while the speeds are solved.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "bindings.h"
#include "solve.h"
#include "tools/orbit_summary.h"
#include "tools/peaks.h"
#include "tools/speed_sweep.h"

namespace kormal::python {
namespace {

namespace py = pybind11;
using tools::OrbitSummary;

// Columns of a table of orbits: one row per item (node or bearing) and speed.
struct OrbitColumns {
  std::vector<int> item;
  std::vector<double> rpm, amp_x, phase_x, amp_y, phase_y, major, minor, angle;
  std::vector<std::string> whirl;

  void add(int id, double speed, const OrbitSummary& o) {
    item.push_back(id);
    rpm.push_back(speed);
    amp_x.push_back(o.amp_x);
    phase_x.push_back(o.phase_x);
    amp_y.push_back(o.amp_y);
    phase_y.push_back(o.phase_y);
    major.push_back(o.ael);
    minor.push_back(o.bel);
    angle.push_back(o.gel);
    whirl.emplace_back(tools::whirl_name(o.whirl));
  }

  py::dict to_python(const char* item_name) const {
    py::dict d;
    d[item_name] = py::array_t<int>(static_cast<py::ssize_t>(item.size()), item.data());
    const std::pair<const char*, const std::vector<double>*> reals[] = {
        {"rpm", &rpm},         {"amp_x", &amp_x}, {"phase_x", &phase_x}, {"amp_y", &amp_y},
        {"phase_y", &phase_y}, {"major", &major}, {"minor", &minor},     {"angle", &angle}};
    for (const auto& [name, v] : reals) d[name] = py::array_t<double>(static_cast<py::ssize_t>(v->size()), v->data());
    d["whirl"] = py::cast(whirl);
    return d;
  }
};

struct PeakColumns {
  std::vector<int> node;
  std::vector<double> rpm, peak, n1, n2, af, margin, operating_rpm;
  std::vector<int> damped_code;    // -1 unknown, 0 no, 1 yes

  void add(int n, const tools::Peak& p, double nop) {
    const double none = std::numeric_limits<double>::quiet_NaN();
    node.push_back(n);
    rpm.push_back(p.rpm);
    peak.push_back(p.amplitude);
    n1.push_back(p.n1.value_or(none));
    n2.push_back(p.n2.value_or(none));
    af.push_back(p.amplification.value_or(none));
    margin.push_back(p.margin.value_or(none));
    operating_rpm.push_back(nop);
    damped_code.push_back(p.amplification ? (*p.amplification < tools::kCriticallyDampedAF ? 1 : 0) : -1);
  }

  py::dict to_python() const {
    py::dict d;
    d["node"] = py::array_t<int>(static_cast<py::ssize_t>(node.size()), node.data());
    const std::pair<const char*, const std::vector<double>*> reals[] = {
        {"rpm", &rpm}, {"peak", &peak}, {"n1", &n1}, {"n2", &n2}, {"af", &af}};
    for (const auto& [name, v] : reals) d[name] = py::array_t<double>(static_cast<py::ssize_t>(v->size()), v->data());
    py::list damped_list;
    for (const int c : damped_code) damped_list.append(c < 0 ? py::object(py::none()) : py::bool_(c == 1));
    d["critically_damped"] = damped_list;
    d["margin"] = py::array_t<double>(static_cast<py::ssize_t>(margin.size()), margin.data());
    d["operating_rpm"] = py::array_t<double>(static_cast<py::ssize_t>(operating_rpm.size()), operating_rpm.data());
    return d;
  }
};

}  // namespace

void bind_sweep(py::module_& m) {
  m.def(
      "sweep",
      [](const std::shared_ptr<CaseModel>& c, const std::vector<double>& rpm, const std::vector<int>& nodes,
         int jobs, const std::string& model_name) {
        const ElementModel element_model = element_model_option(model_name);
        if (rpm.empty()) throw py::value_error("sweep: no speeds given");
        OrbitColumns node_rows, bearing_rows;
        PeakColumns peak_rows;
        {
          py::gil_scoped_release unlocked;
          const tools::SweepResult r = sweep_nodes(c->model, c->tables, rpm, nodes, jobs, element_model);
          for (std::size_t j = 0; j < r.nodes.size(); ++j) {
            for (std::size_t s = 0; s < r.rpm.size(); ++s) node_rows.add(r.nodes[j], r.rpm[s], r.node_rows[j][s]);
          }
          for (std::size_t k = 0; k < r.bearing_rows.size(); ++k) {
            for (std::size_t s = 0; s < r.rpm.size(); ++s) {
              bearing_rows.add(static_cast<int>(k) + 1, r.rpm[s], r.bearing_rows[k][s]);
            }
          }
          for (std::size_t j = 0; j < r.nodes.size(); ++j) {
            std::vector<double> ael(r.rpm.size());
            for (std::size_t s = 0; s < ael.size(); ++s) ael[s] = r.node_rows[j][s].ael;
            for (const tools::Peak& p : tools::find_peaks(r.rpm, ael, c->model.rpm)) {
              peak_rows.add(r.nodes[j], p, c->model.rpm);
            }
          }
        }
        py::dict out;
        out["nodes"] = node_rows.to_python("node");
        out["bearings"] = bearing_rows.to_python("bearing");
        out["peaks"] = peak_rows.to_python();
        out["tables_not_covering"] = py::cast(tables_not_covering(c->tables, rpm.front(), rpm.back()));
        return out;
      },
      py::arg("model"), py::arg("rpm"), py::arg("nodes"), py::arg("jobs") = 0, py::arg("element_model") = "legacy",
      "Solves the case at every speed (ascending) and returns the node and bearing tables and the peaks.");
}

}  // namespace kormal::python
