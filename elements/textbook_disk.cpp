#include "elements/textbook_disk.h"

#include <numbers>

namespace kormal {

DiskInertia textbook_disk_inertia(double rod, double outer, double inner, double thickness) {
  const double r_outer = outer / 2.0;
  const double r_inner = inner / 2.0;
  const double sum_r2 = r_outer * r_outer + r_inner * r_inner;
  DiskInertia d;
  d.mass = std::numbers::pi * rod * (outer * outer - inner * inner) * thickness / 4.0;
  d.diametral = d.mass * (3.0 * sum_r2 + thickness * thickness) / 12.0;
  d.polar = d.mass * sum_r2 / 2.0;
  return d;
}

void textbook_disk_mass(const DiskInertia& disk, int node, ElementMatrix4& out) {
  out.clear();
  out.em(1, 1) = disk.mass;       // x
  out.em(2, 2) = disk.diametral;  // x slope
  out.em(3, 3) = disk.mass;       // y
  out.em(4, 4) = disk.diametral;  // y slope
  set_one_node_indices(out, node);
}

void textbook_disk_gyroscopic(const DiskInertia& disk, double omega, int node, ElementMatrix4& out) {
  out.clear();
  out.em(2, 4) = disk.polar * omega;   // row x slope, column y slope
  out.em(4, 2) = -disk.polar * omega;  // row y slope, column x slope
  set_one_node_indices(out, node);
}

}  // namespace kormal
