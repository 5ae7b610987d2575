#pragma once
// The result files of one run and the console, as the job driver opens them.
//
//   wyn/NAME.tra   ellipse report        (report)
//   wyn/NAME.sld   run log               (log)
//   wyn/NAME.amp   amplitude table       (amplitudes)
//   wyn/NAME.cpK   bearing K orbit       (bearing_orbit_paths, K = 1..nbear)
//   wyn/NAME.N     orbit of listed node  (node_orbit_paths, j = 1..ntra)
//
// NAME is the 8-character job name, blanks included. The orbit files are
// started fresh (left empty and closed) before the solution and are written,
// read back and closed one at a time, so that no run holds hundreds of files open.

#include <string>
#include <vector>

#include "driver/arrays.h"
#include "driver/text_file.h"

namespace kormal {

struct ResultFiles {
  std::string job_name;        // exactly 8 characters
  TextFile console;
  TextFile report;             // unit 5
  TextFile log;                // unit 16
  TextFile amplitudes;         // unit 10
  std::vector<std::string> bearing_orbit_paths;  // [k-1] for bearing k
  std::vector<std::string> node_orbit_paths;     // [j-1] for the j-th listed node
};

// File names of the case: "dan/" or "wyn/", the job name, the extension.
std::string input_path(const std::string& job_name, const char* extension);   // ".wdy"...
std::string result_path(const std::string& job_name, const char* extension);  // ".tra"...
// wyn/NAME.cpK with K written as one digit (bearing 3 gives ".cp3").
std::string bearing_orbit_path(const std::string& job_name, int bearing);
// wyn/NAME.N with N in as many digits as it has (node 7 gives ".7", 123 ".123").
std::string node_orbit_path(const std::string& job_name, int node);

}  // namespace kormal
