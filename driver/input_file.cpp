// Input text files, loaded whole and read line by line.

#include "driver/input_file.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

#include "driver/errors.h"

namespace kormal {

namespace {

// Why a file of the case cannot be read, in the user's words.
std::string open_failure(int error) {
  switch (error) {
    case ENOENT:
      return "brak pliku";
    case ENOTDIR:
      return "nie mozna otworzyc pliku: czesc sciezki nie jest katalogiem";
    case EACCES:
    case EPERM:
      return "brak prawa odczytu pliku";
    case EISDIR:
      return "to jest katalog, nie plik";
    default:
      return "nie mozna odczytac pliku (blad systemu " + std::to_string(error) + ")";
  }
}

}  // namespace

InputFile::InputFile(std::string path) : path_(std::move(path)) {
  errno = 0;
  std::FILE* file = std::fopen(path_.c_str(), "rb");
  if (file == nullptr) {
    open_error_ = errno;
    return;
  }
  exists_ = true;
  char block[64 * 1024];
  for (;;) {
    const std::size_t n = std::fread(block, 1, sizeof block, file);
    content_.append(block, n);
    if (n < sizeof block) break;
  }
  if (std::ferror(file) != 0 && content_.empty()) {
    // Nothing could be read at all: a directory opens, but does not read.
    exists_ = false;
    open_error_ = errno;
  }
  // A read error after some content leaves the part read so far; it then ends
  // like a short file.
  std::fclose(file);
}

bool InputFile::next_line(std::string_view& line) {
  if (position_ >= content_.size()) return false;
  const std::size_t end = content_.find('\n', position_);
  const std::size_t stop = end == std::string::npos ? content_.size() : end;
  std::size_t length = stop - position_;
  // "\r\n" ends a line as well as "\n" does (also on a last line cut short).
  if (length > 0 && content_[stop - 1] == '\r') --length;
  line = std::string_view(content_).substr(position_, length);
  position_ = end == std::string::npos ? content_.size() : end + 1;
  ++line_number_;
  return true;
}

std::string InputFile::read_text(std::size_t length) {
  std::string_view line;
  if (!next_line(line)) fail_at_end("wiersza tekstu");
  std::string text(line.substr(0, length));
  text.resize(length, ' ');
  return text;
}

std::string InputFile::where() const {
  return "plik " + path_ + ", wiersz " + std::to_string(line_number_) + ": ";
}

void InputFile::fail_at_end(std::string_view expected) const {
  if (!exists_) {
    throw InputError("plik " + path_ + ": " + open_failure(open_error_) + " (oczekiwano " +
                     std::string(expected) + ")");
  }
  // The line that was to be read is the one after the last line of the file.
  throw EndOfInput("plik " + path_ + ", wiersz " + std::to_string(line_number_ + 1) +
                   ": koniec pliku, oczekiwano " + std::string(expected));
}

}  // namespace kormal
