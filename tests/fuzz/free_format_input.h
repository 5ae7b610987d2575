#pragma once
// One free-format fuzz input, as the free-format fuzz target receives it and
// as the regression suite replays what it found: a byte that chooses the shape
// of the records, then the text of an input file.
//
// Shape: bits 0-2 give 1..8 items per record; bits 3-6 mark items 1-4 (and,
// cyclically, 5-8) as integers, the others are reals; bit 7 puts a header
// line before the records.

#include <cstddef>
#include <string>
#include <string_view>

#include "base/errors.h"
#include "textio/free_format.h"
#include "textio/input_file.h"

namespace kormal::fuzzing {

// Records read at most from one input.
inline constexpr int kMaxRecords = 256;

// Reads the file at `path` record after record with the given shape and tells
// how it ended: "N rekordow" after N complete records, or the message of the
// error that stopped the reading. Also gives every blank-separated piece of
// `text` to the two number parsers on their own.
inline std::string read_records(const std::string& path, std::string_view text, unsigned shape) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t end = text.find_first_of(" \t\n,", pos);
    const std::string_view token =
        text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    int i = 0;
    double x = 0.0;
    (void)parse_integer(token, i);
    (void)parse_real(token, x);
    if (end == std::string_view::npos) break;
    pos = end + 1;
  }

  const int items = 1 + static_cast<int>(shape & 7u);
  InputFile file(path);
  int records = 0;
  try {
    if (shape & 0x80u) (void)file.read_text(80);
    for (; records < kMaxRecords; ++records) {
      FreeFormatRead rec(file);
      int ivalue = 0;
      double rvalue = 0.0;
      for (int k = 0; k < items; ++k) {
        if ((shape >> (3 + (k % 4))) & 1u) {
          rec.next(ivalue, "i", k + 1);
        } else {
          rec.next(rvalue, "x", k + 1);
        }
      }
      rec.finish();
    }
  } catch (const InputError& e) {
    return e.what();
  }
  return std::to_string(records) + " rekordow";
}

}  // namespace kormal::fuzzing
