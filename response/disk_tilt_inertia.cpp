#include "response/disk_tilt_inertia.h"

#include "elements/element_matrix.h"
#include "elements/inertia.h"
#include "elements/textbook_disk.h"
#include "response/model_items.h"

namespace kormal {

std::vector<DiskTiltInertia> synchronous_tilt_inertias(const RotorModel& model) {
  std::vector<DiskTiltInertia> out;
  ElementMatrix4 mass, gyroscopic;
  for (int k = 1; k <= model.ndisk; ++k) {
    const DiskElement disk = disk_element(model, k);
    disk_mass_matrix(disk, model.rod, mass);
    disk_gyroscopic(disk, 1.0, model.ro, gyroscopic);
    const double legacy = mass.em(2, 2) - gyroscopic.em(2, 4);
    textbook_disk_mass(disk, model.rod, mass);
    textbook_disk_gyroscopic(disk, 1.0, model.rod, gyroscopic);
    const double textbook = mass.em(2, 2) - gyroscopic.em(2, 4);
    out.push_back({k, disk.node, legacy, textbook});
  }
  return out;
}

}  // namespace kormal
