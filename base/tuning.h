#pragma once
// The sizes and thread counts that were set by measuring, in one place. None
// of them changes a result: each decides only how work is cut, how far ahead
// something is made or from what size on a helper thread is worth its start.
// Each says what it trades and what it was set on; unless a line says other,
// "this machine" is the project's 8-core AMD EPYC virtual machine (shared
// with other developers' builds; docs/performance.md gives the loads) and the
// cases are the generated ones of `bash scripts/bench.sh` (bench/), whose
// 200 000- and 1 000 000-element runs are the ones timed.

#include <algorithm>
#include <cstddef>

namespace kormal::tuning {

// ---- Memory: huge pages and prefaulting ------------------------------------

// Tables from this size on are mapped in huge pages. Set on the 200 000-element
// run: its tables of a megabyte and more then fault a few hundred times
// instead of some hundred thousand; smaller ones gain nothing measurable.
inline constexpr std::size_t kHugePageTable = std::size_t{1} << 20;

// The bytes one prefault call touches: one huge page. A call holds the
// process's memory map until its pages are there (about 1.4 ms a megabyte on
// this machine's cold memory); with 16 MB calls the row formers and the
// factor's prefault threads of a 1 000 000-element run started some 190 ms
// late, with one huge page about 1 ms.
inline constexpr std::size_t kPrefaultStep = std::size_t{2} << 20;

// Tables from this size on are prefaulted on helper threads while their
// owner goes on; below it the helpers' start costs what they save (the
// 200 000-element run's model tables, 11 MB, gained 4-7 ms of the main
// thread's 7.5-10.5 ms).
inline constexpr std::size_t kPrefaultedTable = 2 * kPrefaultStep;

// A block handed to prefault_pages is shared among threads from this size on.
// Set with the solution vectors of the 1 000 000-element run (130 MB, made in
// 7-46 ms on one thread before, under 0.6 ms of the main thread after).
inline constexpr std::size_t kPrefaultedOnThreads = std::size_t{8} << 20;

// Threads that prefault one block together: half the cores, one to four. A
// prefault waits for the host rather than for a core; the other half of the
// cores is left to the work the pages are for. Set with the 1 000 000-element
// run as a whole (its upper factor's pages ahead of the elimination); not
// measured apart.
constexpr unsigned prefault_threads(unsigned cores) { return std::clamp(cores / 2, 1u, 4u); }

// ---- Reading the input -------------------------------------------------------

// An element block of this many records and more is converted on threads
// (app/element_reading.h).
// Below it the threads' start and the lines taken ahead cost about what they
// save; the 200 000-element block takes 19-26 ms on four threads against
// 28-31 ms on one.
inline constexpr int kElementsOnThreads = 50000;
// Threads that convert the element block: at most four. The conversion is
// bound by memory beyond them on this machine (1 000 000 elements: 75-87 ms
// on four threads against 131-142 ms on one).
inline constexpr unsigned kReadingThreads = 4;
// Runs of the element block handed to the reading threads: 64 KB, taken by
// whichever is free. In equal shares the main thread waited for the slowest
// thread, which here (threads sharing cores) took twice the fastest.
inline constexpr std::size_t kReadingRunBytes = 64 * 1024;
// Bytes a line of the element block is taken to hold when its lines are read
// ahead in one piece (the generated cases write about 30): the piece is sized
// by it once and never grown.
inline constexpr std::size_t kElementLineBytes = 128;
// Lines taken ahead are read from the file in pieces of this size: one read
// of the 1 000 000-element block's 43 MB took 19-59 ms into fresh memory.
inline constexpr std::size_t kReadAheadPiece = std::size_t{4} << 20;

// ---- Assembly and the streamed solve ------------------------------------------

// Values of one band of an assembly window: 8 192, so that the window's three
// bands (M, K, C) fit in the second-level cache. Set on the 200 000-element
// case (band 82): a window of about a hundred rows.
inline constexpr int kWindowBandValues = 8192;

// Models from this many degrees of freedom on have the index of the assembly
// windows made on helper threads while the orbit files are started and the
// tables prepared, and their load formed beside that index; below it (the
// 10 000- and 20 000-element cases) the index is made in a few milliseconds.
inline constexpr int kIndexedAhead = 1 << 17;
// Items of the model for each part of the window index, at most kIndexThreads
// parts: at 200 000 elements the index is made in two parts, at 1 000 000 in
// four (up to four threads: 1 000 000 elements, 30-34 ms from the end of the
// reading to the first row against 82-93 ms with the index made after it).
inline constexpr std::size_t kIndexItemsPerPart = 100000;
inline constexpr int kIndexThreads = 4;

// Values of one block of rows formed ahead of the elimination: about 256 KiB
// for one forming thread, 1 MiB when several share the work, so that the
// windows a block shares with the blocks of other threads (and assembles
// twice) are few: about 2 800 rows a block at 200 000 elements.
inline constexpr std::size_t kRowBlockValues = 16384;
inline constexpr std::size_t kSharedRowBlockValues = 65536;
// A forming thread that finds no free block sleeps until this many blocks of
// its own are free: the eliminating thread then wakes it for about one block
// in three (some 105 wake-ups for the 281 blocks of the 200 000-element case
// instead of 281), each wake-up a system call and, on this virtual machine,
// the host's running of the other processor.
inline constexpr int kRowBlocksToWake = 2;
// Blocks beyond the formers' runs: the two the eliminating thread holds (its
// rows may reach from one block into the next) and two of lead.
inline constexpr int kRowBlocksOfLead = 4;
// Checks of a block not yet formed before the eliminating thread sleeps: a
// few microseconds on this machine, less than a wake-up costs.
inline constexpr int kRowBlockSpins = 4000;

// Threads that form rows of Z ahead of the elimination. Forming a row costs
// about as much as eliminating it, so three formers keep ahead of the one
// eliminating thread; with fewer cores fewer, leaving one core for the
// elimination and one for the prefault of the upper factor. Set on the
// 200 000-element case: with three the elimination waits for no rows.
constexpr int row_formers(unsigned cores) { return cores >= 5 ? 3 : cores >= 3 ? 2 : 1; }

// Threads of the moduli, phases and the check for a response that is not
// finite after a single solve, and of clearing the load: at most four, which
// take them in a fraction of the time of one (200 000 elements: 2.3-3.1 ms
// against 4.7-5.0 ms).
inline constexpr unsigned kAfterSolveThreads = 4;
// Entries of one run of that work: 65 536 (16 384 nodes), a multiple of 4 so
// that runs hold whole nodes; few enough runs that each thread's start is
// paid once, enough for a thread that shares its core to take fewer.
inline constexpr int kAfterSolveRunEntries = 1 << 16;
// Entries of one run of clearing a vector on those threads.
inline constexpr std::size_t kClearRunEntries = std::size_t{1} << 18;

// ---- The report ------------------------------------------------------------------

// Nodes of one run of the report's node blocks and orbit records: a quarter
// of a formatting thread's share, at least 256 and at most 3 072 (about a
// megabyte of text). Set on the 200 000-element case: the report goes out in
// 72 writes instead of 430, the pass in 23-33 ms instead of 62-84 ms.
inline constexpr int kReportRunsPerThread = 4;
inline constexpr int kFewestNodesPerReportRun = 256;
inline constexpr int kMostNodesPerReportRun = 3072;

}  // namespace kormal::tuning
