// Helpers of the lowest layer: work made on threads and taken in order, the
// block of memory of large tables and buffers and its typed front ends.

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "base/arrays.h"
#include "base/memory_reserve.h"
#include "base/huge_page_block.h"
#include "base/large_buffer.h"
#include "base/parallel.h"
#include "base/page_provision.h"
#include "base/tuning.h"

namespace kormal {
namespace {

struct Split {
  std::size_t count;
  unsigned threads;
  std::size_t ahead;
};

// Every item is made once, taken once, in order, after it was made and never
// more than `ahead` items before the one being taken.
TEST(MakeInOrder, TakesEveryItemInOrder) {
  const Split splits[] = {{0, 4, 3}, {1, 4, 3}, {50, 1, 4}, {50, 4, 1}, {200, 4, 3}, {200, 8, 64}, {7, 3, 100}};
  for (const Split& s : splits) {
    SCOPED_TRACE(::testing::Message() << s.count << " items, " << s.threads << " threads, " << s.ahead << " ahead");
    std::vector<std::atomic<int>> made(s.count);
    std::atomic<std::size_t> taken{0};
    std::atomic<bool> too_far{false};
    std::vector<std::size_t> order;
    make_in_order(
        s.count, s.threads, s.ahead,
        [&](std::size_t i) {
          if (i >= taken.load() + std::max<std::size_t>(s.ahead, 1)) too_far = true;
          ++made[i];
        },
        [&](std::size_t i) {
          EXPECT_EQ(made[i].load(), 1);
          order.push_back(i);
          taken = i + 1;
        });
    ASSERT_EQ(order.size(), s.count);
    for (std::size_t i = 0; i < s.count; ++i) {
      EXPECT_EQ(order[i], i);
      EXPECT_EQ(made[i].load(), 1);
    }
    EXPECT_FALSE(too_far.load());
  }
}

// With no thread of their own, every item is made on the calling thread; with
// one or more, an item is made while the caller is taking another: take(0)
// returns only once make(1) has begun, which the blocked caller cannot do.
TEST(MakeInOrder, MakesWhileTheCallerTakes) {
  for (const unsigned threads : {0u, 1u, 3u}) {
    SCOPED_TRACE(::testing::Message() << threads << " threads");
    std::mutex mutex;
    std::condition_variable begun;
    bool second_begun = false;
    bool only_on_caller = true;
    const std::thread::id caller = std::this_thread::get_id();
    make_in_order(
        20, threads, 4,
        [&](std::size_t i) {
          const std::lock_guard lock(mutex);
          if (std::this_thread::get_id() != caller) only_on_caller = false;
          if (i == 1) second_begun = true;
          begun.notify_all();
        },
        [&](std::size_t i) {
          if (i != 0 || threads == 0) return;
          std::unique_lock lock(mutex);
          EXPECT_TRUE(begun.wait_for(lock, std::chrono::seconds(20), [&] { return second_begun; }));
        });
    if (threads == 0) {
      EXPECT_TRUE(only_on_caller);
    }
  }
}

// A failure stops the work at its item: the items before it are taken, none
// after it, and the failure reaches the caller.
TEST(MakeInOrder, FailureStopsAtItsItem) {
  for (const unsigned threads : {1u, 4u}) {
    for (const bool in_make : {true, false}) {
      SCOPED_TRACE(::testing::Message() << threads << " threads, failure in " << (in_make ? "make" : "take"));
      std::vector<std::size_t> order;
      const auto fail_at_5 = [](std::size_t i) {
        if (i == 5) throw std::runtime_error("item 5");
      };
      EXPECT_THROW(make_in_order(
                       40, threads, 6,
                       [&](std::size_t i) {
                         if (in_make) fail_at_5(i);
                       },
                       [&](std::size_t i) {
                         if (!in_make) fail_at_5(i);
                         order.push_back(i);
                       }),
                   std::runtime_error);
      EXPECT_EQ(order, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
    }
  }
}

// A large array starts on a huge page; every array, large or not, holds its
// initial value (zero bits or not) and copies whole.
TEST(LargeBuffer, ArraysHoldTheirValuesAndLargeOnesStartOnAHugePage) {
  constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
  for (const int n : {10, (1 << 17) - 1, (1 << 17), (3 << 20) + 5}) {
    for (const double init : {0.0, -0.0, 2.5}) {
      SCOPED_TRACE(::testing::Message() << n << " values of " << init);
      Array1<double> a(n, init);
      if (static_cast<std::size_t>(n) * sizeof(double) >= tuning::kHugePageTable) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a.data()) % kHugePage, 0u);
      }
      for (const int i : {1, n / 2 + 1, n}) {
        EXPECT_EQ(a(i), init);
        EXPECT_EQ(std::signbit(a(i)), std::signbit(init));
      }
      a(n) = 1.5;
      Array1<double> b = a;
      a.fill(-1.0);
      EXPECT_EQ(a(1), -1.0);
      EXPECT_EQ(b(n), 1.5);
      EXPECT_EQ(b(1), init);
      const Array1<double> c = std::move(b);
      EXPECT_EQ(c(n), 1.5);
    }
  }
  Array2<cplx> z(300000, 3, cplx(1.0, -1.0));
  EXPECT_EQ(z(300000, 3), cplx(1.0, -1.0));
}

