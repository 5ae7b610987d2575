// The speed sweep of the companion tool for Python: the same solution at a list
// of speeds and the same review of its peaks, returned as columns (node and
// bearing tables, summary) for pandas, with the GIL released while solving.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bindings.h"
#include "solve.h"
#include "sweep/orbit_summary.h"
#include "programs/review_options.h"
#include "sweep/speed_list.h"
#include "sweep/speed_sweep.h"
#include "sweep/sweep_files.h"
#include "sweep/sweep_review.h"

namespace kormal::python {
namespace {

namespace py = pybind11;
using kormal::sweep::OrbitSummary;

// The names of a CSV header line (whose names hold no commas).
std::vector<std::string> column_names(std::string header) {
  if (!header.empty() && header.back() == '\n') header.pop_back();
  std::vector<std::string> names;
  std::size_t start = 0;
  for (std::size_t comma; (comma = header.find(',', start)) != std::string::npos; start = comma + 1) {
    names.push_back(header.substr(start, comma - start));
  }
  names.push_back(header.substr(start));
  return names;
}

// The columns of the sweep's node and bearing tables in metres 0-peak: rpm,
// x amplitude [m 0-peak], ..., whirl (forward if B*C-A*D>0).
std::vector<std::string> sweep_column_names() { return column_names(kormal::sweep::sweep_header(assessment::AmplitudeUnits{})); }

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
    whirl.emplace_back(kormal::whirl_name(o.whirl));
  }

  // The item's column, then the columns under the names of the tables' header.
  py::dict to_python(const char* item_name) const {
    const std::vector<std::string> names = sweep_column_names();
    const std::vector<double>* reals[] = {&rpm, &amp_x, &phase_x, &amp_y, &phase_y, &major, &minor, &angle};
    if (names.size() != std::size(reals) + 1) throw std::logic_error("sweep columns do not match the header");
    py::dict d;
    d[item_name] = py::array_t<int>(static_cast<py::ssize_t>(item.size()), item.data());
    for (std::size_t k = 0; k < std::size(reals); ++k) {
      d[py::str(names[k])] = py::array_t<double>(static_cast<py::ssize_t>(reals[k]->size()), reals[k]->data());
    }
    d[py::str(names.back())] = py::cast(whirl);
    return d;
  }
};

// The summary of the review, column by column as kormalw-sweep writes
// NAME.sweep.summary.csv in metres 0-peak: one row per refined peak, then one
// per listed node for the amplitude limit. A blank field is NaN in a number
// column and "" in a text column.
struct SummaryColumns {
  std::vector<std::string> place, check, side, verdict, note;
  std::vector<double> rpm, amplitude, n1, n2, af, margin, required, limit;

  void add_peak(const kormal::sweep::ReviewedPeak& p) {
    const auto& m = p.margin;
    add(p.place.label(), "critical speed", p.peak.rpm, p.peak.amplitude, p.peak.n1, p.peak.n2, p.peak.af);
    side.emplace_back(m ? kormal::sweep::side_name(m->side) : "");
    margin.push_back(m ? m->margin : kBlank);
    required.push_back(m ? m->required : kBlank);
    limit.push_back(kBlank);
    verdict.emplace_back(kormal::sweep::verdict_name(p.verdict));
    note.push_back(p.note);
  }

  void add_amplitude_check(const kormal::sweep::AmplitudeCheck& a) {
    add(a.place.label(), "amplitude limit", a.rpm, a.largest, {}, {}, {});
    side.emplace_back();
    margin.push_back(kBlank);
    required.push_back(kBlank);
    limit.push_back(a.limit / 2.0);
    verdict.emplace_back(kormal::sweep::verdict_name(a.verdict));
    note.emplace_back("largest over the operating range");
  }

  void add_stability_check(const kormal::sweep::StabilityCheck& c) {
    add("rotor", "", c.rpm, kBlank, {}, {}, {});
    check.back() = kormal::sweep::stability_check_name(c);
    side.emplace_back();
    margin.push_back(kBlank);
    required.push_back(kBlank);
    limit.push_back(kBlank);
    verdict.emplace_back(kormal::sweep::verdict_name(c.verdict));
    note.push_back(kormal::sweep::stability_note(c));
  }

  // The columns under the summary CSV's header names.
  py::dict to_python() const {
    const std::vector<std::string> names = header_names();
    const auto text = [](const std::vector<std::string>& v) { return py::cast(v); };
    const auto reals = [](const std::vector<double>& v) {
      return py::array_t<double>(static_cast<py::ssize_t>(v.size()), v.data());
    };
    const py::object columns[] = {text(place), text(check),  reals(rpm),      reals(amplitude), reals(n1),
                                  reals(n2),   reals(af),    text(side),      reals(margin),    reals(required),
                                  reals(limit), text(verdict), text(note)};
    if (names.size() != std::size(columns)) throw std::logic_error("summary columns do not match the header");
    py::dict d;
    for (std::size_t k = 0; k < names.size(); ++k) d[py::str(names[k])] = columns[k];
    return d;
  }

