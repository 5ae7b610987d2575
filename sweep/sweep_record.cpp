/*
 * Reads back what the plots need from a finished sweep. From the log it takes the lines carrying
 * the tool's prefix: the inputs fingerprint, the completion line and the operating range. From the
 * summary CSV it takes the critical-speed rows, with amplitudes converted back to metres 0-peak.
 * require_fresh_sweep builds on read_sweep_record and turns a missing, incomplete or differently
 * made sweep into a ResultReadError.
 */
#include "sweep/sweep_record.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

#include "assessment/amplitude_units.h"
#include "textio/input_file.h"
#include "textio/csv.h"
#include "sweep/tool_errors.h"

namespace kormal::sweep {
namespace {

constexpr std::string_view kPrefix = "kormalw-sweep: ";

// substr clamps to the text, so a text shorter than head compares unequal instead of throwing.
bool starts_with(std::string_view text, std::string_view head) { return text.substr(0, head.size()) == head; }

bool read_number(std::string_view text, double& value) {
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be consumed: "12.5x" and an empty field are both rejected.
  return !text.empty() && ec == std::errc() && ptr == text.data() + text.size();
}

std::optional<double> optional_number(std::string_view text) {
  double value = 0;
  if (text.empty() || !read_number(text, value)) return std::nullopt;
  return value;
}

std::string where(const std::string& path, int line) { return path + ", line " + std::to_string(line) + ": "; }

}  // namespace

std::optional<SweepRecord> read_sweep_record(const std::string& path) {
  InputFile file(path);  // never waits on a pipe, reads only a regular file
  if (!file.exists()) return std::nullopt;
  SweepRecord record;
  std::string_view line;
  while (file.next_line(line)) {
    // Lines without the prefix, such as solver messages, are ignored.
    if (!starts_with(line, kPrefix)) continue;
    const std::string_view rest = line.substr(kPrefix.size());
    // 7 is the length of "inputs "; when there are several such lines, the last one wins.
    if (starts_with(rest, "inputs ")) record.inputs = std::string(rest.substr(7));
    // Once a completion line is seen, completed stays true.
    if (rest.ends_with(": completed")) record.completed = true;
    if (starts_with(rest, "operating range ")) {
      // 16 is the length of "operating range ". Three blank-separated numbers follow, read in
      // order: "1000 3000 3300" gives v = {1000, 3000, 3300}. Text after the third number is
      // ignored.
      std::string_view values = rest.substr(16);
      double v[3] = {0, 0, 0};
      bool ok = true;
      for (double& x : v) {
        const std::size_t blank = values.find(' ');
        ok = ok && read_number(values.substr(0, blank), x);
        // After the last blank, values becomes empty, so a line with fewer than three numbers
        // fails to read and throws.
        values = blank == std::string_view::npos ? std::string_view() : values.substr(blank + 1);
      }
      if (!ok) throw ResultReadError(where(path, file.line_number()) + "expected the operating range");
      record.range = assessment::OperatingRange{v[0], v[1], v[2]};
    }
  }
  return record;
}

void require_fresh_sweep(const std::string& log_path, const std::string& inputs) {
  const auto record = read_sweep_record(log_path);
  if (!record) {
    throw ResultReadError("no sweep log " + log_path + " beside the sweep tables (run kormalw-sweep again)");
  }
  if (!record->completed) {
    throw ResultReadError(log_path + ": the sweep did not complete (run kormalw-sweep again)");
  }
  // Compared exactly, so any difference in fingerprint or element model counts as stale.
  if (record->inputs != inputs) {
    throw ResultReadError(log_path + ": the sweep was made from other input files than dan/ holds now " +
                          "or with another element model than the plots use (run kormalw-sweep again)");
  }
}

std::vector<SummaryPeak> read_summary_peaks(const std::string& path) {
  std::vector<SummaryPeak> peaks;
  InputFile file(path);
  if (!file.exists()) return peaks;
  std::string_view line;
  if (!file.next_line(line)) return peaks;
  // The units come from the header, so amplitudes are read back in whatever units the summary was
  // written in.
  const auto units = assessment::units_in_header(line);
  if (!units) throw ResultReadError(where(path, 1) + "expected the header of a sweep summary");
  while (file.next_line(line)) {
    const std::vector<std::string_view> f = csv_fields(line);
    // Matches the 13 columns of summary_header; any other count throws, naming the line.
    if (f.size() != 13) throw ResultReadError(where(path, file.line_number()) + "expected a row of 13 fields");
    // Amplitude limit and stability rows are skipped.
    if (f[1] != "critical speed") continue;
    SummaryPeak p;
    p.place = std::string(f[0]);
    double amplitude = 0;
    if (!read_number(f[2], p.rpm) || !read_number(f[3], amplitude)) {
      throw ResultReadError(where(path, file.line_number()) + "expected the critical speed and its amplitude");
    }
    p.amplitude = assessment::to_metres_0_peak(amplitude, *units);
    p.n1 = optional_number(f[4]);
    p.n2 = optional_number(f[5]);
    p.af = optional_number(f[6]);
    p.required = optional_number(f[9]);
    // Any other text, including an empty field, leaves side unset.
    if (f[7] == "below") p.side = assessment::Side::kBelow;
    if (f[7] == "within") p.side = assessment::Side::kWithin;
    if (f[7] == "above") p.side = assessment::Side::kAbove;
    p.verdict = std::string(f[11]);
    peaks.push_back(p);
  }
  return peaks;
}

}  // namespace kormal::sweep
