/*
 * Formats a sweep and its review as CSV tables and console text, and writes the tables to paths
 * built from the job name. The node, bearing and refined tables all come from append_rows under
 * sweep_header, so their columns match. The refined table only adds a leading place column. The
 * summary rows have 13 fields, the layout that read_summary_peaks reads back. Every amplitude is
 * converted from metres with assessment::in_units before it is printed.
 */
#include "sweep/sweep_files.h"

#include "model/case_files.h"
#include "textio/text_file.h"
#include "textio/csv.h"

namespace kormal::sweep {
namespace {

using assessment::AmplitudeUnits;
using assessment::Side;

// Phases and the major axis angle are printed with four decimals.
std::string angle(double value) { return number_fixed(value, 4); }
// The rows of a table, each led by `lead` when it is not empty.
void append_rows(std::string& text, const std::vector<double>& rpm, const std::vector<OrbitSummary>& rows,
                 const AmplitudeUnits& units, const std::string& lead) {
  const auto amplitude = [&](double metres) { return number_scientific(assessment::in_units(metres, units), 9); };
  // Reserves about 140 characters per row plus the lead, to avoid regrowing the string row by row.
  text.reserve(text.size() + rows.size() * (140 + lead.size()));
  for (std::size_t s = 0; s < rows.size(); ++s) {
    const OrbitSummary& o = rows[s];
    std::vector<std::string> fields{number_shortest(rpm[s]), amplitude(o.amp_x), angle(o.phase_x), amplitude(o.amp_y),
                                    angle(o.phase_y), amplitude(o.ael), amplitude(o.bel), angle(o.gel),
                                    whirl_name(o.whirl)};
    // The lead goes first so the place column comes before rpm, matching the "place," header of
    // refined_table.
    if (!lead.empty()) fields.insert(fields.begin(), lead);
    text += csv_line(fields);
  }
}

// An absent value becomes an empty field, which read_summary_peaks reads back as no value.
std::string optional_fixed(const std::optional<double>& value, int decimals) {
  return value ? number_fixed(*value, decimals) : std::string();
}

}  // namespace

const char* side_name(Side side) {
  switch (side) {
    case Side::kBelow:
      return "below";
    case Side::kAbove:
      return "above";
    case Side::kWithin:
      // Breaking out lets the single return after the switch give "within", also for any value
      // outside the enumerators.
      break;
  }
  return "within";
}

std::string sweep_node_path(const std::string& job_name, int node) {
  // Node 8 gives the suffix ".sweep.node8.csv".
  return result_path(job_name, (".sweep.node" + std::to_string(node) + ".csv").c_str());
}
std::string sweep_bearing_path(const std::string& job_name, int bearing) {
  return result_path(job_name, (".sweep.bearing" + std::to_string(bearing) + ".csv").c_str());
}
std::string sweep_summary_path(const std::string& job_name) { return result_path(job_name, ".sweep.summary.csv"); }
std::string sweep_refined_path(const std::string& job_name) { return result_path(job_name, ".sweep.refined.csv"); }
std::string sweep_log_path(const std::string& job_name) { return result_path(job_name, ".sweep.log"); }

std::string sweep_header(const AmplitudeUnits& units) {
  const std::string u = concat({" [", assessment::unit_caption(units), "]"});
  // Nine columns, in the order of the fields append_rows writes.
  return concat({"rpm,x amplitude", u, ",x phase [deg],y amplitude", u, ",y phase [deg],semi-major axis", u,
                 ",semi-minor axis", u, ",major axis angle [deg],whirl (forward if B*C-A*D>0)\n"});
}

std::string sweep_table(const std::vector<double>& rpm, const std::vector<OrbitSummary>& rows,
                        const AmplitudeUnits& units) {
  std::string text = sweep_header(units);
  append_rows(text, rpm, rows, units, "");
  return text;
}

std::string refined_table(const SweepResult& near, const AmplitudeUnits& units) {
  std::string text = "place," + sweep_header(units);
  // Bounded by both sizes, so a nodes list longer than the rows cannot index past them.
  for (std::size_t j = 0; j < near.nodes.size() && j < near.node_rows.size(); ++j) {
    append_rows(text, near.rpm, near.node_rows[j], units, "node " + std::to_string(near.nodes[j]));
  }
  for (std::size_t k = 0; k < near.bearing_rows.size(); ++k) {
    // Bearings are numbered from 1, by their row index plus one.
    append_rows(text, near.rpm, near.bearing_rows[k], units, "bearing " + std::to_string(k + 1));
  }
  return text;
}

std::string summary_header(const AmplitudeUnits& units) {
  const std::string u = concat({" [", assessment::unit_caption(units), "]"});
  // Thirteen columns; read_summary_peaks relies on both the count and the positions, so a new
  // column must be added there too.
  return concat({"place,check,speed [rpm],semi-major axis", u,
                 ",N1 [rpm],N2 [rpm],amplification factor AF=Nc/(N2-N1),position to the operating range,"
                 "separation margin [%],required margin [%],amplitude limit Avl",
                 u, ",verdict,note\n"});
}

std::string summary_table(const SweepReview& review, const AmplitudeUnits& units) {
  const auto amplitude = [&](double metres) { return number_scientific(assessment::in_units(metres, units), 6); };
  std::string text = summary_header(units);
  for (const ReviewedPeak& p : review.peaks) {
    const auto& m = p.margin;
    // A peak row leaves the amplitude limit column empty, and leaves the side and margin columns
    // empty when the peak has no margin.
    text += csv_line({p.place.label(), "critical speed", number_fixed(p.peak.rpm, 1), amplitude(p.peak.amplitude),
                      optional_fixed(p.peak.n1, 2), optional_fixed(p.peak.n2, 2), optional_fixed(p.peak.af, 3),
                      m ? side_name(m->side) : "", m ? number_fixed(m->margin, 2) : "",
                      m ? number_fixed(m->required, 2) : "", "", verdict_name(p.verdict), p.note});
  }
  for (const AmplitudeCheck& a : review.amplitudes) {
    // Half the limit is written, on the scale of the semi-major axis; the review compares twice
    // the largest semi-major axis with the full limit.
    text += csv_line({a.place.label(), "amplitude limit", number_shortest(a.rpm), amplitude(a.largest), "", "", "",
                      "", "", "", amplitude(a.limit / 2.0), verdict_name(a.verdict),
                      "largest over the operating range"});
  }
  for (const StabilityCheck& c : review.stability) {
    // Stability rows have no amplitude or margin values, so their nine middle fields are empty.
    text += csv_line({"rotor", stability_check_name(c), number_fixed(c.rpm, 1), "", "", "", "", "", "", "", "",
                      verdict_name(c.verdict), stability_note(c)});
  }
  return text;
}

std::string stability_check_name(const StabilityCheck& c) { return concat({"stability at ", c.at}); }

std::string stability_note(const StabilityCheck& c) {
  // Mode and note are joined with "; ", for example a mode with log decrement 0.05 followed by its
  // warning.
  if (c.mode.empty()) return c.note;
  return c.note.empty() ? c.mode : concat({c.mode, "; ", c.note});
}

std::string summary_text(const SweepReview& review, const AmplitudeUnits& units) {
  const std::string u = concat({" ", assessment::unit_caption(units)});
  const auto amplitude = [&](double metres) { return number_scientific(assessment::in_units(metres, units), 3); };
  std::string text;
  if (review.range) {
    const auto& r = *review.range;
    text += concat({"operating range ", number_shortest(r.min_rpm), " to ", number_shortest(r.mcs_rpm),
                    " rpm (maximum continuous), trip ", number_shortest(r.trip_rpm), " rpm\n"});
  } else {
    text += "no operating speed: peaks without verdicts\n";
  }
  // With no peaks, this line stands in for the peak lines the loop below would write.
  if (review.peaks.empty()) text += "no peak of the semi-major axis within the sweep\n";
  for (const ReviewedPeak& p : review.peaks) {
    std::string line = concat({p.place.label(), ": Nc ", number_fixed(p.peak.rpm, 1), " rpm, peak ",
                               amplitude(p.peak.amplitude), u});
    // Without an AF, "AF unknown" is written in its place.
    line += p.peak.af ? ", AF " + number_fixed(*p.peak.af, 2) : std::string(", AF unknown");
    if (p.margin) {
      line += concat({", ", side_name(p.margin->side), " the range, margin ", number_fixed(p.margin->margin, 1),
                      " %, required ", number_fixed(p.margin->required, 1), " %"});
    }
    line += concat({": ", verdict_name(p.verdict)});
    if (!p.note.empty()) line += " (" + p.note + ")";
    text += line + "\n";
  }
  for (const AmplitudeCheck& a : review.amplitudes) {
    text += concat({a.place.label(), ": largest vibration in the range ", amplitude(a.largest), u, " at ",
                    number_shortest(a.rpm), " rpm, limit Avl ", amplitude(a.limit / 2.0), u, ": ",
                    verdict_name(a.verdict), "\n"});
  }
  for (const StabilityCheck& c : review.stability) {
    std::string line = concat({"rotor: ", stability_check_name(c), " ", number_fixed(c.rpm, 1), " rpm"});
    if (!c.mode.empty()) line += ": " + c.mode;
    line += concat({": ", verdict_name(c.verdict)});
    if (!c.note.empty()) line += " (" + c.note + ")";
    text += line + "\n";
  }
  // Warnings are added only when there are some; the review counts them from the stability checks
  // alone.
  text += concat({"verdict: ", integer(review.failures()), " failing, ", integer(review.undetermined()),
                  " undetermined"});
  if (const int w = review.warnings(); w > 0) text += concat({", ", integer(w), w == 1 ? " warning" : " warnings"});
  text += "\n";
  return text;
}

void write_sweep_files(const std::string& job_name, const SweepResult& result, const SweepReview& review,
                       const SweepResult& near, const AmplitudeUnits& units) {
  // Node files are named by node number, bearing files by 1-based index.
  for (std::size_t j = 0; j < result.nodes.size(); ++j) {
    TextFile::write_fresh_file(sweep_node_path(job_name, result.nodes[j]),
                               sweep_table(result.rpm, result.node_rows[j], units));
  }
  for (std::size_t k = 0; k < result.bearing_rows.size(); ++k) {
    TextFile::write_fresh_file(sweep_bearing_path(job_name, static_cast<int>(k) + 1),
                               sweep_table(result.rpm, result.bearing_rows[k], units));
  }
  TextFile::write_fresh_file(sweep_summary_path(job_name), summary_table(review, units));
  // Written even when near has no places, leaving just the header.
  TextFile::write_fresh_file(sweep_refined_path(job_name), refined_table(near, units));
}

}  // namespace kormal::sweep
