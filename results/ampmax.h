#pragma once
// Amplitude of an orbit file: half the largest distance between two of its
// points, read back from the printed records.

#include <string>

#include "driver/text_file.h"

namespace kormal {

// Reads the orbit file at `path` (at most 720 records) and returns half the
// largest chord. An empty file gives 0.
double orbit_file_amplitude(const std::string& path);

// Appends the amplitude-table row "12X,I4,8X,E15.9" for label and amplitude.
void ampmax(int label, const std::string& orbit_path, TextFile& amplitudes);

}  // namespace kormal
