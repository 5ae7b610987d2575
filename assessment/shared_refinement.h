#pragma once
// The peaks of several places refined together from one rational model of
// their complex responses (assessment/rational_fit.h), fitted to the grid's
// solves around them and to a few further solves, instead of a search with
// solves for every peak of every place.
//
// A peak of the model is trusted only once it is verified: after a further
// solve the model of all samples and the model without the newest one must
// give it the same Nc, N1, N2 to a tenth of their tolerances and the same
// height to 1e-6 relative, and the model without the newest solve must have
// predicted its place's responses there. A verified peak keeps what the
// model that verified it found. The next solve goes where the two models
// differ most, for the place of a peak not yet verified, among the speeds
// their searches found (the first one to the speed found that lies farthest
// from every sample). A peak that is not verified within the budget of
// solves is left to the direct search.

#include <cstddef>
#include <functional>
#include <vector>

#include "assessment/grid_peaks.h"
#include "assessment/peak_refinement.h"
#include "assessment/rational_fit.h"

namespace kormal::assessment {

// One peak of one place, whose amplitude depends on `count` components of
// the responses from `first` on (the x and y responses of a node, or of the
// two nodes of a bearing).
struct PlacePeak {
  std::size_t place = 0;
  std::size_t first = 0, count = 0;
  const std::vector<double>* grid = nullptr;  // the place's amplitude at the grid speeds
  GridPeak peak;
};

// The complex responses at a speed, in the order of their components.
using ResponsesAt = std::function<std::vector<Complex>(double rpm)>;

// The amplitude of a place from its components of the responses.
using AmplitudeOf = std::function<double(std::size_t place, const Complex* components)>;

// The samples a group starts from: speeds solved already, ascending, and the
// responses there.
struct ResponseSamples {
  std::vector<double> rpm;
  std::vector<std::vector<Complex>> responses;  // [sample][component]
};

struct SharedRefinement {
  // In the order given: a verified peak from the model that verified it,
  // any other from the last model.
  std::vector<RefinedPeak> peaks;
  std::vector<bool> verified;
  std::vector<RationalFit> models;      // the models that verified peaks
  std::vector<std::size_t> model_of;    // [peak]: the model in `models` that verified it
  std::vector<std::size_t> components;  // [model component]: the response component it models
  int solves = 0;                  // the further solves made
  bool all_verified() const;
};

// The further solves a group of peaks may take: fewer for each peak than the
// search on true solves takes (about ten).
int shared_solve_budget(std::size_t peaks);

// Refines `peaks` (of curves on the grid `rpm`) from a model of `samples` and
// further solves by `solve`, at most `budget` of them.
SharedRefinement refine_together(const std::vector<double>& rpm, const std::vector<PlacePeak>& peaks,
                                 ResponseSamples samples, const AmplitudeOf& amplitude,
                                 const ResponsesAt& solve, int budget);

}  // namespace kormal::assessment
