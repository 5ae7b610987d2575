#pragma once
// The forced-response driver: assembles mass, stiffness and damping in band
// storage, removes the fixed degrees of freedom, solves
// (K - omega^2 M + i omega C) Q = F for the unbalance forces, and hands the
// moduli and phases of every node's translations to the results pass.

#include "driver/model.h"
#include "driver/result_files.h"

namespace kormal {

void dwwir(const RotorModel& model, const PreparedTables& tables, SolutionVectors& solution,
           ResultFiles& files);

}  // namespace kormal
