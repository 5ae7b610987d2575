// kormalw: steady-state unbalance response of a rotor at one speed.
// No arguments: the case is named by dan/aanazwa in the working directory.

#include "driver/job.h"

int main() { return kormal::run_job_with_status(); }
