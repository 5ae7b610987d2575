#pragma once
// Numbers for CSV files and SVG text, written with std::to_chars so that the
// output does not depend on the locale: a decimal point, never a comma.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace kormal {

// Shortest text that reads back as the same double ("6000", "4130.5").
std::string number_shortest(double value);
// d.ddddddddde-05: `digits` digits after the point, exponent as to_chars writes it.
std::string number_scientific(double value, int digits);
// Fixed point with `decimals` decimals ("123.4567").
std::string number_fixed(double value, int decimals);

// The parts joined into one string.
std::string concat(std::initializer_list<std::string_view> parts);
// An integer as text.
std::string integer(long long value);
// A count and its noun, plural when the count is not 1 ("1 seal", "3 seals").
std::string counted(long long count, const char* noun);

// One CSV line from its fields (no quoting: the fields of these tools hold no
// commas, quotes or line ends), ended with '\n'.
std::string csv_line(const std::vector<std::string>& fields);

// Splits one CSV line (without its '\n') at the commas.
std::vector<std::string_view> csv_fields(std::string_view line);

}  // namespace kormal
