// What a piece of a test writes to the report, for the tests of the
// report's makers.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/output.h"

/// Runs body and returns what it wrote to standard output, the report's
/// buffer flushed.
template <typename step>
std::string printed(const step& body) {
  testing::internal::CaptureStdout();
  body();
  outflush();
  return testing::internal::GetCapturedStdout();
}
