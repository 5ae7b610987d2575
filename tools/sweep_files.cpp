/*
 * Turns a finished sweep into the CSV text of its result files and writes them. Each listed node
 * and each bearing gets a table of one row per speed, and the peak summary runs find_peaks over
 * each listed node's semi-major axis column. The path functions derive every file name from the
 * job name through result_path. write_sweep_files starts every file fresh; the log path is only
 * named here and written elsewhere.
 */
#include "tools/sweep_files.h"

#include "model/case_files.h"
#include "textio/text_file.h"
#include "tools/csv.h"
#include "tools/peaks.h"

namespace kormal::tools {
namespace {

// Amplitudes go out in scientific notation with a precision argument of 9; angles go out fixed
// with 4 decimals.
std::string amplitude(double value) { return number_scientific(value, 9); }
std::string angle(double value) { return number_fixed(value, 4); }
// An absent value becomes an empty cell, so each peak row keeps the same number of columns as the
// header.
std::string optional_fixed(const std::optional<double>& value, int decimals) {
  return value ? number_fixed(*value, decimals) : std::string();
}

}  // namespace

std::string sweep_node_path(const std::string& job_name, int node) {
  return result_path(job_name, (".sweep.node" + std::to_string(node) + ".csv").c_str());
}
std::string sweep_bearing_path(const std::string& job_name, int bearing) {
  return result_path(job_name, (".sweep.bearing" + std::to_string(bearing) + ".csv").c_str());
}
std::string sweep_peaks_path(const std::string& job_name) { return result_path(job_name, ".sweep.peaks.csv"); }
std::string sweep_log_path(const std::string& job_name) { return result_path(job_name, ".sweep.log"); }

const char* const kSweepHeader =
    "rpm,x amplitude [m 0-peak],x phase [deg],y amplitude [m 0-peak],y phase [deg],"
    "semi-major axis [m 0-peak],semi-minor axis [m 0-peak],major axis angle [deg],"
    "whirl (forward if B*C-A*D>0)\n";

std::string sweep_table(const std::vector<double>& rpm, const std::vector<OrbitSummary>& rows) {
  std::string text = kSweepHeader;
  // The reserve is only an estimate of about 140 characters per row; longer rows still work, the
  // string just grows.
  text.reserve(text.size() + rows.size() * 140);
  // Row s pairs with rpm[s], so rpm must have at least as many entries as rows.
  for (std::size_t s = 0; s < rows.size(); ++s) {
    const OrbitSummary& o = rows[s];
    text += csv_line({number_shortest(rpm[s]), amplitude(o.amp_x), angle(o.phase_x), amplitude(o.amp_y),
                      angle(o.phase_y), amplitude(o.ael), amplitude(o.bel), angle(o.gel), whirl_name(o.whirl)});
  }
  return text;
}

const char* const kPeaksHeader =
    "node,critical speed Nc [rpm],peak semi-major axis [m 0-peak],N1 [rpm],N2 [rpm],"
    "amplification factor AF=Nc/(N2-N1),critically damped (AF<2.5),"
    "separation margin SM=|Nc-Nop|/Nop [%],operating speed Nop [rpm]\n";

std::string peaks_table(const SweepResult& result, double operating_rpm) {
  std::string text = kPeaksHeader;
  for (std::size_t j = 0; j < result.nodes.size(); ++j) {
    std::vector<double> ael(result.rpm.size());
    // Copies node j's semi-major axis at each speed into a plain vector, because find_peaks takes
    // the speeds and values as separate vectors.
    for (std::size_t s = 0; s < ael.size(); ++s) ael[s] = result.node_rows[j][s].ael;
    for (const Peak& p : find_peaks(result.rpm, ael, operating_rpm)) {
      // Left empty when the amplification factor is unknown; otherwise "yes" only when it is below
      // kCriticallyDampedAF.
      const char* damped = p.amplification ? (*p.amplification < kCriticallyDampedAF ? "yes" : "no") : "";
      text += csv_line({std::to_string(result.nodes[j]), number_shortest(p.rpm), amplitude(p.amplitude),
                        optional_fixed(p.n1, 3), optional_fixed(p.n2, 3), optional_fixed(p.amplification, 3),
                        damped, optional_fixed(p.margin, 2), number_shortest(operating_rpm)});
    }
  }
  return text;
}

void write_sweep_files(const std::string& job_name, const SweepResult& result, double operating_rpm) {
  for (std::size_t j = 0; j < result.nodes.size(); ++j) {
    TextFile::write_fresh_file(sweep_node_path(job_name, result.nodes[j]), sweep_table(result.rpm, result.node_rows[j]));
  }
  for (std::size_t k = 0; k < result.bearing_rows.size(); ++k) {
    // Bearing files are numbered from 1, while k is the 0-based index into bearing_rows.
    TextFile::write_fresh_file(sweep_bearing_path(job_name, static_cast<int>(k) + 1),
               sweep_table(result.rpm, result.bearing_rows[k]));
  }
  TextFile::write_fresh_file(sweep_peaks_path(job_name), peaks_table(result, operating_rpm));
}

}  // namespace kormal::tools
