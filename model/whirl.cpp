#include "model/whirl.h"

namespace kormal {

const char* whirl_name(Whirl whirl) {
  switch (whirl) {
    case Whirl::kForward: return "forward";
    case Whirl::kBackward: return "backward";
    case Whirl::kNone: break;
  }
  return "none";
}

}  // namespace kormal
