#pragma once
// File names of a case, below the working directory:
//
//   dan/aanazwa    job file naming the case
//   dan/NAME.wdy   model, .gab oil films, .gaf foundations, .gau seals, .dst node list
//   wyn/NAME.tra   ellipse report, .sld run log, .amp amplitude table
//   wyn/NAME.cpK   orbit of bearing K relative to its housing (K = 1..nbear)
//   wyn/NAME.N     orbit of listed node N
//
// NAME is the 8-character job name, blanks included.

#include <string>

namespace kormal {

inline constexpr const char* kJobFile = "dan/aanazwa";

// "dan/" or "wyn/", the job name, the extension (".wdy", ".tra"...).
std::string input_path(const std::string& job_name, const char* extension);
std::string result_path(const std::string& job_name, const char* extension);
// wyn/NAME.cpK with K written as one digit (bearing 3 gives ".cp3").
std::string bearing_orbit_path(const std::string& job_name, int bearing);
// wyn/NAME.N with N in as many digits as it has (node 7 gives ".7", 123 ".123").
std::string node_orbit_path(const std::string& job_name, int node);

// The job name without the blanks that pad it to 8 characters, for titles.
std::string job_name_shown(const std::string& job_name);

}  // namespace kormal
