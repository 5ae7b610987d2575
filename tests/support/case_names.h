#pragma once
// Readable names of parameterised cases: a case struct with a `name` member
// gives its test the name "Suite/Name" instead of "Suite/0".

#include <gtest/gtest.h>

#include <string>

namespace kormal::testing {

template <class Case>
std::string case_name(const ::testing::TestParamInfo<Case>& info) {
  return std::string(info.param.name);
}

}  // namespace kormal::testing
