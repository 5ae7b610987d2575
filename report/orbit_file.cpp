#include "report/orbit_file.h"

#include "base/errors.h"
#include "textio/free_format.h"
#include "textio/input_file.h"

namespace kormal {

std::optional<std::vector<OrbitPoint>> read_orbit_file(const std::string& path, int max_points) {
  InputFile file(path);
  if (!file.exists()) return std::nullopt;
  return read_orbit_records(file, max_points);
}

std::vector<OrbitPoint> read_orbit_records(InputFile& file, int max_points) {
  std::vector<OrbitPoint> points;
  while (static_cast<int>(points.size()) < max_points) {
    // The end of the file ends the reading (a record cut short by the end of
    // the file is not a point).
    OrbitPoint p;
    try {
      FreeFormatRead record(file);
      record.next(p.t, "t");
      record.next(p.x, "x");
      record.next(p.y, "y");
      record.next(p.alpha, "alpha");
      record.finish();
    } catch (const EndOfInput&) {
      break;
    }
    points.push_back(p);
  }
  return points;
}

}  // namespace kormal
