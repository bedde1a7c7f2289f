#include "WorkspaceFixture.h"

#include <gtest/gtest.h>

TEST(WorkspaceConstruction, Placeholder)
{
    WorkspaceFixture fixture;
    auto viewModel = fixture.makeViewModel();
    EXPECT_EQ(viewModel->statusText(), QStringLiteral("No recording loaded"));
}
