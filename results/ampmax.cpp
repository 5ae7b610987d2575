// Amplitude of an orbit file, from the records as printed (5 significant
// digits): half the largest chord between two of its points.

#include "results/ampmax.h"

#include <cmath>
#include <vector>

#include "driver/errors.h"
#include "driver/free_format.h"
#include "driver/input_file.h"
#include "driver/layout.h"

namespace kormal {

namespace {

// Room for the points read back; an orbit file of this program has 145
// records (or none). Records beyond this many are not read.
constexpr int kMaxPoints = 720;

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

}  // namespace

double orbit_file_amplitude(const std::string& path) {
  InputFile file(path);
  if (!file.exists()) {
    // Every orbit file is started fresh before the solution, so a missing one
    // was removed during the run.
    throw FileError("nie mozna odczytac pliku " + path);
  }

  std::vector<double> xs;
  std::vector<double> ys;
  xs.reserve(kMaxPoints);
  ys.reserve(kMaxPoints);
  double dmax = 0.0;

  while (static_cast<int>(xs.size()) < kMaxPoints) {
    // One free-format read of t, x, y, alpha; the end of the file ends the
    // reading (a record cut short by the end of the file is not a point).
    double t = 0.0;
    double x = 0.0;
    double y = 0.0;
    double alpha = 0.0;
    try {
      FreeFormatRead record(file);
      record.next(t, "t");
      record.next(x, "x");
      record.next(y, "y");
      record.next(alpha, "alpha");
      record.finish();
    } catch (const EndOfInput&) {
      break;
    }
    const std::size_t n = xs.size();
    for (std::size_t m = 0; m < n; ++m) {
      const double d = distance(x, y, xs[m], ys[m]);
      if (d > dmax) dmax = d;  // only a strictly larger chord replaces it
    }
    xs.push_back(x);
    ys.push_back(y);
  }
  return 0.5 * dmax;
}

void ampmax(int label, const std::string& orbit_path, TextFile& amplitudes) {
  const double amplitude = orbit_file_amplitude(orbit_path);
  static const Layout row("12X,I4,8X,E15.9");
  amplitudes.write(row, {label, amplitude});
}

}  // namespace kormal
