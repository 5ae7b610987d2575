#include "api/review_html.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "api/lateral_rules.h"
#include "base/constants.h"
#include "model/preparation.h"
#include "textio/csv.h"
#include "plots/modal_plots.h"
#include "plots/model_picture.h"
#include "plots/plots.h"
#include "plots/svg.h"
#include "sweep/peak_neighbourhood.h"

extern char** environ;

namespace kormal::api {
namespace {

using kormal::concat;
using kormal::integer;
using kormal::number_fixed;
using kormal::plots::svg_escape;

std::string esc(const std::string& s) { return svg_escape(s); }

// An SVG document inline: without its XML declaration.
std::string inline_svg(const std::string& doc, const std::string& figure_class = "figure") {
  std::string body = doc;
  if (body.rfind("<?xml", 0) == 0) body.erase(0, body.find('\n') + 1);
  return "<div class=\"" + figure_class + "\">\n" + body + "</div>\n";
}

std::string fixed(double v, int d) { return std::isfinite(v) ? number_fixed(v, d) : "&ndash;"; }
std::string opt(const std::optional<double>& v, int d) { return v ? fixed(*v, d) : "&ndash;"; }

int verdict_rank(const std::string& v) {
  if (v == "fail") return 0;
  if (v == "level II required") return 1;
  if (v == "warning") return 2;
  return 3;
}

std::string verdict_cell(const std::string& v) {
  const std::string cls = v == "pass" ? "pass" : v == "warning" ? "warn" : "fail";
  return "<td class=\"" + cls + "\">" + esc(v) + "</td>";
}

std::string value_text(const Check& c, double v) {
  const double a = std::fabs(v);
  if (c.unit == "N/m") return kormal::number_scientific(v, 3);
  return fixed(v, a >= 100 ? 0 : a >= 10 ? 1 : a >= 1 ? 2 : 3);
}

// Log decrement against cross-coupled stiffness, Qa and Q0 marked.
std::string stability_plot(const StabilityReview& st, const std::string& set) {
  using kormal::plots::Frame;
  kormal::plots::Svg svg(760, 380, concat({"Stability, bearings ", set}));
  double qmax = std::max(st.q_scanned, 1.0);
  if (st.qa > 0) qmax = std::max(qmax, 1.2 * st.qa);
  double lo = 0, hi = 0.1;
  for (const modal::StabilityPoint& p : st.points) {
    lo = std::min(lo, p.log_dec);
    hi = std::max(hi, p.log_dec);
  }
  hi = std::max(hi, st.log_dec_at_qa);
  const std::vector<double> xt = kormal::plots::nice_ticks(0, qmax, 6);
  const std::vector<double> yt = kormal::plots::nice_ticks(lo, hi, 6);
  Frame f{90, 40, 620, 280, xt.front(), xt.back(), yt.front(), yt.back()};
  svg.text({380, 22}, concat({"Log decrement against cross coupling at node ", integer(st.node), ", bearings ", set}),
           "title", "middle");
  kormal::plots::draw_frame(svg, f, xt, yt, "cross-coupled stiffness Q [N/m]", "log decrement [-]");
  std::vector<kormal::plots::Point2> curve;
  for (const modal::StabilityPoint& p : st.points) curve.push_back(f.map(p.q, p.log_dec));
  svg.path(curve, false, "curve-a");
  if (f.y0 < 0 && f.y1 > 0) svg.line(f.map(f.x0, 0), f.map(f.x1, 0), "axis");
  if (st.qa > 0 && st.qa <= f.x1) {
    svg.line(f.map(st.qa, f.y0), f.map(st.qa, f.y1), "operating");
    svg.text({f.map_x(st.qa) + 3, f.top + 12}, "Qa", "small");
    svg.circle(f.map(st.qa, st.log_dec_at_qa), 4, "peak");
  }
  if (st.q0 && *st.q0 <= f.x1) {
    svg.line(f.map(*st.q0, f.y0), f.map(*st.q0, f.y1), "trip");
    svg.text({f.map_x(*st.q0) + 3, f.top + 26}, "Q0", "small");
  }
  return svg.finish();
}

std::string shapes_plot(const BearingSetReview& set, const LateralReview& review, const RotorModel& model) {
  std::vector<kormal::plots::ShapeCurve> curves;
  for (const UnbalanceCase& c : set.cases) {
    kormal::plots::ShapeCurve curve;
    curve.caption = concat({"mode ", integer(c.mode), ": critical speed ", number_fixed(c.critical_rpm, 0), " rpm, log dec ",
                            number_fixed(c.log_dec, 3), ", ", rule_text(c.placement.rule)});
    for (const ShapeStation& s : c.shape) {
      curve.x.push_back(s.deflection);
      curve.y.push_back(0.0);
    }
    curves.push_back(curve);
  }
  std::vector<kormal::plots::ShapeMark> bearings, disks;
  for (const JournalStation& j : set.journals) {
    bearings.push_back({concat({"B", integer(static_cast<long long>(bearings.size()) + 1)}), j.z});
  }
  for (int k = 1; k <= model.ndisk; ++k) {
    for (const kormal::ShaftStation& s : review.stations) {
      if (s.node == model.nwd(k)) disks.push_back({concat({"D", integer(k)}), s.z});
    }
  }
  return kormal::plots::mode_shapes_svg(concat({"Mode shapes at the critical speeds, bearings ", set.name}), review.stations, curves,
                                bearings, disks);
}

void case_section(std::string& h, const UnbalanceCase& c, const BearingSetReview& set, const MachineData& data) {
  h += concat({"<section class=\"case\"><h3>Unbalance case of mode ", integer(c.mode), " (bearings ", esc(set.name),
               "): critical speed ", number_fixed(c.critical_rpm, 0), " rpm</h3>\n"});
  h += concat({"<p>Placement: ", rule_text(c.placement.rule), ". Each unbalance is 2 Ur = 2 &times; 6350 W / N g mm with N = ",
               number_fixed(data.mcs, 0), " rpm.</p>\n"});
  h += "<table><tr><th>node</th><th>W [kg]</th><th>2 Ur [g mm]</th><th>phase [deg]</th></tr>\n";
  for (const UnbalancePlacement& u : c.placement.unbalances) {
    h += concat({"<tr><td>", integer(u.node), "</td><td>", fixed(u.w_kg, 2), "</td><td>", fixed(u.amount_g_mm, 2),
                 "</td><td>", fixed(u.phase_deg, 0), "</td></tr>\n"});
  }
  h += "</table>\n";
  h += "<table><tr><th>place</th><th>Nc [rpm]</th><th>N1 [rpm]</th><th>N2 [rpm]</th><th>AF</th><th>SM [%]</th>"
       "<th>required [%]</th><th>verdict</th></tr>\n";
  for (const PeakRow& p : c.peaks) {
    h += concat({"<tr><td>", esc(p.place), "</td><td>", fixed(p.nc, 0), "</td><td>", opt(p.n1, 0), "</td><td>",
                 opt(p.n2, 0), "</td><td>", opt(p.af, 2), "</td><td>", opt(p.margin, 1), "</td><td>", opt(p.required, 1),
                 "</td>", verdict_cell(p.verdict), "</tr>\n"});
  }
  h += "</table>\n";
  h += concat({"<p>Avl = ", fixed(c.avl * 1e6, 1), " &micro;m pk-pk; A1 = ", fixed(c.a1 * 1e6, 2), " &micro;m pk-pk (node ",
               integer(c.a1_node), ", ", fixed(c.a1_rpm, 0), " rpm); Scc = ", fixed(c.scc, 3), ".</p>\n"});
  for (std::size_t j = 0; j < c.probe_nodes.size(); ++j) {
    kormal::sweep::SweepTable table;
    table.rpm = c.response.rpm;
    table.rows = c.response.node_rows[j];
    if (j < c.near_peaks.node_rows.size()) {
      table = kormal::sweep::merged_by_speed(table, {c.near_peaks.rpm, c.near_peaks.node_rows[j]});
    }
    kormal::plots::SweepMarks marks;
    marks.operating_rpm = data.mcs;
    marks.range = assessment::OperatingRange{data.min_speed, data.mcs, data.trip};
    for (const PeakRow& p : c.peaks) {
      if (p.place != concat({"node ", integer(c.probe_nodes[j])})) continue;
      kormal::sweep::SummaryPeak sp;
      sp.place = p.place;
      sp.rpm = p.nc;
      sp.amplitude = p.amplitude_pk_pk / 2;
      sp.n1 = p.n1;
      sp.n2 = p.n2;
      sp.af = p.af;
      sp.required = p.required;
      sp.side = p.nc < data.min_speed ? assessment::Side::kBelow
                : p.nc > data.mcs    ? assessment::Side::kAbove
                                     : assessment::Side::kWithin;
      marks.peaks.push_back(sp);
    }
    assessment::AmplitudeUnits units;
    units.unit = assessment::LengthUnit::kMicrometre;
    units.peak_to_peak = true;
    const std::string title = concat({"probe at node ", integer(c.probe_nodes[j]), ", mode ", integer(c.mode)});
    h += "<div class=\"pair\">\n";
    h += inline_svg(kormal::plots::bode_svg("Bode, " + title, table, marks, units), "figure half");
    h += inline_svg(kormal::plots::polar_svg("Polar, " + title, table, marks, units), "figure half");
    h += "</div>\n";
  }
  if (!c.clearances.empty()) {
    h += "<table><tr><th>node</th><th>diametral clearance [&micro;m]</th><th>largest pk-pk [&micro;m]</th><th>at [rpm]</th>"
         "<th>Scc &times; pk-pk [&micro;m]</th><th>75 % clearance [&micro;m]</th><th>verdict</th></tr>\n";
    for (const ClearanceRow& r : c.clearances) {
      h += concat({"<tr><td>", integer(r.node), "</td><td>", fixed(r.diametral * 1e6, 1), "</td><td>", fixed(r.largest * 1e6, 2),
                   "</td><td>", fixed(r.at_rpm, 0), "</td><td>", fixed(r.scaled * 1e6, 2), "</td><td>",
                   fixed(r.limit * 1e6, 1), "</td>", verdict_cell(r.pass ? "pass" : "fail"), "</tr>\n"});
    }
    h += "</table>\n";
  }
  h += "</section>\n";
}

constexpr const char* kStyle =
    "<style>\n"
    "body { font-family: sans-serif; margin: 24px auto; max-width: 1100px; color: #222; }\n"
    "h1 { font-size: 22px; } h2 { font-size: 18px; border-bottom: 1px solid #999; } h3 { font-size: 15px; }\n"
    "table { border-collapse: collapse; margin: 8px 0 14px; font-size: 13px; }\n"
    "th, td { border: 1px solid #bbb; padding: 3px 7px; text-align: left; vertical-align: top; }\n"
    "th { background: #eee; }\n"
    "td.pass { color: #1e6b2e; } td.warn { color: #8a5a00; } td.fail { color: #a01818; font-weight: bold; }\n"
    ".verdict { font-size: 18px; padding: 8px 12px; display: inline-block; border: 2px solid; }\n"
    ".verdict.pass { color: #1e6b2e; } .verdict.fail { color: #a01818; }\n"
    ".figure { margin: 10px 0; } .figure svg { max-width: 100%; height: auto; }\n"
    ".pair { display: flex; flex-wrap: wrap; gap: 8px; } .half { flex: 1 1 480px; min-width: 0; }\n"
    ".sets { display: flex; gap: 16px; flex-wrap: wrap; } .sets > div { flex: 1 1 400px; }\n"
    "@media print {\n"
    "  body { margin: 0; max-width: none; font-size: 11px; }\n"
    "  section, table, .figure { break-inside: avoid; page-break-inside: avoid; }\n"
    "  h2 { break-before: page; page-break-before: always; } h2.first { break-before: auto; page-break-before: auto; }\n"
    "  .half { flex-basis: 45%; }\n"
    "}\n"
    "</style>\n";

}  // namespace

std::string review_html(const LateralReview& review, const RotorModel& model, const MachineData& data,
                        const ReviewInputs& inputs) {
  std::string h = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  h += "<title>Lateral review of " + esc(inputs.case_name) + "</title>\n";
  h += kStyle;
  h += "</head>\n<body>\n";
  h += "<h1>Lateral review of " + esc(inputs.case_name) + " (API 617 / API 684)</h1>\n";
  const std::string vclass = review.verdict == "pass" ? "pass" : "fail";
  h += "<p class=\"verdict " + vclass + "\" id=\"verdict\">Verdict: " + esc(review.verdict) + "</p>\n";

  // The verdict table: failures first, each with its reason.
  h += "<h2 class=\"first\">Verdict table</h2>\n<table id=\"checks\"><tr><th>bearings</th><th>check</th><th>value</th>"
       "<th>limit</th><th>unit</th><th>verdict</th><th>reason</th></tr>\n";
  struct Row {
    const BearingSetReview* set;
    const Check* check;
  };
  std::vector<Row> rows;
  for (const BearingSetReview& s : review.sets) {
    for (const Check& c : s.checks) rows.push_back({&s, &c});
  }
  std::stable_sort(rows.begin(), rows.end(),
                   [](const Row& a, const Row& b) { return verdict_rank(a.check->verdict) < verdict_rank(b.check->verdict); });
  for (const Row& r : rows) {
    h += concat({"<tr><td>", esc(r.set->name), "</td><td>", esc(r.check->name), "</td><td>",
                 value_text(*r.check, r.check->value), "</td><td>", value_text(*r.check, r.check->limit), "</td><td>",
                 esc(r.check->unit), "</td>", verdict_cell(r.check->verdict), "<td>", esc(r.check->reason), "</td></tr>\n"});
  }
  h += "</table>\n";

  h += "<h2>Machine data and inputs</h2>\n<table>\n";
  h += concat({"<tr><th>maximum continuous speed Nmc</th><td>", fixed(data.mcs, 0), " rpm</td></tr>\n"});
  h += concat({"<tr><th>minimum operating speed Nma</th><td>", fixed(data.min_speed, 0), " rpm</td></tr>\n"});
  h += concat({"<tr><th>trip speed</th><td>", fixed(data.trip, 0), " rpm</td></tr>\n"});
  h += concat({"<tr><th>range analysed</th><td>0 to ", fixed(data.top_rpm(), 0), " rpm (", fixed(data.range_factor, 3),
               " &times; Nmc)</td></tr>\n"});
  h += concat({"<tr><th>element model</th><td>", esc(review.model), "</td></tr>\n"});
  h += concat({"<tr><th>machine data</th><td>", esc(data.path), "</td></tr>\n"});
  h += concat({"<tr><th>inputs' fingerprint</th><td><code>", esc(inputs.fingerprint), "</code></td></tr>\n"});
  h += "</table>\n";
  if (!data.stages.empty()) {
    h += "<table><tr><th>stage node</th><th>kind</th><th>P [kW]</th><th>Dc [mm]</th><th>Hc [mm]</th>"
         "<th>&rho;d/&rho;s</th><th>q [kN/mm]</th></tr>\n";
    for (const Stage& s : data.stages) {
      h += concat({"<tr><td>", integer(s.node), "</td><td>", s.kind == StageKind::kAxial ? "axial" : "centrifugal", "</td><td>",
                   fixed(s.power_kw, 1), "</td><td>", fixed(s.dc_m * 1000, 1), "</td><td>", fixed(s.hc_m * 1000, 2),
                   "</td><td>", s.kind == StageKind::kAxial ? "&ndash;" : fixed(s.density_ratio, 3), "</td><td>",
                   kormal::number_scientific(stage_coupling_kn_per_mm(s, data.mcs), 4), "</td></tr>\n"});
    }
    h += "</table>\n";
  }

  h += "<h2>Model</h2>\n";
  h += inline_svg(kormal::plots::model_picture_svg(model, inputs.case_name));

  h += "<h2>Static loads</h2>\n<table><tr><th>bearing</th><th>journal node</th><th>load [N]</th><th>W [kg]</th></tr>\n";
  if (!review.sets.empty()) {
    const BearingSetReview& s = review.sets.front();
    for (std::size_t k = 0; k < s.journals.size(); ++k) {
      h += concat({"<tr><td>", integer(static_cast<long long>(k) + 1), "</td><td>", integer(s.journals[k].node), "</td><td>",
                   fixed(s.journals[k].load_n, 1), "</td><td>", fixed(s.journals[k].load_n / kStandardGravity, 2),
                   "</td></tr>\n"});
    }
    h += "</table>\n<p>From " + esc(s.loads_from) + ".</p>\n";
  } else {
    h += "</table>\n";
  }

  // The sets side by side.
  h += "<h2>Bearing sets side by side</h2>\n<div class=\"sets\">\n";
  for (const BearingSetReview& s : review.sets) {
    h += "<div><h3>Bearings " + esc(s.name) + ": " + esc(s.verdict) + "</h3>\n";
    if (!s.files.empty()) {
      std::string files;
      for (const std::string& f : s.files) files += (files.empty() ? "" : ", ") + f;
      h += "<p>Oil films: " + esc(files) + "</p>\n";
    }
    h += "<table><tr><th>mode</th><th>critical [rpm]</th><th>AF</th><th>SM [%]</th><th>required [%]</th><th>Scc</th></tr>\n";
    for (const UnbalanceCase& c : s.cases) {
      const PeakRow* p = c.own_peak ? &c.peaks[*c.own_peak] : nullptr;
      h += concat({"<tr><td>", integer(c.mode), "</td><td>", fixed(c.critical_rpm, 0), "</td><td>",
                   p ? opt(p->af, 2) : "&ndash;", "</td><td>", p ? opt(p->margin, 1) : "&ndash;", "</td><td>",
                   p ? opt(p->required, 1) : "&ndash;", "</td><td>", fixed(c.scc, 3), "</td></tr>\n"});
    }
    h += "</table>\n";
    h += concat({"<p>Qa = ", kormal::number_scientific(s.stability.qa, 3), " N/m, Q0 = ",
                 s.stability.q0 ? kormal::number_scientific(*s.stability.q0, 3) + " N/m"
                                : "above " + kormal::number_scientific(s.stability.q_scanned, 3) + " N/m",
                 ", log dec at Qa = ", fixed(s.stability.log_dec_at_qa, 3), ": ", esc(s.stability.verdict), "</p>\n</div>\n"});
  }
  h += "</div>\n";

  for (const BearingSetReview& s : review.sets) {
    h += "<h2>Bearings " + esc(s.name) + "</h2>\n";
    h += "<h3>Modes at the maximum continuous speed</h3>\n<table><tr><th>#</th><th>frequency [Hz]</th><th>[rpm]</th>"
         "<th>log dec</th><th>whirl</th></tr>\n";
    for (std::size_t k = 0; k < s.modes_at_mcs.size(); ++k) {
      const ModeRow& m = s.modes_at_mcs[k];
      h += concat({"<tr><td>", integer(static_cast<long long>(k) + 1), "</td><td>", fixed(m.frequency_hz, 2), "</td><td>",
                   fixed(m.frequency_hz * 60, 0), "</td><td>", fixed(m.log_dec, 4), "</td><td>", esc(m.kind), "</td></tr>\n"});
    }
    h += "</table>\n";
    h += "<h3>Undamped critical speed map</h3>\n";
    std::vector<kormal::plots::StiffnessMark> marks;
    for (const auto& [label, k] : s.stiffness) marks.push_back({label, k});
    h += inline_svg(kormal::plots::ucs_svg(concat({"Undamped critical speed map (forward whirl), bearings ", s.name}), s.ucs, marks,
                                   s.stiffness_curves, true));
    h += "<h3>Campbell diagram</h3>\n";
    kormal::plots::CampbellView view;
    view.range = assessment::OperatingRange{data.min_speed, data.mcs, data.trip};
    h += inline_svg(kormal::plots::campbell_svg(concat({"Campbell diagram, bearings ", s.name}), s.campbell, s.critical, view));
    if (!s.cases.empty()) {
      h += "<h3>Mode shapes</h3>\n";
      h += inline_svg(shapes_plot(s, review, model));
    }
    for (const UnbalanceCase& c : s.cases) case_section(h, c, s, data);
    h += "<h3>Stability at the maximum continuous speed</h3>\n";
    h += inline_svg(stability_plot(s.stability, s.name));
    h += concat({"<p>Cross coupling at node ", integer(s.stability.node), "; Qa = ",
                 kormal::number_scientific(s.stability.qa, 4), " N/m; Q0 = ",
                 s.stability.q0 ? kormal::number_scientific(*s.stability.q0, 4) + " N/m" : "not reached", "; verdict: ",
                 esc(s.stability.verdict), ".</p>\n"});
  }

  h += "<h2>Element model</h2>\n<p>The " + esc(review.model) + " element model of shaft and disks.</p>\n";
  const std::string& note = inputs.model_note;
  if (!note.empty()) h += "<p>" + esc(note) + "</p>\n";
  h += "</body>\n</html>\n";
  return h;
}

std::string chromium_path() {
  for (const char* p : {"/usr/bin/chromium", "/usr/bin/chromium-browser"}) {
    if (::access(p, X_OK) == 0) return p;
  }
  const char* path = std::getenv("PATH");
  if (path == nullptr) return {};
  std::string dirs = path;
  std::size_t at = 0;
  while (at <= dirs.size()) {
    std::size_t end = dirs.find(':', at);
    if (end == std::string::npos) end = dirs.size();
    const std::string dir = dirs.substr(at, end - at);
    for (const char* name : {"chromium", "chromium-browser"}) {
      const std::string full = dir + "/" + name;
      if (!dir.empty() && ::access(full.c_str(), X_OK) == 0) return full;
    }
    at = end + 1;
  }
  return {};
}

std::string print_pdf(const std::string& html_path, const std::string& pdf_path) {
  const std::string chromium = chromium_path();
  if (chromium.empty()) return "Chromium is not installed (apt-get install chromium)";
  std::error_code ec;
  const std::filesystem::path profile =
      std::filesystem::temp_directory_path(ec) / ("kormalw-api-" + std::to_string(::getpid()));
  std::filesystem::create_directories(profile, ec);
  const std::string url = "file://" + std::filesystem::absolute(html_path, ec).string();
  const std::vector<std::string> args = {chromium, "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
                                         "--no-first-run", "--disable-background-networking", "--disable-component-update",
                                         "--disable-sync", "--user-data-dir=" + profile.string(),
                                         "--no-pdf-header-footer", "--print-to-pdf=" + pdf_path, url};
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, chromium.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return "Chromium could not be started";
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return "Chromium could not be waited for";
  }
  std::filesystem::remove_all(profile, ec);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !std::filesystem::exists(pdf_path, ec)) {
    return "Chromium failed to print " + html_path;
  }
  return {};
}

}  // namespace kormal::api
