#pragma once
// The program's error vocabulary. Every fatal stop unwinds to main, which closes
// the files still open and ends with the exit status of the error's kind
// (app/exit_status.h).

#include <stdexcept>
#include <string>

namespace kormal {

// A value that cannot be read, a file that ends early, an inconsistent model.
// The text names the file, the line and what was expected.
class InputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The input ended before a free-format list was complete (a kind of InputError
// that a reader going "until the end of the file" catches).
class EndOfInput : public InputError {
 public:
  using InputError::InputError;
};

// A file or directory of the case that cannot be opened, created or written.
class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The band solver met a system it cannot solve; the caller has written its
// messages before throwing this.
class SolverFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace kormal
