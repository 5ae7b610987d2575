/*
 * Produces a copy of a rotor model in which every node reference is mapped through a new
 * numbering; records, counts and coefficients stay as they were. One renumber overload maps a
 * one-column node list, the other the two-node pairs of elements and supports.
 */
#include "check/renumbered_model.h"

namespace kormal {
namespace {

void renumber(Array1<int>& nodes, const std::vector<int>& numbering) {
  // Maps every entry of the array.
  for (int k = 1; k <= nodes.size(); ++k) nodes(k) = numbering[static_cast<std::size_t>(nodes(k))];
}

void renumber(Array2<int>& pairs, int count, const std::vector<int>& numbering) {
  // Only the first count rows are mapped.
  for (int k = 1; k <= count; ++k) {
    for (int j = 1; j <= 2; ++j) pairs(k, j) = numbering[static_cast<std::size_t>(pairs(k, j))];
  }
}

}  // namespace

RotorModel renumbered_model(const RotorModel& model, const std::vector<int>& numbering) {
  // numbering must hold an entry for every node number in use.
  RotorModel copy = model;
  renumber(copy.nw, copy.nelem, numbering);
  renumber(copy.nl, copy.nbear, numbering);
  renumber(copy.nf, copy.nbear, numbering);
  renumber(copy.nu, copy.nseal, numbering);
  for (int k = 1; k <= copy.ndisk; ++k) copy.nwd(k) = numbering[static_cast<std::size_t>(copy.nwd(k))];
  renumber(copy.now, numbering);
  renumber(copy.nwtra, numbering);
  return copy;
}

}  // namespace kormal
