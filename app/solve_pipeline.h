#pragma once
// What a single run of kormalw overlaps with its steps, held in one object so
// that the steps themselves (app/job.cpp) read one after the other: the
// solution vectors of a large model made while the input is read, the index
// of the assembly windows made while the orbit files are started and the
// tables prepared, and the solve with the rows of the dynamic stiffness
// formed ahead of the elimination. Each overlap gives the same bytes as the
// steps one after the other; a failure of work made ahead is reported where
// the run takes its result, as if the work were done there.

#include <memory>
#include <optional>
#include <string>

#include "base/parallel.h"
#include "elements/element_model.h"
#include "model/model.h"
#include "response/forced_response.h"
#include "response/window_index_ahead.h"

namespace kormal {

class SolvePipeline {
 public:
  SolvePipeline();
  SolvePipeline(const SolvePipeline&) = delete;
  SolvePipeline& operator=(const SolvePipeline&) = delete;
  ~SolvePipeline();

  // Once the counts are read and the tables allocated: the solution vectors
  // made on a thread of their own while the rest is read (they need nothing
  // but the counts), or, without `ahead`, when they are taken.
  void start_solution_vectors(const RotorModel& model, bool ahead);

  // Once the input is read: the index of the assembly windows made on helper
  // threads while the caller goes on. The model is not changed until solve().
  void start_window_index(const RotorModel& model, ElementModel element_model);

  // The forced response at the angular speed omega [rad/s], the rows of Z formed ahead of
  // the elimination; the solve's storage (the upper factor, the row windows)
  // is released before it returns, so that the results pass has its memory.
  BandSolveStatus solve(const RotorModel& model, const PreparedTables& tables, double omega,
                        ElementModel element_model, const std::string& memory_where);

  // The solution vectors (after start_solution_vectors).
  SolutionVectors& solution();

 private:
  std::optional<SolutionVectors> solution_;
  std::unique_ptr<ForcedResponseStorage> storage_;
  // Declared after what they fill: stopped before it goes.
  Future solution_maker_;
  std::optional<WindowIndexAhead> index_;
};

}  // namespace kormal
