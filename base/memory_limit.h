#pragma once
// How much memory a run may ask for. The large arrays of a run (the model
// tables, the solution vectors and above all the band matrices) are sized from
// the counts and the node numbering of the input; before they are created
// their size is compared with this machine's physical memory, so that a model
// too large for the machine ends with a message instead of being paged out or
// killed by the system. A limit on the address space or on the data segment
// (ulimit -v, ulimit -d) needs no such check: an allocation beyond it fails at
// once and is reported like any other failed allocation.

#include <cstdint>
#include <string>

namespace kormal {

// The physical memory of this machine in bytes, or the lower limit set with
// set_memory_limit.
std::uint64_t memory_limit();

// Lowers the limit for a process that runs many small cases side by side (the
// fuzz targets); 0 restores the physical memory.
void set_memory_limit(std::uint64_t bytes);

// Throws InputError "<where>model wymaga N MB pamieci (<what>), ..." when
// `bytes` exceed memory_limit(). `where` is the "plik NAME, wiersz N: " prefix
// of the input that asked for the memory, or empty.
void require_memory(double bytes, const std::string& where, const std::string& what);

}  // namespace kormal