constexpr std::size_t kPage = 4096;

// Whether this system provides the pages of a mapping when asked.
bool system_provides_pages() {
#ifdef MADV_POPULATE_WRITE
  void* p = ::mmap(nullptr, kPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return false;
  const bool provided = ::madvise(p, kPage, MADV_POPULATE_WRITE) == 0;
  ::munmap(p, kPage);
  return provided;
#else
  return false;
#endif
}

// Pages provided by several threads at once, steps taken front first by
// whichever is free: every page of the block is resident afterwards and what
// was written before is still there.
TEST(PageProvision, EveryPageProvidedContentsKept) {
  const std::size_t bytes = 37 * kPage + 100;  // the last step a part one
  if (!system_provides_pages()) GTEST_SKIP() << "the system provides no pages ahead";
  char* p = static_cast<char*>(::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(p, MAP_FAILED);
  p[5 * kPage + 7] = 'a';
  p[bytes - 1] = 'z';
  PageProvision provision(p, bytes, 3 * kPage);
  std::vector<std::thread> threads;
  for (int i = 0; i < 3; ++i) threads.emplace_back([&provision] { provision.run(); });
  provision.run();
  for (std::thread& t : threads) t.join();
  std::vector<unsigned char> resident((bytes + kPage - 1) / kPage);
  ASSERT_EQ(::mincore(p, bytes, resident.data()), 0);
  for (std::size_t i = 0; i < resident.size(); ++i) EXPECT_TRUE(resident[i] & 1) << "page " << i;
  EXPECT_EQ(p[5 * kPage + 7], 'a');
  EXPECT_EQ(p[bytes - 1], 'z');
  EXPECT_EQ(p[0], 0);
  ::munmap(p, bytes);
}

// Pages provided on helper threads while the caller writes into the block:
// after wait() every page is resident, and what the caller wrote, before the
// provision and during it, is still there.
TEST(PagesAhead, PagesProvidedWhileTheCallerWrites) {
  const std::size_t bytes = 301 * kPage + 10;
  if (!system_provides_pages()) GTEST_SKIP() << "the system provides no pages ahead";
  char* p = static_cast<char*>(::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(p, MAP_FAILED);
  p[kPage] = 'b';
  {
    PagesAhead pages;
    pages.start(p, bytes, 7 * kPage, 3);
    for (std::size_t i = 0; i < bytes; i += 3 * kPage) p[i] = static_cast<char>('a' + i / (3 * kPage) % 26);
    pages.wait();
    std::vector<unsigned char> resident((bytes + kPage - 1) / kPage);
    ASSERT_EQ(::mincore(p, bytes, resident.data()), 0);
    for (std::size_t i = 0; i < resident.size(); ++i) EXPECT_TRUE(resident[i] & 1) << "page " << i;
    // Started again: the helpers are waited for when the object goes.
    pages.start(p, bytes, kPage, 2);
  }
  for (std::size_t i = 0; i < bytes; i += 3 * kPage) {
    EXPECT_EQ(p[i], static_cast<char>('a' + i / (3 * kPage) % 26)) << i;
  }
  EXPECT_EQ(p[kPage], 'b');
  EXPECT_EQ(p[2 * kPage], 0);
  ::munmap(p, bytes);
}

// Allocations refused on many threads at once: each thread gets its
// std::bad_alloc, and the reserve is given back once (not freed twice by
// threads that entered the handler together, which ends the process in the
// allocator's abort). Each child process races its threads once, the handler
// being gone after the first refusal; a few children make the race likely.
TEST(MemoryReserve, RefusalsOnManyThreadsAtOnceGiveItBackOnce) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers' allocator ends the process on a refused size instead of refusing it";
#else
  constexpr unsigned kThreads = 16;
  for (int child = 0; child < 12; ++child) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      keep_memory_reserve("test", "no memory", 2);
      std::atomic<unsigned> refused{0};
      ThreadGroup threads;
      const unsigned started = threads.start(kThreads, [&refused](unsigned) {
        try {
          void* p = ::operator new(std::size_t{1} << 60);
          ::operator delete(p);
        } catch (const std::bad_alloc&) {
          ++refused;
        }
      });
      threads.join();
      ::_exit(started == kThreads && refused == kThreads ? 0 : 1);
    }
    int raw = 0;
    ASSERT_EQ(::waitpid(pid, &raw, 0), pid);
    ASSERT_TRUE(WIFEXITED(raw)) << "child " << child << " ended by signal " << WTERMSIG(raw);
    EXPECT_EQ(WEXITSTATUS(raw), 0) << "child " << child;
  }
#endif
}

