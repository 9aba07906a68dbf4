/*
 * Checks the process-wide slots for the help service, the notifier and the browser launcher. Each
 * Install call returns the pointer it replaces, the Installed call returns the current one, and
 * installing nullptr empties the slot. The test needs every slot empty when it starts, and it
 * empties them again before returning because it installs the addresses of local objects.
 */
#include "PlatformServices.h"

#include <gtest/gtest.h>

// The registry hands back what was installed and never owns it.
TEST(InstalledServices, InstallReturnsThePreviousOne)
{
    // Empty slots are a precondition here, so a test run earlier that leaves a service installed
    // makes these asserts fail.
    ASSERT_EQ(InstalledHelpService(), nullptr);
    ASSERT_EQ(InstalledNotifier(), nullptr);
    ASSERT_EQ(InstalledBrowserLauncher(), nullptr);

    RecordingHelpService help1, help2;
    EXPECT_EQ(InstallHelpService(&help1), nullptr);
    EXPECT_EQ(InstalledHelpService(), &help1);
    EXPECT_EQ(InstallHelpService(&help2), &help1);
    EXPECT_EQ(InstalledHelpService(), &help2);
    EXPECT_EQ(InstallHelpService(nullptr), &help2);
    EXPECT_EQ(InstalledHelpService(), nullptr);

    RecordingNotifier notifier;
    EXPECT_EQ(InstallNotifier(&notifier), nullptr);
    EXPECT_EQ(InstalledNotifier(), &notifier);
    EXPECT_EQ(InstallNotifier(nullptr), &notifier);
    EXPECT_EQ(InstalledNotifier(), nullptr);

    RecordingBrowserLauncher browser;
    EXPECT_EQ(InstallBrowserLauncher(&browser), nullptr);
    EXPECT_EQ(InstalledBrowserLauncher(), &browser);
    // The installed service is the one callers reach.
    ASSERT_TRUE(InstalledBrowserLauncher()->OpenUrl("https://example.org/"));
    EXPECT_EQ(browser.urls, std::vector<wxString>{"https://example.org/"});
    EXPECT_EQ(InstallBrowserLauncher(nullptr), &browser);
    EXPECT_EQ(InstalledBrowserLauncher(), nullptr);
}
