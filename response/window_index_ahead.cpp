#include "response/window_index_ahead.h"

#include <algorithm>
#include <vector>

#include "base/memory_limit.h"
#include "base/tuning.h"
#include "model/preparation.h"
#include "response/assembly.h"
#include "response/forced_response_pipeline.h"

namespace kormal {

namespace {

void make_index(const RotorModel& model, ElementModel element_model, RowWindowStorage& storage) {
  PreparedTables bound;
  bound.mband = band_width(model);
  bound.nfree = model.ndof;  // at most
  if (streamed_solution_memory(model, bound) > static_cast<double>(memory_limit())) return;
  const int rows = std::min(window_rows(bound.mband), model.ndof);
  index_assembly_windows(model, assembly_sequence(model, element_model), rows, storage.windows, nullptr, false, 0);
  storage.indexed_rows = rows;
}

}  // namespace

WindowIndexAhead::WindowIndexAhead(const RotorModel& model, ElementModel element_model, RowWindowStorage& storage) {
  if (model.ndof < tuning::kIndexedAhead) return;
  maker_ = Future([&model, element_model, &storage] {
    try {
      make_index(model, element_model, storage);
    } catch (...) {
      // No index ahead (no memory for it): the solve makes it.
      storage.indexed_rows = 0;
    }
  }, WhenRefused::kRunNow);
}

void WindowIndexAhead::wait() {
  maker_.wait();
}

}  // namespace kormal
