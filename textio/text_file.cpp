// Result files and the console, written through a large buffer.

#include "textio/text_file.h"

#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

#include "base/errors.h"
#include "textio/result_file.h"

namespace kormal {

namespace {

// A run of 200 000 elements writes millions of fields: collect them and hand
// them to the system in large blocks.
constexpr std::size_t kFlushSize = 64 * 1024;

// Writes `first` then `second` to fd, in one call where the system takes it
// all; false on a failed write.
bool write_all(int fd, std::string_view first, std::string_view second) {
  while (!first.empty() || !second.empty()) {
    iovec pieces[2];
    int count = 0;
    for (const std::string_view piece : {first, second}) {
      if (piece.empty()) continue;
      pieces[count].iov_base = const_cast<char*>(piece.data());
      pieces[count].iov_len = piece.size();
      ++count;
    }
    const ssize_t n = ::writev(fd, pieces, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    auto done = static_cast<std::size_t>(n);
    const std::size_t from_first = std::min(done, first.size());
    first.remove_prefix(from_first);
    second.remove_prefix(done - from_first);
  }
  return true;
}

}  // namespace

TextFile::TextFile(std::FILE* file, std::string path, bool owned)
    : file_(file), path_(std::move(path)), owned_(owned) {
  if (owned_) buffer_.reserve(kFlushSize + 1024);
}

TextFile::TextFile(TextFile&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)),
      path_(std::move(other.path_)),
      owned_(std::exchange(other.owned_, false)),
      identity_(other.identity_),
      buffer_(std::move(other.buffer_)) {
  other.buffer_.clear();
}

TextFile& TextFile::operator=(TextFile&& other) noexcept {
  if (this != &other) {
    try {
      close();
    } catch (...) {
      // A move assignment cannot report; the file being replaced is lost.
    }
    file_ = std::exchange(other.file_, nullptr);
    path_ = std::move(other.path_);
    owned_ = std::exchange(other.owned_, false);
    identity_ = other.identity_;
    buffer_ = std::move(other.buffer_);
    other.buffer_.clear();
  }
  return *this;
}

TextFile::~TextFile() {
  try {
    close();
  } catch (...) {
    // Closing at unwinding or at the end of the program: nothing more to report.
  }
}

void TextFile::write_fresh_file(const std::string& path, std::string_view text) {
  TextFile file = start_fresh(path);
  file.write_text(text);
  file.close();
}

TextFile TextFile::start_fresh(const std::string& path) {
  FileIdentity identity;
  const int fd = create_result_file(path, identity);
  std::FILE* file = ::fdopen(fd, "wb");
  if (file == nullptr) {
    ::close(fd);
    throw FileError("nie mozna utworzyc pliku " + path + " (brak pamieci)");
  }
  TextFile text(file, path, true);
  text.identity_ = identity;
  return text;
}

void TextFile::require_unchanged() const {
  if (owned_) require_same_file(path_, identity_);
}

TextFile TextFile::console() { return TextFile(stdout, "konsola", false); }

TextFile TextFile::standard_error() { return TextFile(stderr, "stderr", false); }

void TextFile::write_out(std::string_view bytes, std::string_view more) {
  if (bytes.empty() && more.empty()) return;
  if (owned_) {
    // The stream of a file of its own is never written through, so its
    // descriptor takes the bytes directly: each block in one call, never
    // split at the stream's buffer size.
    if (!write_all(::fileno(file_), bytes, more)) throw FileError("blad zapisu pliku " + path_);
    return;
  }
  for (const std::string_view piece : {bytes, more}) {
    if (!piece.empty() && std::fwrite(piece.data(), 1, piece.size(), file_) != piece.size()) {
      throw FileError("blad zapisu pliku " + path_);
    }
  }
}

void TextFile::write_line(std::string_view line) {
  if (file_ == nullptr) throw FileError("zapis do zamknietego pliku " + path_);
  buffer_.append(line);
  buffer_.push_back('\n');
  if (buffer_.size() >= kFlushSize || !owned_) flush();
}

void TextFile::write_text(std::string_view text) {
  if (file_ == nullptr) throw FileError("zapis do zamknietego pliku " + path_);
  if (owned_ && text.size() >= kFlushSize) {
    // A large text (a run of node blocks) goes out as it is, with what the
    // buffer holds before it, instead of being copied into the buffer first.
    write_out(buffer_, text);
    buffer_.clear();
    return;
  }
  buffer_.append(text);
  if (buffer_.size() >= kFlushSize || !owned_) flush();
}

void TextFile::write_free(std::initializer_list<std::string_view> items) {
  if (file_ == nullptr) throw FileError("zapis do zamknietego pliku " + path_);
  buffer_.push_back(' ');
  for (std::string_view item : items) buffer_.append(item);
  buffer_.push_back('\n');
  if (buffer_.size() >= kFlushSize || !owned_) flush();
}

void TextFile::write(const Layout& layout, std::initializer_list<LayoutValue> values) {
  if (file_ == nullptr) throw FileError("zapis do zamknietego pliku " + path_);
  layout.apply(buffer_, values);
  if (buffer_.size() >= kFlushSize || !owned_) flush();
}

void TextFile::flush() {
  if (file_ == nullptr) return;
  write_out(buffer_);
  buffer_.clear();  // keeps its capacity for the next block
  if (!owned_ && std::fflush(file_) != 0) throw FileError("blad zapisu pliku " + path_);
}

void TextFile::close() {
  if (file_ == nullptr) return;
  if (!owned_) {
    flush();
    return;
  }
  std::FILE* file = file_;
  try {
    flush();
  } catch (...) {
    file_ = nullptr;
    buffer_.clear();
    std::fclose(file);
    throw;
  }
  file_ = nullptr;
  if (std::fclose(file) != 0) throw FileError("blad zamkniecia pliku " + path_);
}

}  // namespace kormal
