// The modal analysis for Python: the modes at a list of speeds with their
// shapes at every node, and the critical speeds between the speeds, solved as
// kormalw-modal solves them (supports from the case's coefficient tables at
// every speed), with the GIL released.

#include <pybind11/complex.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/constants.h"
#include "bindings.h"
#include "modal/mode_tracking.h"
#include "model/preparation.h"
#include "solve.h"
#include "modal/modal_analysis.h"
#include "modal/modal_files.h"

namespace kormal::python {
namespace {

namespace py = pybind11;

// Angular frequency in rad/s to Hz: 314.16 rad/s gives 50 Hz.
double hertz(double omega) { return omega / (2.0 * kPi); }

// One row per speed and mode, as the modes table of kormalw-modal, with the
// shape of the mode at every node (x and y deflections, index node - 1).
struct ModeColumns {
  // Parallel columns, one entry per row of speed and mode; x and y hold nnode entries per row, row
  // after row.
  std::vector<double> rpm, frequency_hz, damping_ratio, log_dec;
  std::vector<int> mode, branch;
  std::vector<std::string> whirl;
  std::vector<cplx> x, y;  // rows x nodes

  void add(const kormal::modal::ModalAnalysis& a, int nnode) {
    // followed[i][j] is the zero-based branch that mode tracking assigns to mode j at speed i;
    // both branch and mode are stored counting from 1.
    const std::vector<std::vector<int>> followed = modal::track_modes(a.scan);
    for (std::size_t i = 0; i < a.scan.size(); ++i) {
      const modal::SpeedModes& s = a.scan[i];
      for (std::size_t j = 0; j < s.result.modes.size(); ++j) {
        const modal::Mode& m = s.result.modes[j];
        rpm.push_back(s.rpm);
        mode.push_back(static_cast<int>(j) + 1);
        branch.push_back(followed[i][j] + 1);
        frequency_hz.push_back(hertz(m.frequency));
        damping_ratio.push_back(m.damping_ratio);
        log_dec.push_back(m.log_dec);
        whirl.emplace_back(modal::kind_text(m));
        // Every row appends exactly nnode deflections, which keeps x.size() equal to rows times
        // nnode, as shapes needs.
        for (int n = 1; n <= nnode; ++n) {
          const kormal::modal::NodeDeflection d = kormal::modal::node_deflection(m, a.rotor, n);
          x.push_back(d.x);
          y.push_back(d.y);
        }
      }
    }
  }
};

struct CriticalColumns {
  std::vector<int> mode;
  std::vector<double> critical_rpm, frequency_hz, log_dec;
  std::vector<std::string> whirl;

  // One row per critical speed: its rpm converted from the angular speed, and its frequency, log
  // decrement and whirl taken from the mode found at it.
  void add(const std::vector<modal::CriticalSpeed>& critical) {
    for (const modal::CriticalSpeed& c : critical) {
      mode.push_back(c.mode);
      critical_rpm.push_back(rpm_of(c.omega));
      frequency_hz.push_back(hertz(c.at.frequency));
      log_dec.push_back(c.at.log_dec);
      whirl.emplace_back(modal::kind_text(c.at));
    }
  }
};

template <class T>
py::array_t<T> column(const std::vector<T>& v) {
  // The array receives its own copy of the vector's data.
  return py::array_t<T>(static_cast<py::ssize_t>(v.size()), v.data());
}

// Columns by name, in order.
py::dict table(std::initializer_list<const char*> names, std::initializer_list<py::object> columns) {
  py::dict d;
  auto c = columns.begin();
  for (const char* name : names) d[name] = *c++;
  return d;
}

py::array_t<cplx> shapes(const std::vector<cplx>& v, int nnode) {
  // Reshapes the flat deflections into rows by nodes: 3 speeds with 4 modes each on 5 nodes give
  // 60 values and a 12 by 5 array, whose row r belongs to row r of the modes table; nnode 0 gives
  // no rows.
  const auto rows = static_cast<py::ssize_t>(nnode > 0 ? v.size() / static_cast<std::size_t>(nnode) : 0);
  return py::array_t<cplx>({rows, static_cast<py::ssize_t>(nnode)}, v.data());
}

}  // namespace

void bind_modal(py::module_& m) {
  m.def(
      "modes",
      [](const std::shared_ptr<CaseModel>& c, const std::vector<double>& rpm, int count, double max_frequency_hz,
         const std::string& model_name, int jobs) {
        const ElementModel element_model = element_model_option(model_name);
        if (rpm.empty()) throw py::value_error("modes: no speeds given");
        if (count < 1) throw py::value_error("modes: n must be at least 1, not " + std::to_string(count));
        // Rejects negative, NaN and infinite limits; 0 passes and means no limit.
        if (!(max_frequency_hz >= 0.0) || std::isinf(max_frequency_hz)) {
          throw py::value_error("modes: max_frequency must be a positive frequency in Hz");
        }
        modal::ModalSettings settings;
        settings.count = count;
        // The limit goes to the solver in rad/s.
        settings.max_frequency = max_frequency_hz * 2.0 * kPi;
        const int nnode = c->model.nnode;
        ModeColumns modes;
        CriticalColumns critical;
        int infinite = 0;
        {
          // The analysis and the filling of the C++ columns run without the GIL; Python objects
          // are made only after it is taken back.
          py::gil_scoped_release unlocked;
          const kormal::modal::ModalAnalysis a = modes_in_runs(c->model, c->tables, rpm, settings, jobs, element_model);
          modes.add(a, nnode);
          critical.add(a.critical);
          // The infinite count comes from the first speed's result alone.
          infinite = a.scan.front().result.infinite;
        }
        py::dict out;
        out["modes"] = table(
            {"rpm", "mode", "frequency_hz", "damping_ratio", "log_dec", "whirl", "branch"},
            {column(modes.rpm), column(modes.mode), column(modes.frequency_hz), column(modes.damping_ratio),
             column(modes.log_dec), py::cast(modes.whirl), column(modes.branch)});
        out["critical"] = table(
            {"mode", "critical_rpm", "frequency_hz", "log_dec", "whirl"},
            {column(critical.mode), column(critical.critical_rpm), column(critical.frequency_hz),
             column(critical.log_dec), py::cast(critical.whirl)});
        out["x"] = shapes(modes.x, nnode);
        out["y"] = shapes(modes.y, nnode);
        out["infinite"] = infinite;
        // Lists the tables that do not span the speeds from the first given to the last, which is
        // the whole range only because the speeds are ascending.
        out["tables_not_covering"] = py::cast(tables_not_covering(c->tables, rpm.front(), rpm.back()));
        return out;
      },
      py::arg("model"), py::arg("rpm"), py::arg("count") = 10, py::arg("max_frequency_hz") = 0.0,
      py::arg("element_model") = "legacy", py::arg("jobs") = 0,
      "The modes at every speed (ascending), their shapes at every node, and the critical speeds between\n"
      "the speeds, as kormalw-modal finds them; max_frequency_hz 0 sets no limit.");
}

}  // namespace kormal::python
