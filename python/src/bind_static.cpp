// The statics for Python: the rotor of a case at rest under its own weight,
// as kormalw-static solves it, its two tables as columns of numpy arrays.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <string>
#include <vector>

#include "base/errors.h"
#include "bindings.h"
#include "solve.h"
#include "statics/static_analysis.h"

namespace kormal::python {
namespace {

namespace py = pybind11;

template <class T>
py::array_t<T> column(const std::vector<T>& v) {
  return py::array_t<T>(static_cast<py::ssize_t>(v.size()), v.data());
}

}  // namespace

void bind_static(py::module_& m) {
  m.def(
      "static",
      [](const std::shared_ptr<CaseModel>& c, const std::string& model_name, bool rigid_supports) {
        statics::StaticOptions options;
        options.element_model = element_model_option(model_name);
        options.rigid_supports = rigid_supports;
        statics::StaticResult r;
        statics::StaticStatus status;
        {
          py::gil_scoped_release unlocked;
          status = statics::static_analysis(c->model, options, r);
        }
        if (status == statics::StaticStatus::kBadModel) throw InputError("statics: " + r.problem);
        if (status != statics::StaticStatus::kOk) throw SolverFailure("statics: " + r.problem);
        std::vector<int> node, bearing, journal;
        std::vector<double> z, deflection, slope, shear, moment, load;
        for (const statics::StaticStation& s : r.stations) {
          node.push_back(s.node);
          z.push_back(s.axial_position);
          deflection.push_back(s.deflection);
          slope.push_back(s.slope);
          shear.push_back(s.shear);
          moment.push_back(s.moment);
        }
        for (const statics::JournalLoad& l : r.loads) {
          bearing.push_back(l.bearing);
          journal.push_back(l.node);
          load.push_back(l.load);
        }
        py::dict shaft;
        shaft["node"] = column(node);
        shaft["axial_position_m"] = column(z);
        shaft["deflection_m"] = column(deflection);
        shaft["slope_rad"] = column(slope);
        shaft["shear_n"] = column(shear);
        shaft["moment_n_m"] = column(moment);
        py::dict loads;
        loads["bearing"] = column(bearing);
        loads["node"] = column(journal);
        loads["load_n"] = column(load);
        py::dict out;
        out["shaft"] = shaft;
        out["loads"] = loads;
        out["total_weight"] = r.total_weight;
        out["shaft_weight"] = r.shaft_weight;
        out["disk_weight"] = r.disk_weight;
        out["housing_weight"] = r.housing_weight;
        return out;
      },
      py::arg("model"), py::arg("element_model") = "legacy", py::arg("rigid_supports") = false,
      "The rotor at rest under its own weight, as kormalw-static solves it: the columns of\n"
      "NAME.static.csv and NAME.loads.csv and the weights [N].");
}

}  // namespace kormal::python
