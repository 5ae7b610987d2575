#pragma once
// Tables derived from the model before the solution: the sorted list of fixed
// degrees of freedom and the band width, which hold at every speed; and the
// angular speed of a speed in rpm.

#include "model/model.h"

namespace kormal {

// omega = (rpm * pi_single) * (1/30): pi rounded to single precision and widened.
double angular_speed(double rpm);

// The speed in rpm of an angular speed, the inverse of angular_speed.
double rpm_of(double omega);

// Fixed degrees of freedom: all four of every ground node (nf(i,2), nu(i,2)),
// the two rotations of every bearing housing (nl(i,2)); sorted, with a degree
// of freedom named by two items (a shared ground or housing) kept once.
Array1<int> fixed_degrees_of_freedom(const RotorModel& model);

// Full band width 8 (D + 1) - 1, D the largest node-number difference of any
// two-node item (elements, oil films, foundations, seals), at least 1.
int band_width(const RotorModel& model);

PreparedTables prepare(const RotorModel& model);

}  // namespace kormal
