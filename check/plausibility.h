#pragma once
// Values a model may hold but hardly means: a shaft kilometres long, a film
// stiffer than steel, a speed no machine runs at. Each warning says what
// looks wrong and what was probably meant (millimetres typed for metres, MPa
// for Pa, g/cm3 for kg/m3, an exponent typed wrong).

#include <string>
#include <vector>

#include "model/model.h"
#include "model/speed_coefficients.h"

namespace kormal {

// The limits of the warnings.
struct PlausibleRanges {
  double longest_shaft = 50.0;       // [m], the elements' lengths added up
  double thickest_shaft = 5.0;       // [m], outer diameter of an element
  double shortest_element = 1e-4;    // [m]
  double least_modulus = 1e9, greatest_modulus = 1e12;  // E [Pa]
  double least_density = 500.0, greatest_density = 25000.0;  // [kg/m3]
  double least_poisson = 0.0, greatest_poisson = 0.5;        // nu, [least, greatest)
  double greatest_coefficient = 1e12;  // |k| [N/m], |c| [N s/m]
  double heaviest_disk = 100.0;        // times the shaft's mass
  double fastest_rpm = 200000.0;
};

std::vector<std::string> plausibility_warnings(const RotorModel& model, const SpeedTables& tables,
                                               const PlausibleRanges& ranges = {});

}  // namespace kormal
