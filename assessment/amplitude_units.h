#pragma once
// The units amplitudes are shown in: metres, micrometres or mils (thousandths
// of an inch, 25.4 micrometres), as 0-peak values (half the orbit's chord) or
// peak-to-peak (the whole chord).

#include <optional>
#include <string>
#include <string_view>

namespace kormal::assessment {

enum class LengthUnit { kMetre, kMicrometre, kMil };

struct AmplitudeUnits {
  LengthUnit unit = LengthUnit::kMetre;
  bool peak_to_peak = false;
};

// "m", "um", "mil" as given on the command line.
std::optional<LengthUnit> parse_length_unit(std::string_view text);

// A 0-peak amplitude in metres, in `units`.
double in_units(double metres_0_peak, const AmplitudeUnits& units);
// The inverse: a value in `units` as metres 0-peak.
double to_metres_0_peak(double value, const AmplitudeUnits& units);

// "m 0-peak", "um pk-pk", "mil 0-peak": the unit of a CSV header, plain ASCII.
std::string unit_caption(const AmplitudeUnits& units);
// The same with the micro sign, for pictures.
std::string unit_caption_display(const AmplitudeUnits& units);
// The units named by a CSV caption such as "[um pk-pk]" somewhere in `header`:
// the first bracketed caption that unit_caption writes.
std::optional<AmplitudeUnits> units_in_header(std::string_view header);

}  // namespace kormal::assessment
