#include "app/solve_pipeline.h"

namespace kormal {

SolvePipeline::SolvePipeline() : storage_(std::make_unique<ForcedResponseStorage>()) {
  storage_->rows_ahead = true;
}

SolvePipeline::~SolvePipeline() {
  index_.reset();
  solution_maker_.wait();
}

void SolvePipeline::start_solution_vectors(const RotorModel& model, bool ahead) {
  // Only the counts (ndof, nnode) are read, and they are set before the thread starts.
  solution_maker_ = Future([this, &model] { solution_.emplace(model); }, WhenRefused::kRunAtGet, ahead);
}

void SolvePipeline::start_window_index(const RotorModel& model, ElementModel element_model) {
  index_.emplace(model, element_model, storage_->windows);
}

SolutionVectors& SolvePipeline::solution() {
  solution_maker_.get();
  return *solution_;
}

BandSolveStatus SolvePipeline::solve(const RotorModel& model, const PreparedTables& tables, double omega,
                                     ElementModel element_model, const std::string& memory_where) {
  SolutionVectors& vectors = solution();
  index_.reset();  // waits for the index
  const BandSolveStatus status =
      solve_forced_response(model, tables, omega, vectors, *storage_, element_model, memory_where);
  storage_.reset();
  return status;
}

}  // namespace kormal
