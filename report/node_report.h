#pragma once
// The results pass: the ellipse block of every node in the report, the node and
// bearing orbit files, and the amplitude table.

#include <string>

#include "base/arrays.h"
#include "base/ordered_work.h"
#include "report/ellipse.h"
#include "report/result_files.h"

namespace kormal {

struct ResultsInput {
  const Array1<double>& amp;   // ndof: |x|, phase x, |y|, phase y of every node
  double omega;                // [rad/s]
  int ndof;
  int ntra;
  const Array1<int>& nwtra;    // listed nodes
  int nbear;
  const Array2<int>& nl;       // journal and housing node of every bearing
};

// How the node blocks are shared among threads: runs of nodes_per_chunk nodes
// are formatted on `threads` threads while the finished ones are written in
// node order. Every choice writes the same bytes.
struct ResultsThreads {
  unsigned threads = core_count();
  int nodes_per_chunk = 1024;
};

// Fills el (nnode x 3: AEL, BEL, GEL) and writes the report's node blocks, the
// orbit files and the amplitude table.
void write_node_report(const ResultsInput& in, Array2<double>& el, ResultFiles& files,
                       const ResultsThreads& threads = {});

// The report block of a node that moves (7 lines) and of a fixed node
// (3 lines), each beginning with its empty line, appended to out.
void append_node_block(std::string& out, int node, const OrbitCoefficients& k, const Ellipse& e);
void append_fixed_node_block(std::string& out, int node);

}  // namespace kormal