 private:
  static constexpr double kBlank = std::numeric_limits<double>::quiet_NaN();

  void add(std::string label, const char* what, double speed, double largest, const std::optional<double>& low,
           const std::optional<double>& high, const std::optional<double>& factor) {
    place.push_back(std::move(label));
    check.emplace_back(what);
    rpm.push_back(speed);
    amplitude.push_back(largest);
    n1.push_back(low.value_or(kBlank));
    n2.push_back(high.value_or(kBlank));
    af.push_back(factor.value_or(kBlank));
  }

  static std::vector<std::string> header_names() {
    return column_names(kormal::sweep::summary_header(assessment::AmplitudeUnits{}));
  }
};

// The operating range of keywords min_rpm, mcs, trip (None: the tool's default).
std::optional<assessment::OperatingRange> range_option(const std::optional<double>& min_rpm,
                                                       const std::optional<double>& mcs,
                                                       const std::optional<double>& trip, double case_rpm) {
  const std::pair<const char*, const std::optional<double>*> given[] = {
      {"min_rpm", &min_rpm}, {"mcs", &mcs}, {"trip", &trip}};
  for (const auto& [name, value] : given) {
    if (*value && !(std::isfinite(**value) && **value >= 0.0)) {
      throw py::value_error(std::string(name) + ": expected a speed in rpm, finite and not negative");
    }
  }
  try {
    return kormal::programs::operating_range(kormal::programs::RangeOptions{min_rpm, mcs, trip}, case_rpm);
  } catch (const kormal::sweep::BadArgument& e) {
    std::string message = e.what();
    for (const auto& [option, keyword] : {std::pair{"--min-rpm ", "min_rpm="}, std::pair{"--trip ", "trip="}}) {
      if (message.rfind(option, 0) == 0) message = keyword + message.substr(std::strlen(option));
    }
    throw py::value_error(message);
  }
}

}  // namespace

void bind_sweep(py::module_& m) {
  m.attr("SWEEP_COLUMNS") = py::tuple(py::cast(sweep_column_names()));
  m.def(
      "sweep",
      [](const std::shared_ptr<CaseModel>& c, const std::vector<double>& rpm, const std::vector<int>& nodes,
         int jobs, const std::string& model_name, bool review, const std::optional<double>& min_rpm,
         const std::optional<double>& mcs, const std::optional<double>& trip) {
        const ElementModel element_model = element_model_option(model_name);
        if (rpm.empty()) throw py::value_error("sweep: no speeds given");
        const auto range = range_option(min_rpm, mcs, trip, c->model.rpm);
        OrbitColumns node_rows, bearing_rows;
        SummaryColumns summary_rows;
        {
          py::gil_scoped_release unlocked;
          ReviewedSweep done;
          if (review) {
            done = sweep_and_review(c->model, c->tables, rpm, nodes, jobs, element_model, range);
          } else {
            done.result = sweep_nodes(c->model, c->tables, rpm, nodes, jobs, element_model);
          }
          const kormal::sweep::SweepResult& r = done.result;
          for (std::size_t j = 0; j < r.nodes.size(); ++j) {
            for (std::size_t s = 0; s < r.rpm.size(); ++s) node_rows.add(r.nodes[j], r.rpm[s], r.node_rows[j][s]);
          }
          for (std::size_t k = 0; k < r.bearing_rows.size(); ++k) {
            for (std::size_t s = 0; s < r.rpm.size(); ++s) {
              bearing_rows.add(static_cast<int>(k) + 1, r.rpm[s], r.bearing_rows[k][s]);
            }
          }
          for (const kormal::sweep::ReviewedPeak& p : done.review.peaks) summary_rows.add_peak(p);
          for (const kormal::sweep::AmplitudeCheck& a : done.review.amplitudes) summary_rows.add_amplitude_check(a);
          for (const kormal::sweep::StabilityCheck& c : done.review.stability) summary_rows.add_stability_check(c);
        }
        py::dict out;
        out["nodes"] = node_rows.to_python("node");
        out["bearings"] = bearing_rows.to_python("bearing");
        out["summary"] = review ? py::object(summary_rows.to_python()) : py::object(py::none());
        out["tables_not_covering"] = py::cast(tables_not_covering(c->tables, rpm.front(), rpm.back()));
        return out;
      },
      py::arg("model"), py::arg("rpm"), py::arg("nodes"), py::arg("jobs") = 0, py::arg("element_model") = "legacy",
      py::arg("review") = true, py::arg("min_rpm") = py::none(), py::arg("mcs") = py::none(),
      py::arg("trip") = py::none(),
      "Solves the case at every speed (ascending) and returns the node and bearing tables and, with review,\n"
      "the summary of the refined peaks and amplitude checks over the operating range (min_rpm, mcs, trip).");
}

}  // namespace kormal::python
