#include "app/element_reading.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/parallel.h"
#include "base/tuning.h"
#include "model/model_input.h"
#include "textio/free_format.h"

namespace kormal {

bool read_element_lines_on_threads(InputFile& wdy, RotorModel& m) {
  const int count = m.nelem;
  const unsigned threads = std::min(tuning::kReadingThreads, thread_count());
  if (count < tuning::kElementsOnThreads || threads < 2) return false;
  const std::string_view text =
      wdy.lines_ahead(static_cast<std::size_t>(count), tuning::kElementLineBytes * static_cast<std::size_t>(count));

  // Runs of about tuning::kReadingRunBytes, each ending with the end of a line.
  std::vector<std::string_view> runs;
  for (std::size_t begin = 0; begin < text.size();) {
    std::size_t end = std::min(begin + tuning::kReadingRunBytes, text.size());
    const std::size_t newline = text.find('\n', end - 1);
    end = newline == std::string_view::npos ? text.size() : newline + 1;
    runs.push_back(text.substr(begin, end - begin));
    begin = end;
  }

  std::unique_ptr<std::atomic<bool>[]> claimed(new std::atomic<bool>[static_cast<std::size_t>(count)]());
  std::atomic<bool> failed{false};
  std::atomic<int> records{0};
  auto read_run = [&](std::string_view run) {
    try {
      const int lines = static_cast<int>(std::count(run.begin(), run.end(), '\n'));
      InputFile file = InputFile::from_view(wdy.path(), run);
      for (int r = 1; r <= lines && !failed.load(std::memory_order_relaxed); ++r) {
        FreeFormatRead rec(file);
        int k = 0;
        rec.next(k, "k");
        if (k < 1 || k > count || claimed[static_cast<std::size_t>(k - 1)].exchange(true)) {
          failed = true;
          return;
        }
        read_element(rec, file, m, k);
        rec.finish();
        if (file.line_number() != r) {
          failed = true;
          return;
        }
      }
      records += lines;
    } catch (...) {
      failed = true;
    }
  };
  std::atomic<std::size_t> next_run{0};
  share_work(threads, [&] {
    for (std::size_t i = next_run++; i < runs.size() && !failed.load(std::memory_order_relaxed); i = next_run++) {
      read_run(runs[i]);
    }
  });

  if (failed || records != count) {
    m.nw.fill(0);
    for (Array1<double>* a : {&m.l, &m.dzm, &m.dwm, &m.dzb, &m.dwb}) a->fill(0.0);
    return false;
  }
  wdy.skip_lines_ahead(static_cast<std::size_t>(count));
  return true;
}

}  // namespace kormal
