#pragma once
// The input files of a case, opened and read into a rotor model.

#include <string>

#include "model/model.h"
#include "model/model_input.h"

namespace kormal {

// Every path is below the working directory, or below `directory` when one is
// given (the working directory of another case).

// The 8-character job name from line 10 of dan/aanazwa (blanks kept); a name
// that would lead out of dan/ or wyn/ is an input error.
std::string read_job_name(const std::string& directory = {});

// The five input files of the case (nothing is read yet).
CaseInputFiles open_case_inputs(const std::string& job_name, const std::string& directory = {});

// Reads the five input files of the case into a model, in the order of a run,
// without writing anything (for tools that reuse a case).
RotorModel read_case(const std::string& job_name, const std::string& directory = {});

// Reads a case from its five input files, already open or held in memory.
RotorModel read_case(CaseInputFiles& inputs);

}  // namespace kormal
