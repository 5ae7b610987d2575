#pragma once
// What a reviewer would say about a case before it is solved: each warning one
// line of text, in the order of the model's parts.

#include <string>
#include <vector>

#include "model/model.h"

namespace kormal {

// Oil films, foundations and seals whose direct coefficients (xx, yy) are
// positive: in this program's convention a positive spring or damper.
std::vector<std::string> support_sign_warnings(const RotorModel& model);

// Nodes joined to nothing; disks and unbalances on such nodes or on ground;
// a bearing with two different housing numbers; a housing or ground node that
// is also a shaft node; pieces of the rotor with no path to ground.
std::vector<std::string> node_warnings(const RotorModel& model);

// The band width as a reviewer sees it. Warnings: a band as wide as the
// system (the solve fails) and a solve estimated beyond a gigabyte (or half
// the memory the run may use) or a second, each with the renumbering that
// narrows it when there is one. Notes: a numbering that a renumbering would
// narrow while the solve is cheap anyway (a hint, not a fault).
struct BandFindings {
  std::vector<std::string> warnings;
  std::vector<std::string> notes;
};
BandFindings band_findings(const RotorModel& model);

// A job name shorter than 8 characters: the file names carry blanks.
std::vector<std::string> job_name_warnings(const std::string& job_name);

// "1-4, 7, 9-10": ascending node numbers with their runs joined.
std::string node_ranges(const std::vector<int>& nodes);

}  // namespace kormal
