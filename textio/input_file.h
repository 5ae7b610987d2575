#pragma once
// An input text file read strictly line by line, for header lines read as text
// and for free-format data records. Lines may end with "\n" or "\r\n".
//
// A file that does not exist is noticed at its first read, which is an input
// error naming the file.

#include <string>
#include <string_view>

namespace kormal {

class InputFile {
 public:
  // Loads the whole file; never throws (a missing file is reported on reading).
  explicit InputFile(std::string path);
  // A file whose content is already in memory; `path` names it in messages.
  static InputFile from_text(std::string path, std::string content);

  const std::string& path() const { return path_; }
  bool exists() const { return exists_; }
  // Number of the line last read (1 for the first line); 0 before any read.
  int line_number() const { return line_number_; }

  // Reads the next line as text into a buffer of the given length: its first
  // `length` characters, padded with blanks. Throws EndOfInput at the end.
  std::string read_text(std::size_t length);
  // Reads the next line as text and ignores it (a header line).
  void skip_line() { (void)read_text(0); }

  // Next raw line without its terminator; false at the end of the file.
  // Used by the free-format reader.
  bool next_line(std::string_view& line);

  // "plik NAME, wiersz N: " prefix for messages about the current line.
  std::string where() const;
  // Throws EndOfInput (or InputError for a missing file) for a read that
  // expected `expected` and met the end of the file.
  [[noreturn]] void fail_at_end(std::string_view expected) const;

 private:
  std::string path_;
  std::string content_;
  std::size_t position_ = 0;
  int line_number_ = 0;
  bool exists_ = false;
  int open_error_ = 0;  // errno of a failed open or read, for the message
};

}  // namespace kormal
