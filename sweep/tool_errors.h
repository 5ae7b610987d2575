#pragma once
// The companions' own fatal stops, whose messages are in English, apart from
// the program's (Polish) input and file errors that reading a case can raise.

#include <functional>
#include <stdexcept>

namespace kormal::sweep {

// A result file of an earlier run that is missing or cannot be read back.
class ResultReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// with_exit_status for a companion: a ResultReadError becomes the message
// "PROGRAM: error: TEXT" and the status of bad input, so that every message
// line is in one language.
int with_tool_exit_status(const char* program, const std::function<int()>& body);

}  // namespace kormal::sweep
