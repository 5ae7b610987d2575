#include "api/lateral_review.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <atomic>
#include <exception>
#include <mutex>
#include <set>

#include "api/lateral_rules.h"
#include "base/constants.h"
#include "base/errors.h"
#include "base/parallel.h"
#include "model/preparation.h"
#include "modal/modal_files.h"
#include "statics/static_analysis.h"
#include "sweep/peak_neighbourhood.h"
#include "sweep/speed_solver.h"
#include "textio/csv.h"

namespace kormal::api {
namespace {

using kormal::concat;
using kormal::integer;
using kormal::number_fixed;
using kormal::number_shortest;

double z_of(const std::vector<kormal::ShaftStation>& stations, int node) {
  for (const kormal::ShaftStation& s : stations) {
    if (s.node == node) return s.z;
  }
  return std::numeric_limits<double>::quiet_NaN();
}

// The rotor mass [kg] beyond z = `from` on the side `after` (true: larger z).
double outboard_mass(const RotorModel& m, const std::vector<kormal::ShaftStation>& stations, double from, bool after) {
  const auto beyond = [&](double z) { return after ? z > from : z < from; };
  const auto not_inside = [&](double z) { return after ? z >= from : z <= from; };
  double mass = 0;
  for (int k = 1; k <= m.nelem; ++k) {
    const double z1 = z_of(stations, m.nw(k, 1)), z2 = z_of(stations, m.nw(k, 2));
    if (std::isnan(z1) || std::isnan(z2) || !not_inside(z1) || !not_inside(z2)) continue;
    const double area = kPi / 4.0 * (m.dzm(k) * m.dzm(k) - m.dwm(k) * m.dwm(k));
    mass += m.ro * area * m.l(k);
  }
  for (int k = 1; k <= m.ndisk; ++k) {
    const double z = z_of(stations, m.nwd(k));
    if (std::isnan(z) || !beyond(z)) continue;
    mass += m.rod * kPi / 4.0 * (m.sdz(k) * m.sdz(k) - m.sdw(k) * m.sdw(k)) * m.gd(k);
  }
  return mass;
}

std::vector<double> range_speeds(double top, int count) {
  std::vector<double> out;
  const int n = std::max(count, 3);
  for (int i = 0; i < n; ++i) out.push_back(top * static_cast<double>(i) / static_cast<double>(n - 1));
  return out;
}

// The grid of the responses: evenly from top/(n-1) to top with the
// operating speeds themselves among them.
std::vector<double> response_speeds(const MachineData& data, int count) {
  std::vector<double> out = range_speeds(data.top_rpm(), count);
  out.erase(out.begin());
  for (double s : {data.min_speed, data.mcs, data.trip}) {
    if (s <= data.top_rpm()) out.push_back(s);
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

ModeRow mode_row(const modal::Mode& m) {
  return {m.frequency / (2.0 * kPi), m.log_dec, modal::kind_text(m)};
}

// The least log decrement of the forward modes whose frequency lies in the
// range (up to `top` rad/s), the planar ("mixed") ones of a repeated pair
// counted with them.
std::optional<double> least_forward_log_dec(const modal::SpeedModes& s, double top) {
  std::optional<double> least;
  for (const modal::Mode& m : s.result.modes) {
    const bool forward = m.whirl == Whirl::kForward || m.kind == modal::ModeKind::kMixed;
    if (forward && modal::is_elastic(m) && m.frequency <= top && (!least || m.log_dec < *least)) least = m.log_dec;
  }
  return least;
}

Check check(std::string name, double value, double limit, std::string unit, std::string verdict,
            std::string reason = {}) {
  return {std::move(name), value, limit, std::move(unit), std::move(verdict), std::move(reason)};
}

std::string verdict_text(kormal::sweep::Verdict v) {
  return v == kormal::sweep::Verdict::kUndetermined ? "warning" : kormal::sweep::verdict_name(v);
}

// The model of one unbalance case: the variant's model with the placements
// as its only unbalances and the listed nodes as its node list.
RotorModel case_model(const RotorModel& base, const CasePlacement& placement, const std::vector<int>& listed) {
  RotorModel m = base;
  const int n = static_cast<int>(placement.unbalances.size());
  m.nunb = n;
  m.now = Array1<int>(n);
  m.mnw = Array1<double>(n);
  m.rnw = Array1<double>(n);
  m.fi = Array1<double>(n);
  for (int i = 1; i <= n; ++i) {
    const UnbalancePlacement& u = placement.unbalances[static_cast<std::size_t>(i - 1)];
    m.now(i) = u.node;
    m.mnw(i) = u.amount_g_mm * 1e-6;  // kg at a radius of 1 m
    m.rnw(i) = 1.0;
    m.fi(i) = u.phase_deg;
  }
  m.ntra = static_cast<int>(listed.size());
  m.nwtra = Array1<int>(m.ntra);
  for (int j = 1; j <= m.ntra; ++j) m.nwtra(j) = listed[static_cast<std::size_t>(j - 1)];
  return m;
}

void review_case(UnbalanceCase& c, const BearingVariant& v, const MachineData& data, const std::vector<int>& probes,
                 const ReviewSettings& settings) {
  std::vector<int> listed = probes;
  for (const Clearance& cl : data.clearances) {
    if (std::find(listed.begin(), listed.end(), cl.node) == listed.end()) listed.push_back(cl.node);
  }
  const auto index_of = [&](int node) {
    return static_cast<std::size_t>(std::find(listed.begin(), listed.end(), node) - listed.begin());
  };
  c.probe_nodes = probes;
  for (const Clearance& cl : data.clearances) c.clearance_nodes.push_back(cl.node);

  const RotorModel model = case_model(v.model, c.placement, listed);
  const assessment::OperatingRange range{data.min_speed, data.mcs, data.trip};
  kormal::sweep::SweepReview review;
  {
    kormal::sweep::SpeedSolver solver(model, v.tables, settings.element_model, std::max(1, settings.jobs));
    c.response = kormal::sweep::sweep(solver, response_speeds(data, settings.sweep_speeds));
    review = kormal::sweep::review_sweep(c.response, range, kormal::sweep::remembered_response(solver), std::max(1, settings.jobs));
    const std::vector<double> around = kormal::sweep::neighbourhood_speeds(review, c.response.rpm);
    if (!around.empty()) c.near_peaks = kormal::sweep::sweep(solver, around);
  }

  // The refined peaks at the probes.
  for (const kormal::sweep::ReviewedPeak& p : review.peaks) {
    if (p.place.bearing || p.place.index >= probes.size()) continue;
    if (p.peak.kind != assessment::PeakKind::kInterior) continue;
    PeakRow row;
    row.place = p.place.label();
    row.nc = p.peak.rpm;
    row.amplitude_pk_pk = 2.0 * p.peak.amplitude;
    row.n1 = p.peak.n1;
    row.n2 = p.peak.n2;
    row.af = p.peak.af;
    if (p.margin) {
      row.margin = p.margin->margin;
      row.required = p.margin->required;
    }
    row.verdict = verdict_text(p.verdict);
    c.peaks.push_back(row);
  }
  std::stable_sort(c.peaks.begin(), c.peaks.end(), [](const PeakRow& a, const PeakRow& b) { return a.nc < b.nc; });

  // The peak of this case's own mode: the largest within the agreement of
  // the critical speed.
  for (std::size_t i = 0; i < c.peaks.size(); ++i) {
    if (!peaks_agree(c.critical_rpm, c.peaks[i].nc)) continue;
    if (!c.own_peak || c.peaks[i].amplitude_pk_pk > c.peaks[*c.own_peak].amplitude_pk_pk) c.own_peak = i;
  }

  // Every distinct peak of the response is judged (the largest of the
  // probes' peaks within 2 % of each other), the case's own first, so that
  // no peak escapes whichever mode it belongs to.
  const std::string mode = concat({"mode ", integer(c.mode)});
  std::vector<std::size_t> judged;
  if (c.own_peak) judged.push_back(*c.own_peak);
  std::vector<std::size_t> by_size(c.peaks.size());
  for (std::size_t i = 0; i < by_size.size(); ++i) by_size[i] = i;
  std::stable_sort(by_size.begin(), by_size.end(), [&](std::size_t a, std::size_t b) {
    return c.peaks[a].amplitude_pk_pk > c.peaks[b].amplitude_pk_pk;
  });
  for (std::size_t i : by_size) {
    bool near = false;
    for (std::size_t j : judged) near = near || peaks_agree(c.peaks[j].nc, c.peaks[i].nc);
    if (!near) judged.push_back(i);
  }
  if (!c.own_peak) {
    // No peak of its own at the probes: a critically damped mode shows none
    // and needs no margin; any other is judged on its modal critical speed,
    // with the amplification factor its log decrement gives.
    const std::string none = concat({"no response peak within 2 % of ", number_fixed(c.critical_rpm, 0), " rpm at the probes"});
    const double af = modal_amplification(c.log_dec);
    if (critically_damped(c.log_dec)) {
      c.checks.push_back(check(concat({"separation margin, ", mode}), 0, 0, "%", "pass",
                               concat({none, ": the mode is critically damped (log dec ", number_fixed(c.log_dec, 2),
                                       ", AF ", number_fixed(af, 2), " below 2.5), no margin required"})));
    } else {
      const assessment::MarginVerdict mv = assessment::margin_verdict(c.critical_rpm, af, range);
      c.checks.push_back(check(concat({"separation margin, ", mode}), mv.margin, mv.required, "%",
                               mv.pass ? "pass" : "fail",
                               concat({none, ": judged at the modal critical speed with AF ", number_fixed(af, 1),
                                       " from its log dec ", number_fixed(c.log_dec, 3),
                                       mv.pass ? "" : concat({"; ", number_fixed(mv.margin, 1), " % from the operating range, ",
                                                             number_fixed(mv.required, 1), " % required"})})));
    }
  }
  for (std::size_t i : judged) {
    const PeakRow& p = c.peaks[i];
    std::string reason;
    if (p.verdict == "fail") {
      reason = concat({"the response peak at ", number_fixed(p.nc, 0), " rpm (", p.place, ") is ",
                       number_fixed(p.margin.value_or(0), 1), " % from the operating range, ",
                       number_fixed(p.required.value_or(0), 1), " % required",
                       p.af ? "" : " (AF unknown: the half-power band is not complete)"});
    } else if (p.verdict == "warning") {
      reason = "the margin could not be determined";
    }
    const std::string name = c.own_peak && i == *c.own_peak
                                 ? concat({"separation margin, ", mode})
                                 : concat({"separation margin, ", mode, ", peak at ", number_fixed(p.nc, 0), " rpm"});
    c.checks.push_back(check(name, p.margin.value_or(0), p.required.value_or(0), "%", p.verdict, reason));
  }

  // Vibration limit and scale factor.
  c.avl = vibration_limit_um(data.mcs) * 1e-6;
  for (std::size_t s = 0; s < c.response.rpm.size(); ++s) {
    const double rpm = c.response.rpm[s];
    if (rpm < data.min_speed || rpm > data.mcs) continue;
    for (int node : probes) {
      const double a = 2.0 * c.response.node_rows[index_of(node)][s].ael;
      if (a > c.a1) {
        c.a1 = a;
        c.a1_rpm = rpm;
        c.a1_node = node;
      }
    }
  }
  c.scc = scale_factor(c.avl, c.a1, settings.scale_cap);
  c.checks.push_back(check(concat({"probe amplitude A1, ", mode}), c.a1 * 1e6, c.avl * 1e6, "um pk-pk",
                           c.a1 <= c.avl ? "pass" : "warning",
                           c.a1 <= c.avl ? "" : concat({"A1 at node ", integer(c.a1_node), ", ",
                                                        number_fixed(c.a1_rpm, 0), " rpm, exceeds Avl"})));

  for (const Clearance& cl : data.clearances) {
    ClearanceRow row;
    row.node = cl.node;
    row.diametral = cl.diametral_m;
    const std::vector<kormal::sweep::OrbitSummary>& rows = c.response.node_rows[index_of(cl.node)];
    for (std::size_t s = 0; s < rows.size(); ++s) {
      if (2.0 * rows[s].ael > row.largest) {
        row.largest = 2.0 * rows[s].ael;
        row.at_rpm = c.response.rpm[s];
      }
    }
    const ClearanceVerdict cv = clearance_verdict(c.scc, row.largest, cl.diametral_m);
    row.scaled = cv.scaled;
    row.limit = cv.limit;
    row.pass = cv.pass;
    c.clearances.push_back(row);
    c.checks.push_back(check(concat({"clearance at node ", integer(cl.node), ", ", mode}), row.scaled * 1e6,
                             row.limit * 1e6, "um", row.pass ? "pass" : "fail",
                             row.pass ? "" : concat({"Scc x the pk-pk major axis at ", number_fixed(row.at_rpm, 0),
                                                     " rpm exceeds 75 % of the diametral clearance"})));
  }
}

StabilityReview review_stability(const modal::ReducedRotor& rotor, const MachineData& data,
                                 const std::vector<kormal::ShaftStation>& stations,
                                 const std::vector<JournalStation>& journals, const modal::ModalSettings& ms,
                                 const ReviewSettings& settings, int jobs) {
  StabilityReview st;
  const double omega = angular_speed(data.mcs);
  const modal::SpeedModes at_mcs = modal::modes_at(rotor, omega, ms);
  if (at_mcs.status != modal::EigenStatus::kOk) {
    throw SolverFailure(concat({"the modes at ", number_shortest(data.mcs), " rpm: ", modal::status_text(at_mcs.status)}));
  }
  const double top = angular_speed(data.top_rpm());
  for (const modal::Mode& m : at_mcs.result.modes) {
    if (!modal::is_elastic(m) || m.frequency > top) continue;
    if (m.log_dec < 0) {
      st.unstable_modes.push_back(mode_row(m));
    } else if (m.log_dec < kLogDecWarning) {
      st.weak_modes.push_back(mode_row(m));
    }
  }

  // The node of the cross coupling: mid-span between the outermost
  // journals, or the outermost stage outside them (an overhung rotor).
  double zmin = journals.front().z, zmax = journals.front().z;
  for (const JournalStation& j : journals) {
    zmin = std::min(zmin, j.z);
    zmax = std::max(zmax, j.z);
  }
  double target = 0.5 * (zmin + zmax);
  double outside = 0;
  for (const Stage& s : data.stages) {
    const double z = z_of(stations, s.node);
    const double beyond = std::isnan(z) ? 0 : std::max(zmin - z, z - zmax);
    if (beyond > outside) {
      outside = beyond;
      target = z;
    }
  }
  double best = std::numeric_limits<double>::infinity();
  for (const kormal::ShaftStation& s : stations) {
    if (rotor.index(4 * s.node - 3) < 0 || rotor.index(4 * s.node - 1) < 0) continue;
    if (std::fabs(s.z - target) < best) {
      best = std::fabs(s.z - target);
      st.node = s.node;
    }
  }

  st.qa = anticipated_coupling_n_per_m(data.stages, data.mcs);
  const modal::StabilityScan scan = modal::stability_scan(rotor, st.node, omega, ms, settings.stability_points, jobs);
  st.points = scan.points;
  st.q0 = scan.q0;
  for (const modal::StabilityPoint& p : scan.points) st.q_scanned = std::max(st.q_scanned, p.q);
  modal::ReducedRotor coupled = rotor;
  modal::add_cross_coupling(coupled, st.node, st.qa);
  const modal::SpeedModes at_qa = modal::modes_at(coupled, omega, ms);
  if (at_qa.status != modal::EigenStatus::kOk) {
    throw SolverFailure(concat({"the modes at ", number_shortest(data.mcs), " rpm with Qa: ", modal::status_text(at_qa.status)}));
  }
  st.log_dec_at_qa = least_forward_log_dec(at_qa, top).value_or(0.0);
  const double q0 = st.q0 ? *st.q0 : st.q_scanned;
  if (!st.unstable_modes.empty()) {
    st.verdict = "fail";
  } else {
    st.verdict = level_one_passes(q0, st.qa, st.log_dec_at_qa) ? "pass" : "level II required";
  }
  return st;
}

std::vector<Check> stability_checks(const StabilityReview& st) {
  std::vector<Check> out;
  for (const ModeRow& m : st.unstable_modes) {
    out.push_back(check(concat({"stability at MCS, mode at ", number_fixed(m.frequency_hz, 2), " Hz (", m.kind, ")"}),
                        m.log_dec, 0, "log dec", "fail",
                        "unstable at MCS (log dec < 0): the steady-state unbalance response does not exist there"));
  }
  for (const ModeRow& m : st.weak_modes) {
    out.push_back(check(concat({"stability at MCS, mode at ", number_fixed(m.frequency_hz, 2), " Hz (", m.kind, ")"}),
                        m.log_dec, kLogDecWarning, "log dec", "warning", "log dec below 0.1"));
  }
  const double q0 = st.q0 ? *st.q0 : st.q_scanned;
  const bool ratio_ok = q0 >= kLevelOneRatio * st.qa;
  const std::string level_two = st.unstable_modes.empty() ? "level II required" : "fail";
  if (st.qa > 0) {
    out.push_back(check("level I: Q0 / Qa", q0 / st.qa, kLevelOneRatio, "", ratio_ok ? "pass" : level_two,
                        ratio_ok ? (st.q0 ? "" : "Q0 lies above the scanned range; the ratio is a lower bound")
                                 : "Q0 / Qa below 2"));
  } else {
    out.push_back(check("level I: Q0 / Qa", 0, kLevelOneRatio, "", "pass", "no stage given: Qa = 0"));
  }
  const bool dec_ok = st.log_dec_at_qa >= kLevelOneLogDec;
  out.push_back(check("level I: log dec at Qa", st.log_dec_at_qa, kLevelOneLogDec, "log dec", dec_ok ? "pass" : level_two,
                      dec_ok ? "" : "the least damped forward mode at Qa has a log dec below 0.1"));
  return out;
}

}  // namespace

void set_static_loads(BearingVariant& variant, const MachineData& data, ElementModel element_model) {
  const RotorModel& model = variant.model;
  std::vector<std::optional<double>> given(static_cast<std::size_t>(model.nbear));
  for (const JournalLoad& j : data.journal_loads) {
    bool found = false;
    for (int k = 1; k <= model.nbear; ++k) {
      if (model.nl(k, 1) == j.node) {
        given[static_cast<std::size_t>(k - 1)] = j.newtons;
        found = true;
      }
    }
    if (!found) {
      throw InputError(concat({data.path, ":", integer(j.line), ": journal_load: node ", integer(j.node),
                               " is not the journal of a bearing"}));
    }
  }
  const bool all_given = std::all_of(given.begin(), given.end(), [](const auto& g) { return g.has_value(); });
  variant.loads.assign(static_cast<std::size_t>(model.nbear), 0.0);
  if (all_given) {
    for (std::size_t k = 0; k < given.size(); ++k) variant.loads[k] = *given[k];
    variant.loads_from = "the journal_load lines";
    return;
  }
  statics::StaticOptions options;
  options.element_model = element_model;
  statics::StaticResult result;
  const statics::StaticStatus status = statics::static_analysis(model, options, result);
  if (status == statics::StaticStatus::kBadModel) {
    throw InputError(concat({data.path, ": the static journal loads: ", result.problem,
                             " (give a journal_load line for every journal)"}));
  }
  if (status != statics::StaticStatus::kOk) {
    throw SolverFailure(concat({"the static journal loads: ", statics::status_text(status), ": ", result.problem}));
  }
  bool some_given = false;
  for (const statics::JournalLoad& l : result.loads) {
    const std::size_t k = static_cast<std::size_t>(l.bearing - 1);
    if (k >= variant.loads.size()) continue;
    variant.loads[k] = given[k] ? *given[k] : l.load;
    some_given = some_given || given[k].has_value();
  }
  variant.loads_from = some_given ? "the statics under gravity, with the journal_load lines given"
                                  : "the statics under gravity on the bearings' supports";
}

std::string combined_verdict(const std::vector<std::string>& verdicts) {
  std::string out = "pass";
  for (const std::string& v : verdicts) {
    if (v == "fail") return "fail";
    if (v == "level II required") out = v;
  }
  return out;
}

namespace {

// What one set needs before its parts can run side by side.
struct SetInputs {
  const BearingVariant* variant = nullptr;
  modal::ReducedRotor rotor;
  double outboard[2] = {0, 0};
};

// The undamped critical speed map about the bearings' stiffness at Nmc,
// with their stiffness against speed when a table gives it.
void critical_speed_map(BearingSetReview& set, const SetInputs& in, const MachineData& data,
                        const ReviewSettings& settings, int jobs) {
  const BearingVariant& v = *in.variant;
  const RotorModel& model = v.model;
  const modal::ModalSettings ms;
  const std::vector<double> speeds = range_speeds(data.top_rpm(), settings.campbell_speeds);
  // The undamped critical speed map about the bearings' stiffness.
  const RotorModel at_speed = model_at_speed(model, v.tables, data.mcs);
  double kmin = std::numeric_limits<double>::infinity(), kmax = 0;
  for (int k = 1; k <= model.nbear; ++k) {
    set.stiffness.emplace_back(concat({"bearing ", integer(k), " x"}), -at_speed.kxx(k));
    set.stiffness.emplace_back(concat({"bearing ", integer(k), " y"}), -at_speed.kyy(k));
    for (double s : {-at_speed.kxx(k), -at_speed.kyy(k)}) {
      if (s > 0) {
        kmin = std::min(kmin, s);
        kmax = std::max(kmax, s);
      }
    }
    if (v.tables.films) {
      kormal::plots::StiffnessCurve cx{concat({"bearing ", integer(k), " x"}), {}, {}};
      kormal::plots::StiffnessCurve cy{concat({"bearing ", integer(k), " y"}), {}, {}};
      for (double rpm : speeds) {
        const RotorModel ms_model = model_at_speed(model, v.tables, rpm);
        cx.rpm.push_back(rpm);
        cx.stiffness.push_back(-ms_model.kxx(k));
        cy.rpm.push_back(rpm);
        cy.stiffness.push_back(-ms_model.kyy(k));
      }
      set.stiffness_curves.push_back(std::move(cx));
      set.stiffness_curves.push_back(std::move(cy));
    }
  }
  if (!(kmax > 0)) {
    kmin = 1e6;
    kmax = 1e9;
  }
  // Four forward critical speeds drawn; the lowest eight roots hold them.
  constexpr int kPerWhirl = 4;
  const std::vector<modal::UcsPoint> map = modal::ucs_map(
      model, modal::log_spaced(kmin / 30.0, kmax * 30.0, settings.ucs_points), 2 * kPerWhirl, ms, jobs, settings.element_model);
  set.ucs = modal::ucs_criticals(map, modal::ucs_whirls(model, map, ms, jobs, settings.element_model), kPerWhirl, false);

}

// Modes over the range and the unbalance cases.
void modes_and_cases(BearingSetReview& set, const SetInputs& in, const std::vector<kormal::ShaftStation>& stations,
                     const MachineData& data, const ReviewSettings& settings, int jobs) {
  const BearingVariant& v = *in.variant;
  const modal::ReducedRotor& rotor = in.rotor;
  const modal::ModalSettings ms;
  set.campbell = modal::scan_speeds(rotor, range_speeds(data.top_rpm(), settings.campbell_speeds), angular_speed, ms, jobs);
  for (const modal::SpeedModes& s : set.campbell) {
    if (s.status != modal::EigenStatus::kOk) {
      throw SolverFailure(concat({"the modes at ", number_shortest(s.rpm), " rpm: ", modal::status_text(s.status)}));
    }
  }
  set.critical = modal::critical_speeds(rotor, set.campbell, ms, jobs);
  const modal::SpeedModes at_mcs = modal::modes_at(rotor, angular_speed(data.mcs), ms);
  for (const modal::Mode& m : at_mcs.result.modes) {
    if (modal::is_elastic(m)) set.modes_at_mcs.push_back(mode_row(m));
  }

  // The unbalance cases.
  std::vector<int> probes;
  for (const Probe& p : data.probes) {
    if (std::find(probes.begin(), probes.end(), p.node) == probes.end()) probes.push_back(p.node);
  }
  if (probes.empty()) {
    for (const JournalStation& j : set.journals) probes.push_back(j.node);
  }
  int number = 0;
  ReviewSettings case_settings = settings;
  case_settings.jobs = jobs;
  for (const modal::CriticalSpeed& cs : set.critical) {
    const double rpm = rpm_of(cs.omega);
    // Forward modes; on an isotropic rotor without gyroscopic coupling the
    // forward and backward modes share one frequency and the solver returns
    // two planar ("mixed") combinations of them: one case for the pair.
    // The solver may also return such a pair as two combinations that both
    // turn backward; a pair that shares its critical speed holds a forward
    // whirl all the same.
    bool pair = false;
    for (const modal::CriticalSpeed& other : set.critical) {
      pair = pair || (&other != &cs && std::fabs(rpm_of(other.omega) - rpm) <= 1e-6 * rpm);
    }
    const bool forward = cs.at.whirl == Whirl::kForward || cs.at.kind == modal::ModeKind::kMixed || pair;
    if (!forward || !modal::is_elastic(cs.at) || rpm <= 0 || rpm > data.top_rpm()) continue;
    bool repeated = false;
    for (const UnbalanceCase& d : set.cases) repeated = repeated || std::fabs(d.critical_rpm - rpm) <= 1e-3 * rpm;
    if (repeated) continue;
    UnbalanceCase c;
    c.mode = ++number;
    c.critical_rpm = rpm;
    c.log_dec = cs.at.log_dec;
    std::vector<std::complex<double>> x, y;
    for (const kormal::ShaftStation& s : stations) {
      const kormal::modal::NodeDeflection d = kormal::modal::node_deflection(cs.at, rotor, s.node);
      x.push_back(d.x);
      y.push_back(d.y);
    }
    const std::vector<double> w = signed_deflections(x, y);
    for (std::size_t i = 0; i < stations.size(); ++i) c.shape.push_back({stations[i].node, stations[i].z, w[i]});
    c.placement = place_unbalance(c.shape, set.journals, in.outboard, data.mcs);
    if (c.placement.unbalances.empty()) continue;
    review_case(c, v, data, probes, case_settings);
    set.cases.push_back(std::move(c));
  }
}

// The set's checks: stability first, then the cases', then the cross-check.
void collect_checks(BearingSetReview& set) {
  set.checks = stability_checks(set.stability);
  for (const UnbalanceCase& c : set.cases) set.checks.insert(set.checks.end(), c.checks.begin(), c.checks.end());

  // Every critical speed matched by its own case's peak, every peak by a mode.
  for (const UnbalanceCase& c : set.cases) {
    const bool matched = c.own_peak && peaks_agree(c.critical_rpm, c.peaks[*c.own_peak].nc);
    const double peak = c.own_peak ? c.peaks[*c.own_peak].nc : 0.0;
    // A critically damped mode has no peak to match.
    const bool damped = !matched && critically_damped(c.log_dec);
    set.checks.push_back(check(concat({"cross-check, mode ", integer(c.mode), " at ", number_fixed(c.critical_rpm, 0), " rpm"}),
                               peak, c.critical_rpm, "rpm", matched || damped ? "pass" : "warning",
                               matched ? ""
                               : damped ? concat({"no response peak, as expected of a critically damped mode (log dec ",
                                                  number_fixed(c.log_dec, 2), ", AF ",
                                                  number_fixed(modal_amplification(c.log_dec), 2), " below 2.5)"})
                                        : "no response peak of its own case within 2 % of the modal critical speed"));
  }
  std::vector<double> unmatched;
  for (const UnbalanceCase& c : set.cases) {
    for (const PeakRow& p : c.peaks) {
      bool found = false;
      for (const UnbalanceCase& d : set.cases) found = found || peaks_agree(d.critical_rpm, p.nc);
      bool known = false;
      for (double u : unmatched) known = known || std::fabs(u - p.nc) <= kPeakAgreement * u;
      if (!found && !known) {
        unmatched.push_back(p.nc);
        set.checks.push_back(check(concat({"cross-check, response peak at ", number_fixed(p.nc, 0), " rpm"}), p.nc, 0,
                                   "rpm", "warning",
                                   concat({"no forward mode's critical speed within 2 % (case of mode ", integer(c.mode),
                                           ", ", p.place, ")"})));
      }
    }
  }
  std::vector<std::string> vs;
  for (const Check& c : set.checks) vs.push_back(c.verdict);
  set.verdict = combined_verdict(vs);
}

}  // namespace

LateralReview review_lateral(const std::vector<BearingVariant>& variants, const MachineData& data,
                             const ReviewSettings& settings) {
  LateralReview out;
  out.model = settings.element_model == ElementModel::kTextbook ? "textbook" : "legacy";
  const int jobs = std::max(1, settings.jobs);
  std::vector<SetInputs> inputs(variants.size());
  out.sets.resize(variants.size());
  for (std::size_t i = 0; i < variants.size(); ++i) {
    const BearingVariant& v = variants[i];
    BearingSetReview& set = out.sets[i];
    set.name = v.name;
    set.files = v.files;
    set.loads_from = v.loads_from;
    const RotorModel& model = v.model;
    out.stations = kormal::shaft_stations(model);
    for (int k = 1; k <= model.nbear; ++k) {
      set.journals.push_back({model.nl(k, 1), z_of(out.stations, model.nl(k, 1)), v.loads[static_cast<std::size_t>(k - 1)]});
    }
    double zmin = set.journals.front().z, zmax = zmin;
    for (const JournalStation& j : set.journals) {
      zmin = std::min(zmin, j.z);
      zmax = std::max(zmax, j.z);
    }
    inputs[i].variant = &v;
    inputs[i].outboard[0] = outboard_mass(model, out.stations, zmin, false);
    inputs[i].outboard[1] = outboard_mass(model, out.stations, zmax, true);
    inputs[i].rotor = modal::reduce_rotor(model, prepare(model), settings.element_model, v.tables);
  }

  // Per set three parts side by side: modes and cases; the critical speed
  // map; and the stability at Nmc, whose scan of cross coupling goes mostly
  // one solve after another.
  // The sets' parts share the threads; each part's results are its own, so
  // they do not depend on the order the parts run in.
  constexpr std::size_t kParts = 3;
  const std::size_t parts = kParts * variants.size();
  const int part_jobs = std::max(1, jobs / static_cast<int>(variants.size()));
  std::atomic<std::size_t> next{0};
  std::mutex guard;
  std::exception_ptr failure;
  share_work(static_cast<unsigned>(std::min<std::size_t>(parts, static_cast<std::size_t>(jobs))), [&] {
    for (std::size_t part; (part = next.fetch_add(1)) < parts;) {
      const std::size_t i = part / kParts;
      try {
        if (part % kParts == 0) {
          modes_and_cases(out.sets[i], inputs[i], out.stations, data, settings, part_jobs);
        } else if (part % kParts == 1) {
          critical_speed_map(out.sets[i], inputs[i], data, settings, part_jobs);
        } else {
          const modal::ModalSettings ms;
          out.sets[i].stability =
              review_stability(inputs[i].rotor, data, out.stations, out.sets[i].journals, ms, settings, std::max(1, part_jobs / 2));
        }
      } catch (...) {
        const std::lock_guard<std::mutex> lock(guard);
        if (!failure) failure = std::current_exception();
      }
    }
  });
  if (failure) std::rethrow_exception(failure);

  std::vector<std::string> verdicts;
  for (BearingSetReview& set : out.sets) {
    collect_checks(set);
    verdicts.push_back(set.verdict);
  }
  out.verdict = combined_verdict(verdicts);
  return out;
}

}  // namespace kormal::api
