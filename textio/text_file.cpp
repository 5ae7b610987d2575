// Result files and the console, written through a large buffer.

#include "textio/text_file.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

#include "base/errors.h"

namespace kormal {

namespace {

// A run of 200 000 elements writes millions of fields: collect them and hand
// them to the C library in large blocks.
constexpr std::size_t kFlushSize = 64 * 1024;

// Why a result file cannot be created, in the user's words.
std::string create_failure(const std::string& path, int error) {
  const std::size_t slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? "." : path.substr(0, slash);
  switch (error) {
    case ENOENT:
      return ": brak katalogu " + directory + " (program nie tworzy katalogow)";
    case ENOTDIR:
      return ": " + directory + " nie jest katalogiem";
    case EACCES:
    case EPERM:
    case EROFS:
      return ": brak prawa zapisu";
    case EISDIR:
      return ": istnieje katalog o tej nazwie";
    default:
      return " (blad systemu " + std::to_string(error) + ")";
  }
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
  // Whatever a previous run left under this name goes first; a missing file is
  // fine, and anything that cannot be removed shows up as a failed open.
  std::remove(path.c_str());
  errno = 0;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) throw FileError("nie mozna utworzyc pliku " + path + create_failure(path, errno));
  return TextFile(file, path, true);
}

TextFile TextFile::open_for_writing(const std::string& path) {
  errno = 0;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    throw FileError("nie mozna otworzyc pliku " + path + " do zapisu" + create_failure(path, errno));
  }
  return TextFile(file, path, true);
}

TextFile TextFile::console() { return TextFile(stdout, "konsola", false); }

void TextFile::write_out(std::string_view bytes) {
  if (bytes.empty()) return;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
    throw FileError("blad zapisu pliku " + path_);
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
