// File names of a case: directory, job name with its blanks, extension.

#include <gtest/gtest.h>

#include "model/case_files.h"

namespace kormal {
namespace {

TEST(CaseFiles, NamesOfTheCase) {
  EXPECT_EQ(input_path("smoke001", ".wdy"), "dan/smoke001.wdy");
  EXPECT_EQ(result_path("smoke001", ".tra"), "wyn/smoke001.tra");
  EXPECT_EQ(result_path("abcde   ", ".amp"), "wyn/abcde   .amp");
  EXPECT_EQ(bearing_orbit_path("smoke001", 3), "wyn/smoke001.cp3");
  EXPECT_EQ(bearing_orbit_path("smoke001", 12), "wyn/smoke001.cp*");
  EXPECT_EQ(node_orbit_path("smoke001", 7), "wyn/smoke001.7");
  EXPECT_EQ(node_orbit_path("smoke001", 42), "wyn/smoke001.42");
  EXPECT_EQ(node_orbit_path("smoke001", 123), "wyn/smoke001.123");
  EXPECT_EQ(node_orbit_path("abcde   ", 10), "wyn/abcde   .10");
  EXPECT_EQ(node_orbit_path("smoke001", 1000), "wyn/smoke001.***");
}

}  // namespace
}  // namespace kormal
