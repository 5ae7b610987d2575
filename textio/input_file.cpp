// Input text files, read line by line through a block buffer.

#include "textio/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "base/errors.h"

namespace kormal {

namespace {

constexpr std::size_t kBlockSize = 64 * 1024;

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
  fd_ = fd;
  owns_fd_ = true;
  exists_ = true;
  block_ = std::make_unique<char[]>(kBlockSize);
}

InputFile InputFile::from_text(std::string path, std::string content) {
  InputFile file;
  file.path_ = std::move(path);
  file.text_ = std::move(content);
  file.exists_ = true;
  return file;
}

InputFile InputFile::from_descriptor(std::string path, int fd) {
  InputFile file;
  file.path_ = std::move(path);
  file.exists_ = true;
  if (::lseek(fd, 0, SEEK_SET) != 0) {
    // Not a file that can be read from its start: it reads as empty.
    file.ended_ = true;
    return file;
  }
  file.fd_ = fd;
  file.block_ = std::make_unique<char[]>(kBlockSize);
  return file;
}

InputFile::InputFile(InputFile&& other) noexcept
    : path_(std::move(other.path_)),
      fd_(std::exchange(other.fd_, -1)),
      owns_fd_(std::exchange(other.owns_fd_, false)),
      block_(std::move(other.block_)),
      block_begin_(other.block_begin_),
      block_end_(other.block_end_),
      ended_(other.ended_),
      text_(std::move(other.text_)),
      line_(std::move(other.line_)),
      line_number_(other.line_number_),
      exists_(other.exists_),
      open_error_(other.open_error_) {}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
  if (this != &other) {
    if (owns_fd_ && fd_ >= 0) ::close(fd_);
    path_ = std::move(other.path_);
    fd_ = std::exchange(other.fd_, -1);
    owns_fd_ = std::exchange(other.owns_fd_, false);
    block_ = std::move(other.block_);
    block_begin_ = other.block_begin_;
    block_end_ = other.block_end_;
    ended_ = other.ended_;
    text_ = std::move(other.text_);
    line_ = std::move(other.line_);
    line_number_ = other.line_number_;
    exists_ = other.exists_;
    open_error_ = other.open_error_;
  }
  return *this;
}

InputFile::~InputFile() {
  if (owns_fd_ && fd_ >= 0) ::close(fd_);
}

bool InputFile::missing() const { return !exists_ && open_error_ == ENOENT; }


bool InputFile::fill_block() {
  if (ended_ || fd_ < 0) return false;
  for (;;) {
    const ssize_t n = ::read(fd_, block_.get(), kBlockSize);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A read error leaves the part read so far; it then ends like a short file.
      ended_ = true;
      return false;
    }
    block_begin_ = 0;
    block_end_ = static_cast<std::size_t>(n);
    return true;
  }
}

bool InputFile::next_line(std::string_view& line) {
  std::string_view text;  // the line with its "\r", if any
  if (block_ == nullptr) {
    // A file given as text: its content is one block.
    if (block_begin_ >= text_.size()) return false;
    const std::size_t end = text_.find('\n', block_begin_);
    const std::size_t stop = end == std::string::npos ? text_.size() : end;
    text = std::string_view(text_).substr(block_begin_, stop - block_begin_);
    block_begin_ = end == std::string::npos ? text_.size() : end + 1;
  } else {
    const char* begin = block_.get() + block_begin_;
    const void* newline = block_begin_ < block_end_
                              ? std::memchr(begin, '\n', block_end_ - block_begin_)
                              : nullptr;
    if (newline != nullptr) {
      // The whole line is in the block: it is read where it lies.
      text = std::string_view(begin, static_cast<std::size_t>(static_cast<const char*>(newline) - begin));
      block_begin_ += text.size() + 1;
    } else if (!gather_line()) {
      return false;
    } else {
      text = line_;
    }
  }
  // "\r\n" ends a line as well as "\n" does (also on a last line cut short).
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  if (text.size() > kMaxLineLength) throw_long_line();
  line = text;
  ++line_number_;
  return true;
}

bool InputFile::gather_line() {
  line_.clear();
  bool any = false;  // a line (possibly empty) has begun
  for (;;) {
    if (block_begin_ >= block_end_ && !fill_block()) break;
    const char* begin = block_.get() + block_begin_;
    const std::size_t available = block_end_ - block_begin_;
    const void* newline = std::memchr(begin, '\n', available);
    const std::size_t take =
        newline == nullptr ? available : static_cast<std::size_t>(static_cast<const char*>(newline) - begin);
    any = true;
    // One character more than the limit is kept for a "\r" before "\n".
    if (line_.size() + take > kMaxLineLength + 1) throw_long_line();
    line_.append(begin, take);
    block_begin_ += take;
    if (newline != nullptr) {
      ++block_begin_;
      break;
    }
  }
  return any;
}

void InputFile::throw_long_line() const {
  throw InputError("plik " + path_ + ", wiersz " + std::to_string(line_number_ + 1) + ": wiersz dluzszy niz " +
                   std::to_string(kMaxLineLength) + " znakow");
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
