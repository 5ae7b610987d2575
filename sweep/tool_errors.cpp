#include "sweep/tool_errors.h"

#include <cstdio>

#include "app/exit_status.h"

namespace kormal::sweep {

int with_tool_exit_status(const char* program, const std::function<int()>& body) {
  return with_exit_status(program, [program, &body] {
    try {
      return body();
    } catch (const ResultReadError& e) {
      std::fprintf(stderr, "%s: error: %s\n", program, e.what());
      return static_cast<int>(kBadInput);
    }
  });
}

}  // namespace kormal::sweep
