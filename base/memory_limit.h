#pragma once
// How much memory a run may ask for. The large arrays of a run (the model
// tables, the solution vectors and above all the band matrices) are sized from
// the counts and the node numbering of the input; before they are created
// their size is compared with the memory this process can still obtain (the
// smallest of the available memory, the limits on address space and data
// segment and the limit of its control group; see memory_sources.h), so that a
// model too large for the machine ends with a message instead of being paged
// out or killed by the system.

#include <cstdint>
#include <string>

namespace kormal {

// The memory this process can still obtain in bytes, or the lower limit set
// with set_memory_limit.
std::uint64_t memory_limit();

// Lowers the limit for a process that runs many small cases side by side (the
// fuzz targets); 0 restores the bound of the machine.
void set_memory_limit(std::uint64_t bytes);

// Throws InputError "<where>model wymaga N MB pamieci (<what>), ..." when
// `bytes` exceed memory_limit(). `where` is the "plik NAME, wiersz N: " prefix
// of the input that asked for the memory, or empty.
void require_memory(double bytes, const std::string& where, const std::string& what);

}  // namespace kormal
