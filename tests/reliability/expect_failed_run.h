// What every run that fails on purpose must show: status 2, the reason on
// standard error, and nothing left behind in its directory (DISPLAY.SWP
// removed, no temporary file).
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/reliability/run_program.h"
#include "tests/support/scratch_dir.h"

namespace tabulon::reliability {

inline void ExpectFailedCleanly(const ProgramRun& run, const support::ScratchDir& dir, const std::string& message) {
  EXPECT_EQ(run.status, 2) << run.err;
  EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
  const std::vector<std::string> left = support::FilesLeft(dir.path());
  EXPECT_TRUE(left.empty()) << left[0];
}

}  // namespace tabulon::reliability
