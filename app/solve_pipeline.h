#pragma once
// What a single run of kormalw overlaps with its steps, held in one object so
// that the steps themselves (app/job.cpp) read one after the other: the index
// of the assembly windows made while the orbit files are started and the
// tables prepared, and the solve with the rows of the dynamic stiffness
// formed ahead of the elimination. Each overlap gives the same bytes as the
// steps one after the other.

#include <memory>
#include <optional>
#include <string>

#include "elements/element_model.h"
#include "model/model.h"
#include "response/forced_response_pipeline.h"
#include "response/window_index_ahead.h"

namespace kormal {

class SolvePipeline {
 public:
  SolvePipeline();
  SolvePipeline(const SolvePipeline&) = delete;
  SolvePipeline& operator=(const SolvePipeline&) = delete;
  ~SolvePipeline();

  // Once the input is read: the index of the assembly windows made on helper
  // threads while the caller goes on. The model is not changed until solve().
  void start_window_index(const RotorModel& model, ElementModel element_model);

  // The forced response at the angular speed omega [rad/s] on `path`, whose
  // memory is checked, into the solution vectors, the rows of Z formed ahead
  // of the elimination; the solve's storage (the upper factor, the row
  // windows) is released before it returns, so that the results pass has its
  // memory.
  BandSolveStatus solve(const RotorModel& model, const PreparedTables& tables, const SolvePath& path, double omega,
                        ElementModel element_model);

  // The solution vectors of the last solve.
  SolutionVectors& solution() { return *solution_; }

 private:
  std::optional<SolutionVectors> solution_;
  std::unique_ptr<ForcedResponseStorage> storage_;
  // Declared after the storage it fills: stopped before that goes.
  std::optional<WindowIndexAhead> index_;
};

}  // namespace kormal
