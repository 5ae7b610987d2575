#pragma once
// A result file (or the console) written line by line through a large buffer.
// Lines end with '\n'.

#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>

#include "textio/layout.h"
#include "textio/result_file.h"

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
  // empty, created by this run (see result_file.h). Throws FileError when it
  // cannot be created.
  static TextFile start_fresh(const std::string& path);
  // Starts the file fresh, writes `text` (lines already ended) and closes it.
  static void write_fresh_file(const std::string& path, std::string_view text);
  // Standard output, not owned: close() only flushes it.
  static TextFile console();
  // Standard error, not owned, for the solver messages of a companion tool.
  static TextFile standard_error();

  void write_line(std::string_view line);                       // line + '\n'
  void write_text(std::string_view text);                       // lines already ended
  void write_free(std::initializer_list<std::string_view> items);
  void write(const Layout& layout, std::initializer_list<LayoutValue> values);

  void flush();
  void close();  // flush and close; closing twice does nothing
  bool is_open() const { return file_ != nullptr; }
  const std::string& path() const { return path_; }
  // Throws FileError when the name of a file started fresh no longer leads to
  // the file this run created (it was removed or replaced during the run).
  void require_unchanged() const;

 private:
  TextFile(std::FILE* file, std::string path, bool owned);
  void write_out(std::string_view bytes, std::string_view more = {});

  std::FILE* file_ = nullptr;
  std::string path_;
  bool owned_ = false;
  FileIdentity identity_;
  std::string buffer_;
};

}  // namespace kormal
