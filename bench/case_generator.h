#pragma once
// Generator of large valid cases for timing the program: a long stepped shaft
// of N beam elements with bearings, seals, disks and unbalances, written as the
// five input files and the job file of a run.
//
// Numbering along the shaft keeps the band narrow: a bearing's housing node is
// numbered just before its journal and its ground node just after it, a seal's
// ground node right after its shaft node, so no item joins two nodes more than
// two numbers apart (D = 2, mband = 23) whatever N is.

#include <string>

namespace kormal::bench {

struct CaseShape {
  int nelem = 10000;      // shaft beam elements
  int nbear = 4;          // bearings, spread evenly along the shaft (at most 9)
  int seal_every = 10;    // a seal on every this many-th shaft node (0: none)
  int disk_every = 50;    // a disk on every this many-th shaft node (0: none)
  int nunb = 6;           // unbalances, on disk nodes (or shaft nodes without disks)
  int ntra = 8;           // listed nodes, shaft nodes below 1000
  int ityp = 1;           // 0 Bernoulli-Euler, 1 Timoshenko
  double shaft_length = 0.0;  // [m]; 0: 0.05 m per element
  double rpm = 3000.0;
  std::string job_name = "big";  // up to 8 characters
};

// Sizes the program derives from a generated case.
struct CaseSizes {
  int nnode = 0;
  int ndof = 0;
  int nfix = 0;
  int nfree = 0;
  int mband = 0;
  int nseal = 0;
  int ndisk = 0;
  // Bytes of the band storage of a run: three real ndof x mband matrices and
  // one complex nfree x mband matrix.
  double band_bytes() const;
};

// Sizes of the case the shape describes, without writing it.
CaseSizes case_sizes(const CaseShape& shape);

// Writes dir/dan/aanazwa and the five input files into dir/dan/, and creates
// dir/wyn/ (both directories are created when missing). Throws
// std::runtime_error when a file cannot be written or the shape is not valid.
CaseSizes write_case(const std::string& dir, const CaseShape& shape);

}  // namespace kormal::bench
