#include "elements/textbook_disk.h"

#include "base/constants.h"

namespace kormal {

DiskInertia textbook_disk_inertia(const DiskElement& disk, double rod) {
  const double r_outer = disk.sdz / 2.0;
  const double r_inner = disk.sdw / 2.0;
  const double h = disk.gd;
  const double sum_r2 = r_outer * r_outer + r_inner * r_inner;
  DiskInertia d;
  d.mass = kPi * rod * (disk.sdz * disk.sdz - disk.sdw * disk.sdw) * h / 4.0;
  d.diametral = d.mass * (3.0 * sum_r2 + h * h) / 12.0;
  d.polar = d.mass * sum_r2 / 2.0;
  return d;
}

void textbook_disk_mass(const DiskElement& disk, double rod, ElementMatrix4& out) {
  const DiskInertia d = textbook_disk_inertia(disk, rod);
  out.clear();
  out.em(1, 1) = d.mass;       // x
  out.em(2, 2) = d.diametral;  // x slope
  out.em(3, 3) = d.mass;       // y
  out.em(4, 4) = d.diametral;  // y slope
  set_one_node_indices(out, disk.node);
}

void textbook_disk_gyroscopic(const DiskElement& disk, double omega, double rod, ElementMatrix4& out) {
  const double ip = textbook_disk_inertia(disk, rod).polar;
  out.clear();
  out.em(2, 4) = ip * omega;   // row x slope, column y slope
  out.em(4, 2) = -ip * omega;  // row y slope, column x slope
  set_one_node_indices(out, disk.node);
}

}  // namespace kormal