constexpr std::uintptr_t kHugePageBytes = std::uintptr_t{2} << 20;

bool all_zero(const void* p, std::size_t bytes) {
  const auto* c = static_cast<const unsigned char*>(p);
  return std::all_of(c, c + bytes, [](unsigned char b) { return b == 0; });
}

// Whichever way its pages come, a block holds its bytes zeroed and keeps what
// is written; one of tuning::kHugePageTable bytes and more starts on a huge
// page, and a copy holds no memory while a move takes the block along.
TEST(HugePageBlock, ZeroedWhateverItsSizeAndHowItsPagesCome) {
  const std::size_t sizes[] = {1, 1000, tuning::kHugePageTable - 1, tuning::kHugePageTable,
                               3 * tuning::kPrefaultStep + 5, tuning::kPrefaultedOnThreads + 1};
  for (const std::size_t bytes : sizes) {
    for (const auto prefault :
         {HugePageBlock::Prefault::kNone, HugePageBlock::Prefault::kNow, HugePageBlock::Prefault::kAhead}) {
      SCOPED_TRACE(::testing::Message() << bytes << " bytes, prefault " << static_cast<int>(prefault));
      HugePageBlock block(bytes, prefault);
      ASSERT_EQ(block.size(), bytes);
      char* p = static_cast<char*>(block.data());
      if (bytes >= tuning::kHugePageTable) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % kHugePageBytes, 0u);
      }
      p[bytes - 1] = 'z';  // written while the helpers may still provide pages
      block.wait_for_pages();
      EXPECT_TRUE(all_zero(p, bytes - 1));
      EXPECT_EQ(p[bytes - 1], 'z');
      const HugePageBlock copy = block;
      EXPECT_EQ(copy.data(), nullptr);
      EXPECT_EQ(copy.size(), 0u);
      const HugePageBlock moved = std::move(block);
      EXPECT_EQ(moved.data(), p);
      EXPECT_EQ(moved.size(), bytes);
      EXPECT_EQ(block.data(), nullptr);
    }
  }
  EXPECT_EQ(HugePageBlock(0).data(), nullptr);
}

