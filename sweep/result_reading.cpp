/*
 * Reads back the files a run and a sweep leave behind. Each reader opens its file through
 * open_result_file, which gives nothing for a missing file and throws ResultReadError when the
 * file cannot be opened; some readers pass the nothing on, others turn it into an error. Every
 * reader then stops after a bounded number of lines, records or rows, so a wrong file is refused
 * rather than read without end. The two sweep-table readers share read_sweep_rows, which takes the
 * amplitude units from the header line and hands each parsed row to a callback that files it.
 */
#include "sweep/result_reading.h"

#include <charconv>
#include <cmath>
#include <cerrno>
#include <string_view>
#include <system_error>

#include "assessment/amplitude_units.h"
#include "base/constants.h"
#include "base/errors.h"
#include "textio/free_format.h"
#include "textio/csv.h"
#include "sweep/speed_list.h"
#include "sweep/tool_errors.h"

namespace kormal::sweep {
namespace {

std::vector<std::string_view> tokens(std::string_view line) { return blank_separated_words(line); }

std::string where(const std::string& path, int line) {
  return "file " + path + ", line " + std::to_string(line) + ": ";
}

// The number must fill the whole field: from_chars must stop at its end and an empty field fails,
// so spaces around the number or a leading plus (which from_chars does not accept) make the row
// invalid.
bool parse_csv_number(std::string_view text, double& value) {
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  return !text.empty() && result.ec == std::errc() && result.ptr == end;
}

// The longest report of a model of n nodes: the header box, the beam theory
// line and a block of at most 8 lines per node, with room to spare.
constexpr long kReportHeaderLines = 32;
constexpr long kReportLinesPerNode = 16;

// The run log holds the banner, solver messages and the completion line.
constexpr int kMaxLogLines = 64;

Whirl parse_whirl(std::string_view text) {
  if (text == "forward") return Whirl::kForward;
  if (text == "backward") return Whirl::kBackward;
  return Whirl::kNone;
}

}  // namespace

OrbitCoefficients fit_orbit(const std::vector<OrbitPoint>& points) {
  OrbitCoefficients k;
  std::size_t n = points.size();
  // A closing point at first alpha + 360 repeats the first and is dropped, so the sums run over
  // one revolution at equal steps; e.g. 73 points at 0, 5, ..., 360 degrees leave n = 72.
  if (n > 1 && std::fabs(points.back().alpha - points.front().alpha - 360.0) < 1e-6) --n;
  // With fewer than three points, all four coefficients are returned as zero.
  if (n < 3) return k;
  const double radian = kPi / 180.0;
  for (std::size_t i = 0; i < n; ++i) {
    const double tau = points[i].alpha * radian;
    const double s = std::sin(tau);
    const double c = std::cos(tau);
    k.a += points[i].x * s;
    k.b += points[i].x * c;
    k.c += points[i].y * s;
    k.d += points[i].y * c;
  }
  // Over n equal steps, the sum of sin^2 is n/2; e.g. x = A sin tau at 72 points sums x sin tau to
  // 36 A, and 2/72 of that gives A.
  const double scale = 2.0 / static_cast<double>(n);
  k.a *= scale;
  k.b *= scale;
  k.c *= scale;
  k.d *= scale;
  return k;
}

std::optional<InputFile> open_result_file(const std::string& path) {
  InputFile file(path);
  if (file.exists()) return file;
  if (file.missing()) return std::nullopt;
  const int error = file.open_error();
  // The reason is chosen from the error code InputFile reports; a negative code gets the
  // not-a-regular-file text.
  const std::string why = error == EISDIR ? "a directory, not a file"
                          : error == EACCES || error == EPERM
                              ? "no permission to read it"
                              : error < 0 ? "not a regular file (a named pipe or a device)"
                                          : "cannot be opened (system error " + std::to_string(error) + ")";
  throw ResultReadError("file " + path + ": " + why);
}

std::optional<std::vector<OrbitPoint>> read_orbit_result(const std::string& path) {
  std::optional<InputFile> file = open_result_file(path);
  if (!file) return std::nullopt;
  // One record more than the limit is requested, so a file of exactly kMaxOrbitRecords records
  // passes and a longer one is recognised without reading it all.
  std::vector<OrbitPoint> points = read_orbit_records(*file, kMaxOrbitRecords + 1);
  if (points.size() > static_cast<std::size_t>(kMaxOrbitRecords)) {
    throw ResultReadError("file " + path + ": more than " + std::to_string(kMaxOrbitRecords) +
                          " records, not an orbit file of kormalw");
  }
  return points;
}

void require_completed_run(const std::string& path) {
  // The whole line must equal this text, including its leading and trailing spaces.
  static constexpr std::string_view kCompletion =
      " ***********  OBLICZENIA ZAKONCZONO POPRAWNIE ************  ";
  std::optional<InputFile> log = open_result_file(path);
  if (!log) throw ResultReadError("no run log " + path + " (run kormalw first)");
  std::string_view line;
  // Only the first kMaxLogLines lines are searched; a completion line further down is not found,
  // and the run counts as failed.
  for (int n = 0; n < kMaxLogLines && log->next_line(line); ++n) {
    if (line == kCompletion) return;
  }
  throw ResultReadError("the run log " + path +
                        " has no completion line: the last run of kormalw failed or was stopped, "
                        "its results are not plotted (run kormalw again)");
}

std::map<int, double> read_report_axes(const std::string& path, int nodes) {
  std::optional<InputFile> in = open_result_file(path);
  if (!in) throw ResultReadError("no report " + path + " (run kormalw first)");
  // E.g. nodes = 10 allows 32 + 16 * 10 = 192 lines before the report is refused.
  const long max_lines = kReportHeaderLines + kReportLinesPerNode * static_cast<long>(nodes);
  static constexpr std::string_view kNodeLabel = "NUMER WEZLA = ";
  static constexpr std::string_view kAxisLabel = "AEL=";
  std::map<int, double> axes;
  // A node label opens a block; the first AEL after it is stored and closes the block, so an AEL
  // outside a block, or a second one in the same block, is ignored.
  int node = 0;  // the node of the block being read, 0 outside a block
  std::string_view line;
  int number = 0;
  while (in->next_line(line)) {
    if (++number > max_lines) {
      throw ResultReadError(where(path, number) + "longer than the report of a model of " + std::to_string(nodes) +
                            " nodes");
    }
    const std::size_t at = line.find(kNodeLabel);
    if (at != std::string::npos) {
      // The node number is edited I3; "***" (above 999) gives no usable number.
      const std::vector<std::string_view> t = tokens(line.substr(at + kNodeLabel.size(), 3));
      int value = 0;
      node = (t.size() == 1 && parse_integer(t[0], value) && value > 0) ? value : 0;
      continue;
    }
    const std::size_t axis = line.find(kAxisLabel);
    if (axis != std::string::npos && node > 0) {
      double value = 0.0;
      // The value is taken from the ten characters after "AEL="; more than one word there, or
      // none, is an error.
      const std::string_view field = line.substr(axis + kAxisLabel.size(), 10);
      const std::vector<std::string_view> t = tokens(field);
      if (t.size() != 1 || !parse_real(t[0], value)) {
        throw ResultReadError(where(path, number) + "expected the value of AEL");
      }
      axes[node] = value;
      node = 0;
    }
  }
  return axes;
}

namespace {

// One row of a sweep table, its fields from `first` on: speed, the amplitudes
// and angles, the whirl; false when they are not such a row.
bool parse_sweep_row(const std::vector<std::string_view>& f, std::size_t first,
                     const assessment::AmplitudeUnits& units, double& rpm, OrbitSummary& o) {
  double v[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  // A row has exactly eight numbers (speed, then seven amplitudes and angles) and the whirl word
  // after them; any other count rejects the row.
  if (f.size() != first + 9) return false;
  for (std::size_t i = 0; i < 8; ++i) {
    if (!parse_csv_number(f[first + i], v[i])) return false;
  }
  rpm = v[0];
  // Only the amplitudes are converted to metres 0-peak; phases and gel are kept as read.
  o.amp_x = assessment::to_metres_0_peak(v[1], units);
  o.phase_x = v[2];
  o.amp_y = assessment::to_metres_0_peak(v[3], units);
  o.phase_y = v[4];
  o.ael = assessment::to_metres_0_peak(v[5], units);
  o.bel = assessment::to_metres_0_peak(v[6], units);
  o.gel = v[7];
  // The whirl word is not checked: any word other than forward or backward reads as kNone.
  o.whirl = parse_whirl(f[first + 8]);
  return true;
}

// The rows of a table with `lead` fields before the speed, each given to
// `take` with its leading fields; nothing when the file is missing.
template <typename Take>
bool read_sweep_rows(const std::string& path, std::size_t lead, const char* what, Take take) {
  std::optional<InputFile> in = open_result_file(path);
  if (!in) return false;
  std::string_view line;
  int number = 0;
  std::size_t rows = 0;
  assessment::AmplitudeUnits units;  // of the amplitudes, as the header says
  while (in->next_line(line)) {
    // The first line must name the amplitude units; an empty file returns true with no rows.
    if (++number == 1) {
      const auto named = assessment::units_in_header(line);
      if (!named) throw ResultReadError(where(path, number) + "expected the header of " + what);
      units = *named;
      continue;
    }
    // Once kMaxSpeeds rows have been read, any further line, even a blank one, is refused.
    if (rows >= kMaxSpeeds) {
      throw ResultReadError(where(path, number) + "more rows than a sweep has speeds (" + std::to_string(kMaxSpeeds) +
                            ")");
    }
    // Blank lines are skipped and are not counted as rows.
    if (line.empty()) continue;
    const std::vector<std::string_view> f = csv_fields(line);
    double rpm = 0.0;
    OrbitSummary o;
    if (!parse_sweep_row(f, lead, units, rpm, o)) {
      throw ResultReadError(where(path, number) + "expected a row of " + what);
    }
    take(f, rpm, o);
    ++rows;
  }
  return true;
}

}  // namespace

// With lead 0, the speed is the first field of each row.
std::optional<SweepTable> read_sweep_table(const std::string& path) {
  SweepTable table;
  const bool found = read_sweep_rows(path, 0, "a sweep table",
                                     [&](const std::vector<std::string_view>&, double rpm, const OrbitSummary& o) {
                                       table.rpm.push_back(rpm);
                                       table.rows.push_back(o);
                                     });
  if (!found) return std::nullopt;
  return table;
}

std::map<std::string, SweepTable> read_refined_tables(const std::string& path) {
  std::map<std::string, SweepTable> tables;
  // With lead 1, the first field names the place; rows of one place collect in file order. A
  // missing file leaves the map empty, because the found flag is not used.
  read_sweep_rows(path, 1, "the table of the speeds around the peaks",
                  [&](const std::vector<std::string_view>& f, double rpm, const OrbitSummary& o) {
                    SweepTable& t = tables[std::string(f[0])];
                    t.rpm.push_back(rpm);
                    t.rows.push_back(o);
                  });
  return tables;
}

}  // namespace kormal::sweep
