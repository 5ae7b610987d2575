#include "app/solve_pipeline.h"

namespace kormal {

SolvePipeline::SolvePipeline() : storage_(std::make_unique<ForcedResponseStorage>()) {
  storage_->rows_ahead = true;
}

SolvePipeline::~SolvePipeline() = default;

void SolvePipeline::start_window_index(const RotorModel& model, ElementModel element_model) {
  index_.emplace(model, element_model, storage_->windows);
}

BandSolveStatus SolvePipeline::solve(const RotorModel& model, const PreparedTables& tables, const SolvePath& path,
                                     double omega, ElementModel element_model) {
  solution_.emplace(model);
  index_.reset();  // waits for the index
  const BandSolveStatus status = solve_forced_response(model, tables, path, omega, *solution_, *storage_, element_model);
  storage_.reset();
  return status;
}

}  // namespace kormal
