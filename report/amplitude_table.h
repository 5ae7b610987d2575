#pragma once
// The amplitude table: for every listed node and every bearing, the amplitude
// of its orbit file, half the largest distance between two of its points,
// read back from the printed records.

#include <string>
#include <vector>

#include "textio/result_file.h"
#include "textio/text_file.h"

namespace kormal {

// Reads the orbit file at `path` (at most 720 records) and returns half the
// largest chord. An empty file gives 0; a missing one is a FileError.
double orbit_amplitude(const std::string& path);
// The same for an orbit file this run created, read through a descriptor
// opened after checking that the name still leads to that file.
double orbit_amplitude(const CreatedFile& orbit);

// Writes the table row "12X,I4,8X,E15.9" for label and the amplitude of the file.
void write_amplitude_row(int label, double amplitude, TextFile& amplitudes);

// The whole table: heading with the job name, a row per listed node (labelled
// with its number), then a row per bearing (labelled 1..nbear).
void write_amplitude_table(const std::string& job_name, const std::vector<int>& listed_nodes,
                           const std::vector<CreatedFile>& node_orbits,
                           const std::vector<CreatedFile>& bearing_orbits, TextFile& table);

}  // namespace kormal
