/*
 * Sizes the model's tables and lays them out one after another in a single HugePageBlock. The
 * sizing pass, the placing pass and the byte count all walk for_each_table, so they follow one
 * list in one order and agree on every offset.
 */
#include "model/model.h"

#include <type_traits>

namespace kormal {

namespace {

// The entry type of a table, taken from what its data() points at, so Array1<double> gives double
// and Array2<int> gives int.
template <class Table>
using Entry = std::remove_cv_t<std::remove_pointer_t<decltype(std::declval<Table&>().data())>>;

template <class Table>
std::size_t bytes_of(int rows, int cols) {
  // Rows, columns and entry size are multiplied in std::size_t, so large row counts do not
  // overflow int.
  return static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols) * sizeof(Entry<Table>);
}

}  // namespace

void RotorModel::derive_sizes() {
  // Disk and seal tables get at least one row even with no disks or seals. For example, nelem 10,
  // nbear 2 and nseal 1 give nnode = 10 + 1 + 4 + 1 = 16 and ndof 64.
  mdisk = ndisk > 0 ? ndisk : 1;
  mseal = nseal > 0 ? nseal : 1;
  nnode = nelem + 1 + 2 * nbear + nseal;
  ndof = 4 * nnode;
}

std::size_t RotorModel::table_bytes() const {
  std::size_t bytes = 0;
  for_each_table(*this, [&bytes](const auto& table, int rows, int cols) {
    bytes += bytes_of<std::remove_reference_t<decltype(table)>>(rows, cols);
  });
  return bytes;
}

void RotorModel::allocate(bool prefault) {
  derive_sizes();
  // The tables one after the other, each from a cache line of its own.
  std::size_t block_bytes = 0;
  // The first pass sums the block size with the same next_offset steps the placing pass takes, so
  // every table placed below falls inside the block.
  for_each_table(*this, [&block_bytes](auto& table, int rows, int cols) {
    using Table = std::remove_reference_t<decltype(table)>;
    block_bytes = HugePageBlock::next_offset(block_bytes, bytes_of<Table>(rows, cols));
  });
  table_memory = HugePageBlock(block_bytes, prefault ? HugePageBlock::Prefault::kAhead : HugePageBlock::Prefault::kNone);
  char* const base = static_cast<char*>(table_memory.data());
  std::size_t at = 0;
  for_each_table(*this, [base, &at](auto& table, int rows, int cols) {
    using Table = std::remove_reference_t<decltype(table)>;
    Entry<Table>* const storage = reinterpret_cast<Entry<Table>*>(base + at);
    if constexpr (std::is_same_v<Table, Array2<Entry<Table>>>) {
      table = Table::borrowed(storage, rows, cols);
    } else {
      table = Table::borrowed(storage, rows);
    }
    at = HugePageBlock::next_offset(at, bytes_of<Table>(rows, cols));
  });
}

double model_memory(const RotorModel& model) {
  // 4 × (3 × 16 + 8) + 3 × 8 = 248 bytes per node, so 16 nodes add 3968 bytes to the table bytes.
  constexpr double kSolutionBytesPerNode = 4 * (3 * 16 + 8) + 3 * 8;
  return static_cast<double>(model.table_bytes()) + kSolutionBytesPerNode * model.nnode;
}

}  // namespace kormal
