// Fuzz target: the readers of kormalw-plot and the pictures drawn from what
// they accept. The first byte chooses the reader (its value modulo 4): an
// orbit file, the report, a sweep table (and the same bytes as the table of
// the speeds around the peaks, merged into it) or the run log; the rest of the input
// is the file. A file the reader refuses must end in its error; one it
// accepts must be drawn without a crash, whatever numbers it holds.

#include <cstddef>
#include <cstdint>
#include <cmath>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/errors.h"
#include "sweep/finite_values.h"
#include "sweep/peak_neighbourhood.h"
#include "plots/plots.h"
#include "sweep/result_reading.h"
#include "model/shaft_line.h"
#include "sweep/tool_errors.h"
#include "tests/fuzz/scratch_file.h"

namespace {

// A model of this many nodes bounds the report that is read.
constexpr int kNodes = 40;
constexpr double kOperatingRpm = 6000.0;

void draw_orbit(std::vector<kormal::OrbitPoint> points) {
  kormal::sweep::drop_non_finite(points);
  (void)kormal::plots::orbits_svg("fuzz", {kormal::plots::OrbitPanel{"orbit", points}});
}

void draw_shape(const std::map<int, double>& axes) {
  std::vector<kormal::ShaftStation> stations;
  std::vector<double> semi_major;
  double z = 0.0;
  for (const auto& [node, a] : axes) {
    if (!std::isfinite(a)) continue;
    stations.push_back({node, z});
    semi_major.push_back(a);
    z += 0.1;
  }
  // The semi-major axes stand for the deflection too: the picture draws both.
  (void)kormal::plots::shape_svg("fuzz", stations, semi_major, semi_major, kormal::plots::ShapeMarks{});
}

void draw_sweep(kormal::sweep::SweepTable table) {
  kormal::sweep::drop_non_finite(table);
  kormal::plots::SweepMarks marks;
  marks.operating_rpm = kOperatingRpm;
  (void)kormal::plots::bode_svg("fuzz", table, marks);
  (void)kormal::plots::polar_svg("fuzz", table, marks);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kormal::fuzzing::ScratchFile::create("/tmp/kormalw-fuzz-plot-XXXXXX", "result");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  kormal::fuzzing::ScratchFile::write(data + 1, size - 1);
  const std::string& scratch_path = kormal::fuzzing::ScratchFile::path();
  try {
    switch (data[0] % 4) {
      case 0:
        if (const auto points = kormal::sweep::read_orbit_result(scratch_path)) draw_orbit(*points);
        break;
      case 1:
        draw_shape(kormal::sweep::read_report_axes(scratch_path, kNodes));
        break;
      case 2:
        try {
          for (const auto& [place, near] : kormal::sweep::read_refined_tables(scratch_path)) {
            draw_sweep(kormal::sweep::merged_by_speed(kormal::sweep::SweepTable{}, near));
          }
        } catch (const kormal::sweep::ResultReadError&) {
        }
        if (const auto table = kormal::sweep::read_sweep_table(scratch_path)) draw_sweep(*table);
        break;
      default:
        kormal::sweep::require_completed_run(scratch_path);
        break;
    }
  } catch (const kormal::sweep::ResultReadError&) {
  } catch (const kormal::InputError&) {
  }
  return 0;
}
