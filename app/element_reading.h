#pragma once
// The element block of a large model read on several threads, put before the
// reading in sequence of model/model_input.h (an ElementBlockReader). When,
// as usual, each record stands on a line of its own, the lines are cut into
// runs of whole lines, which the threads take one after the other as they
// finish the last (a thread that shares its core with other work reads
// fewer runs), each run read as a file of its own, every record number
// claimed before its record is stored. Anything else (a record over several
// lines, a number given twice, any value or check that fails, fewer lines
// than records) gives up: the element tables are cleared back to their state
// before and the block is read in sequence, which reports what is wrong
// exactly as it always has. The tables are the same either way.

#include "model/model.h"
#include "textio/input_file.h"

namespace kormal {

// True when the block was read; false, with the file where it was and the
// element tables zeroed, for a block below tuning::kElementsOnThreads
// records, a single thread, or any of the cases above.
bool read_element_lines_on_threads(InputFile& wdy, RotorModel& model);

}  // namespace kormal
