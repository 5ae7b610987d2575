#pragma once
// The result files of one run and the console, as the job sequence opens them
// (names in model/case_files.h). The orbit files are started fresh before the
// solution and kept open as far as the limit on open files allows; one that
// is not kept is opened again only after checking that its name still leads
// to the file the run created.

#include <string>
#include <vector>

#include "textio/result_file.h"
#include "textio/text_file.h"

namespace kormal {

struct ResultFiles {
  std::string job_name;        // exactly 8 characters
  TextFile console;
  TextFile report;             // NAME.tra
  TextFile log;                // NAME.sld
  TextFile amplitudes;         // NAME.amp
  std::vector<CreatedFile> bearing_orbits;  // [k-1] for bearing k
  std::vector<CreatedFile> node_orbits;     // [j-1] for the j-th listed node
};

}  // namespace kormal
