// A fixture that puts the viewer's state back to its start values, for tests
// that make no platform call: they build for Windows as well.
#pragma once

#include <gtest/gtest.h>

#include "base/viewer_state.h"

// The start values, captured before any test runs: `viewer` is constant-
// initialised, so this copy sees it untouched.
inline const ViewerState initialViewer = viewer;

// Every test starts from a fresh process's state.
class ViewerStateTest : public ::testing::Test {
protected:
    void SetUp() override { viewer = initialViewer; }
    void TearDown() override { viewer = initialViewer; }
};
