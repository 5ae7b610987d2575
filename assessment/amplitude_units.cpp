#include "assessment/amplitude_units.h"

namespace kormal::assessment {
namespace {

constexpr double kMetresPerMil = 25.4e-6;

double per_metre(LengthUnit unit) {
  switch (unit) {
    case LengthUnit::kMicrometre:
      return 1e6;
    case LengthUnit::kMil:
      return 1.0 / kMetresPerMil;
    case LengthUnit::kMetre:
      break;
  }
  return 1.0;
}

const char* unit_symbol(LengthUnit unit) {
  switch (unit) {
    case LengthUnit::kMicrometre:
      return "um";
    case LengthUnit::kMil:
      return "mil";
    case LengthUnit::kMetre:
      break;
  }
  return "m";
}

}  // namespace

std::optional<LengthUnit> parse_length_unit(std::string_view text) {
  for (LengthUnit u : {LengthUnit::kMetre, LengthUnit::kMicrometre, LengthUnit::kMil}) {
    if (text == unit_symbol(u)) return u;
  }
  return std::nullopt;
}

double in_units(double metres_0_peak, const AmplitudeUnits& units) {
  return metres_0_peak * (units.peak_to_peak ? 2.0 : 1.0) * per_metre(units.unit);
}

double to_metres_0_peak(double value, const AmplitudeUnits& units) {
  return value / per_metre(units.unit) / (units.peak_to_peak ? 2.0 : 1.0);
}

std::string unit_caption(const AmplitudeUnits& units) {
  return std::string(unit_symbol(units.unit)) + (units.peak_to_peak ? " pk-pk" : " 0-peak");
}

std::string unit_caption_display(const AmplitudeUnits& units) {
  std::string caption = unit_caption(units);
  if (units.unit == LengthUnit::kMicrometre) caption.replace(0, 1, "\u00b5");
  return caption;
}

std::optional<AmplitudeUnits> units_in_header(std::string_view header) {
  for (std::size_t open = header.find('['); open != std::string_view::npos; open = header.find('[', open + 1)) {
    const std::size_t close = header.find(']', open);
    if (close == std::string_view::npos) break;
    const std::string_view caption = header.substr(open + 1, close - open - 1);
    for (LengthUnit u : {LengthUnit::kMetre, LengthUnit::kMicrometre, LengthUnit::kMil}) {
      for (bool pk_pk : {false, true}) {
        const AmplitudeUnits candidate{u, pk_pk};
        if (caption == unit_caption(candidate)) return candidate;
      }
    }
  }
  return std::nullopt;
}

}  // namespace kormal::assessment
