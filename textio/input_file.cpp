// Input text files, loaded whole and read line by line.

#include "textio/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

#include "base/errors.h"

namespace kormal {

namespace {

// open_error_ of a path that is neither a directory nor a regular file (a
// named pipe, a device); no errno has this value.
constexpr int kNotRegular = -1;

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
    case kNotRegular:
      return "to nie jest zwykly plik";
    default:
      return "nie mozna odczytac pliku (blad systemu " + std::to_string(error) + ")";
  }
}

}  // namespace

InputFile::InputFile(std::string path) : path_(std::move(path)) {
  // Opened without waiting: a named pipe or a device in the place of an input
  // file would otherwise hold the run forever. Only a regular file is read.
  const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    open_error_ = errno;
    return;
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    open_error_ = S_ISDIR(status.st_mode) ? EISDIR : kNotRegular;
    ::close(fd);
    return;
  }
  exists_ = true;
  char block[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    // A read error leaves the part read so far; it then ends like a short file.
    if (n <= 0) break;
    content_.append(block, static_cast<std::size_t>(n));
  }
  ::close(fd);
}

InputFile InputFile::from_text(std::string path, std::string content) {
  InputFile file{std::string()};
  file.path_ = std::move(path);
  file.content_ = std::move(content);
  file.exists_ = true;
  file.open_error_ = 0;
  return file;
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
