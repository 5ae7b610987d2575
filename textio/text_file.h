#pragma once
// A result file (or the console) written line by line through a large buffer.
// Lines end with '\n'.

#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>

#include "textio/layout.h"

namespace kormal {

class TextFile {
 public:
  TextFile() = default;
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;
  TextFile(TextFile&& other) noexcept;
  TextFile& operator=(TextFile&& other) noexcept;
  ~TextFile();

  // Starts the file fresh: whatever a previous run left is gone and the file is
  // empty. Throws FileError when it cannot be created.
  static TextFile start_fresh(const std::string& path);
  // Starts the file fresh, writes `text` (lines already ended) and closes it.
  static void write_fresh_file(const std::string& path, std::string_view text);
  // Opens an existing (or new) file for writing from its first line, emptied.
  static TextFile open_for_writing(const std::string& path);
  // Standard output, not owned: close() only flushes it.
  static TextFile console();

  void write_line(std::string_view line);                       // line + '\n'
  void write_text(std::string_view text);                       // lines already ended
  void write_free(std::initializer_list<std::string_view> items);
  void write(const Layout& layout, std::initializer_list<LayoutValue> values);

  void flush();
  void close();  // flush and close; closing twice does nothing
  bool is_open() const { return file_ != nullptr; }
  const std::string& path() const { return path_; }

 private:
  TextFile(std::FILE* file, std::string path, bool owned);
  void write_out(std::string_view bytes);

  std::FILE* file_ = nullptr;
  std::string path_;
  bool owned_ = false;
  std::string buffer_;
};

}  // namespace kormal
