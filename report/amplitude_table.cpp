// Amplitude of an orbit file, from the records as printed (5 significant
// digits): half the largest chord between two of its points.

#include "report/amplitude_table.h"

#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "report/orbit_file.h"
#include "textio/layout.h"

namespace kormal {

namespace {

// Records beyond kMaxOrbitRecords are not read.
constexpr int kMaxPoints = kMaxOrbitRecords;

// Distance of two points, scaled by the larger coordinate difference so that
// the squares neither overflow nor underflow.
double distance(double xn, double yn, double xm, double ym) {
  const double a = std::fabs(xn - xm);
  const double b = std::fabs(yn - ym);
  if (a < b) {
    const double ratio = a / b;
    return b * std::sqrt(ratio * ratio + 1.0);
  }
  if (a == 0.0) return 0.0;
  const double ratio = b / a;
  return a * std::sqrt(ratio * ratio + 1.0);
}

// Each point against all before it; only a strictly larger chord replaces
// the largest so far.
double largest_half_chord(const std::vector<OrbitPoint>& p) {
  double dmax = 0.0;
  for (std::size_t n = 0; n < p.size(); ++n) {
    for (std::size_t m = 0; m < n; ++m) {
      const double d = distance(p[n].x, p[n].y, p[m].x, p[m].y);
      if (d > dmax) dmax = d;
    }
  }
  return 0.5 * dmax;
}

}  // namespace

double orbit_amplitude(const std::string& path) {
  const auto points = read_orbit_file(path, kMaxPoints);
  if (!points) {
    // Every orbit file is started fresh before the solution, so a missing one
    // was removed during the run.
    throw FileError("nie mozna odczytac pliku " + path);
  }
  return largest_half_chord(*points);
}

double orbit_amplitude(const CreatedFile& orbit) {
  const int fd = reopen_result_file(orbit);
  try {
    InputFile file = InputFile::from_descriptor(orbit.path, fd);
    const double amplitude = largest_half_chord(read_orbit_records(file, kMaxPoints));
    ::close(fd);
    return amplitude;
  } catch (...) {
    ::close(fd);
    throw;
  }
}

void write_amplitude_row(int label, double amplitude, TextFile& amplitudes) {
  static const Layout row("12X,I4,8X,E15.9");
  amplitudes.write(row, {label, amplitude});
}

void write_amplitude_table(const std::string& job_name, const std::vector<int>& listed_nodes,
                           const std::vector<CreatedFile>& node_orbits,
                           const std::vector<CreatedFile>& bearing_orbits, TextFile& table) {
  const std::string blanks(32, ' ');
  const std::string_view pad(blanks);
  table.write_free({pad, job_name, ".amp"});
  table.write_free({pad, "=============="});
  table.write_free({pad.substr(0, 9), "Nr wezla Amplitudy drgan poprzecznych"});
  table.write_free({pad.substr(0, 26), "[M]", pad.substr(0, 16)});
  for (std::size_t j = 0; j < listed_nodes.size(); ++j) {
    write_amplitude_row(listed_nodes[j], orbit_amplitude(node_orbits[j]), table);
  }
  table.write_free({pad.substr(0, 9), "Nr podp. Amplitudy drgan wzglednych ze zbiorow", " ",
                    "\"nazwa.cpi\""});
  table.write_free({pad.substr(0, 27), "[M]", pad.substr(0, 17)});
  for (std::size_t k = 0; k < bearing_orbits.size(); ++k) {
    write_amplitude_row(static_cast<int>(k) + 1, orbit_amplitude(bearing_orbits[k]), table);
  }
}

}  // namespace kormal
