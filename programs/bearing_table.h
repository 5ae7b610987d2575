#pragma once
// The case's file that kormalw-bearing writes: the oil films' speed table
// (dan/NAME.gabv), whose values are in the program's sign convention: the
// negative of the ordinary coefficients (a film that restrains motion has
// negative direct terms), every one of the eight, with the same axes.

#include <array>
#include <string>
#include <vector>

namespace kormal::programs {

// One speed's ordinary coefficients of one bearing: kxx kxy kyx kyy cxx cxy cyx cyy.
struct FilmRow {
  double rpm = 0;
  std::array<double, 8> ordinary{};
};

// Writes `rows` as bearing `bearing`'s columns of the speed table at `path`
// (DIR/NAME.gabv, DIR being the dan/ folder of the case NAME) in the
// program's signs. The other bearings keep their values: those of the table
// already there (interpolated as the table's readers interpolate it, at any
// speed it did not hold) or, without one, the case's fixed coefficients.
// The speeds of the new table are those of both. Written to a new file
// renamed over the old one, so a reader never meets half a table.
// Returns the number of bearings of the case.
int write_film_table(const std::string& path, int bearing, const std::vector<FilmRow>& rows,
                     const std::string& origin);

}  // namespace kormal::programs
