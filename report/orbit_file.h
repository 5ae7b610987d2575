#pragma once
// Reading an orbit file back: its records t x y alpha, as printed.

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "textio/input_file.h"

namespace kormal {

// Room for the points of an orbit file read back; an orbit file of this
// program has 145 records (or none).
constexpr int kMaxOrbitRecords = 720;

struct OrbitPoint {
  double x = 0, y = 0;  // [m]
  double alpha = 0;     // angle turned since t = 0 [degree]
  double t = 0;         // [s]
};

// The records of the orbit file at `path`, each one free-format read of four
// numbers, up to the end of the file or `max_points` records (the rest is not
// read). An empty file gives no points, a missing one nothing at all; a record
// that cannot be read throws InputError naming the file and the line.
std::optional<std::vector<OrbitPoint>> read_orbit_file(
    const std::string& path, int max_points = std::numeric_limits<int>::max());

// The same for a file already open (see InputFile).
std::vector<OrbitPoint> read_orbit_records(InputFile& file, int max_points);

}  // namespace kormal
