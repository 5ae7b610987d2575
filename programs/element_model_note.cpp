/*
 * Builds the one-line note comparing the legacy and textbook tilt inertias of disks in synchronous
 * forward whirl.
 */
#include "programs/element_model_note.h"

#include <cmath>
#include <cstdio>

#include "response/disk_tilt_inertia.h"
#include "textio/csv.h"

namespace kormal::programs {

namespace {

// Five significant digits, e.g. 3.605512 gives "3.6055".
std::string five_digits(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.5g", value);
  return text;
}

}  // namespace

std::string legacy_model_note(const RotorModel& model) {
  // Only a case that has disks and a nonzero running speed gets a note.
  if (model.ndisk <= 0 || model.rpm == 0.0) return "";
  const std::vector<DiskTiltInertia> disks = synchronous_tilt_inertias(model);
  const DiskTiltInertia* most = &disks.front();
  for (const DiskTiltInertia& d : disks) {
    // A strictly larger difference is required to replace the current pick, so on a tie the
    // earlier disk is kept.
    if (std::fabs(d.legacy - d.textbook) > std::fabs(most->legacy - most->textbook)) most = &d;
  }
  return "legacy element model with " + std::to_string(model.ndisk) + (model.ndisk == 1 ? " disk" : " disks") +
         " at " + number_shortest(model.rpm) + " rpm: disk " + std::to_string(most->disk) + " (node " +
         std::to_string(most->node) + ") resists tilting in forward whirl with J+X = " +
         five_digits(most->legacy) + " kg m^2, the textbook model with Id-Ip = " + five_digits(most->textbook) +
         " kg m^2 (gyroscopic sign, disk inertias); critical speeds move: compare with --model textbook";
}

}  // namespace kormal::programs
