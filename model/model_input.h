#pragma once
// Reading the five input files of a case into the rotor model.
//
// The reading runs in three steps, each called by the job driver in its place:
//   1. read_node_count   - node list header and ntra (before the banner)
//   2. read_counts       - model header and the six counts (after the banner)
//   3. read_rest_of_input - node list, the model blocks, the three coefficient files
//
// Records of a numbered block may come in any order: the record number k is
// read first and decides where the rest of the record goes. Everything that
// would put a value outside its array, or a result file outside wyn/, is
// rejected with an InputError naming the file and the line.

#include <functional>

#include "textio/free_format.h"
#include "textio/input_file.h"
#include "model/model.h"

namespace kormal {

struct CaseInputFiles {
  InputFile wdy;  // model description
  InputFile gab;  // oil film coefficients
  InputFile gaf;  // foundation coefficients
  InputFile gau;  // seal coefficients (read only when there are seals)
  InputFile dst;  // node list
};

// Limits that keep every array of the model within reach of this machine and
// every result file name valid.
constexpr int kMaxBearings = 9;      // one digit in the bearing file name
constexpr int kMaxListedNode = 999;  // at most three digits in a node file name
constexpr int kMaxCount = 10'000'000;

// Whether the model file can hold the records its counts declare: every record
// takes at least one character and one separator per number. A file too short
// for them ends before its last record whatever else it holds, so nothing is
// made ahead for them (their tables' pages come as records arrive).
bool records_fit(const InputFile& wdy, const RotorModel& model);

// A reader of the whole element block, the lines after its header line, that
// may go before the reading in sequence (a faster reading of a usual file,
// say): true when it read the block; false when it leaves the block to the
// reading in sequence, with the file where it was and the element tables
// zeroed, as they were.
using ElementBlockReader = std::function<bool(InputFile& wdy, RotorModel& model)>;

void read_node_count(InputFile& dst, RotorModel& model);
void read_counts(InputFile& wdy, RotorModel& model);
void read_rest_of_input(CaseInputFiles& files, RotorModel& model, const ElementBlockReader& elements = {});

// The parts of step 3, in their order of reading.
void read_node_list(InputFile& dst, RotorModel& model);
void read_model_blocks(InputFile& wdy, RotorModel& model, const ElementBlockReader& elements = {});
void read_bearing_coefficients(InputFile& gab, RotorModel& model);
void read_foundation_coefficients(InputFile& gaf, RotorModel& model);
void read_seal_coefficients(InputFile& gau, RotorModel& model);

// The rest of element record k after its number (nodes, length, diameters),
// checked; `file` names the line in a message.
void read_element(FreeFormatRead& rec, const InputFile& file, RotorModel& model, int k);

}  // namespace kormal
