#pragma once
// A picture of the rotor model as SVG, drawn from the input alone: the shaft
// outline of every element from its stiffness diameters (solid) and mass
// diameters (dashed where they differ), the disks, every bearing with its oil
// film, housing (support mass) and foundation down to the ground, the seals,
// the unbalances with their phase seen along the axis, and the node numbers;
// axial position and radius in metres.

#include <string>

#include "model/model.h"

namespace kormal::plots {

std::string model_picture_svg(const RotorModel& model, const std::string& case_name);

}  // namespace kormal::plots
