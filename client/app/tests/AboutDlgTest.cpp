// The about box: its version text and its close button, as a user sees them.
#include <gtest/gtest.h>

#include "Screenshots.h"
#include "app/AboutDlg.h"
#include "solvind32/CSkinTestDriver.h"

TEST(AboutDlgTest, ShowsTheVersionAndClosesOnItsButton) {
  ASSERT_NE(OpenSkinA("Skin\\MainUI\\Kavrel.dui", "Skin\\MainUI\\Default.skn", 0, 0, 0), nullptr);
  CAboutDlg about;
  ASSERT_TRUE(about.Create(CAboutDlg::IDD));
  about.ShowWindow(SW_SHOW);
  CSkinTestDriver driver(about.m_hWnd);
  EXPECT_EQ(driver.Text("VersionInfo"), CAboutDlg::VersionText());
  EXPECT_FALSE(CAboutDlg::VersionText().empty());
  EXPECT_TRUE(driver.SavePng(ArtifactPath("about_box.png")));
  ASSERT_TRUE(driver.Click("TopExitBtn"));
  EXPECT_FALSE(IsWindowVisible(about.m_hWnd));
  about.DestroyWindow();
  FreeSkin();
}
