/*
 * Maps the text of a --model option to an ElementModel and back; matching is exact, so any other
 * spelling throws InputError.
 */
#include "elements/element_model.h"

#include "base/errors.h"

namespace kormal {

ElementModel parse_element_model(std::string_view text) {
  if (text == "legacy") return ElementModel::kLegacy;
  if (text == "textbook") return ElementModel::kTextbook;
  throw InputError("--model: expected legacy or textbook");
}

std::string_view element_model_name(ElementModel model) {
  // Every value except kTextbook is named "legacy".
  return model == ElementModel::kTextbook ? "textbook" : "legacy";
}

}  // namespace kormal