// A working buffer only grows, in whole huge pages: a request it can meet
// keeps its memory; its pages prefaulted ahead of a caller writing from the
// front leave what the caller wrote.
TEST(HugePageBlock, ReserveOnlyGrowsInWholeHugePages) {
  HugePageBlock block;
  block.reserve(0);
  ASSERT_NE(block.data(), nullptr);  // a buffer always has an address
  EXPECT_EQ(block.size(), kHugePageBytes);
  const void* first = block.data();
  block.reserve(kHugePageBytes);
  EXPECT_EQ(block.data(), first);
  const std::size_t bytes = 5 * kHugePageBytes + 3;
  block.reserve(bytes);
  EXPECT_EQ(block.size(), 6 * kHugePageBytes);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.data()) % kHugePageBytes, 0u);
  char* p = static_cast<char*>(block.data());
  block.prefault_ahead(bytes / 2);
  for (std::size_t i = 0; i < bytes; i += 4096) p[i] = static_cast<char>('a' + i / 4096 % 26);
  block.prefault_ahead(bytes);  // the rest; the first half is not asked for again
  block.prefault_ahead(2 * block.size());
  block.wait_for_pages();
  for (std::size_t i = 0; i < bytes; i += 4096) ASSERT_EQ(p[i], static_cast<char>('a' + i / 4096 % 26)) << i;
  block.reserve(bytes - 1);
  EXPECT_EQ(block.data(), p);
}

// The tables of a block each start on a cache line of their own.
TEST(HugePageBlock, TablesStartOnCacheLinesOfTheirOwn) {
  const struct {
    std::size_t at, bytes, next;
  } cases[] = {{0, 0, 0}, {0, 1, 64}, {0, 64, 64}, {64, 65, 192}, {128, 8000, 8128}, {100, 8000, 8128}};
  for (const auto& c : cases) EXPECT_EQ(HugePageBlock::next_offset(c.at, c.bytes), c.next) << c.at << " + " << c.bytes;
}

// A standard container on the allocator keeps its values as it grows from
// the heap into huge pages and back to a small size.
TEST(LargeAllocator, ContainerKeepsItsValuesAcrossTheHugePageSize) {
  LargeVector<int> v;
  const int n = static_cast<int>(3 * tuning::kPrefaultedOnThreads / sizeof(int)) + 7;
  for (int i = 0; i < n; ++i) v.push_back(i * 3 - 1);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(v.data()) % kHugePageBytes, 0u);
  for (int i = 0; i < n; i += 997) ASSERT_EQ(v[static_cast<std::size_t>(i)], i * 3 - 1);
  EXPECT_EQ(v.back(), (n - 1) * 3 - 1);
  v.resize(10);
  v.shrink_to_fit();
  EXPECT_EQ(v[9], 26);
  const LargeVector<int> w = v;
  EXPECT_EQ(w, v);
}

// A working buffer of values only grows: room for fewer values keeps the
// memory, and the values written stay through a prefault of the whole.
TEST(PageBuffer, GrowsOnlyAndKeepsWhatIsWritten) {
  PageBuffer<double> buffer;
  buffer.reserve(1000);
  double* p = buffer.data();
  ASSERT_NE(p, nullptr);
  buffer.reserve(10);
  EXPECT_EQ(buffer.data(), p);
  const std::size_t n = 3 * kHugePageBytes / sizeof(double);
  buffer.reserve(n);
  p = buffer.data();
  buffer.page_in_ahead(n);
  for (std::size_t i = 0; i < n; i += 511) p[i] = static_cast<double>(i) * 0.5;
  buffer.wait_for_pages();
  for (std::size_t i = 0; i < n; i += 511) ASSERT_EQ(p[i], static_cast<double>(i) * 0.5);
}

}  // namespace
}  // namespace kormal
