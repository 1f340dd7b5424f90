/*
 * Checks that a remembered model pick decides the start device type only while the configuration
 * still lists that model, and that clearing the pick falls back to the list again.
 */
#include "shell/PickedModel.h"

#include "support/ScopedDeviceName.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

using keystead::devicedesc::DeviceEntry;

// Builds an entry whose name follows from the type, e.g. 201 gives L"Board 201".
DeviceEntry Model(int deviceType)
{
    DeviceEntry entry;
    entry.deviceType = deviceType;
    entry.name = L"Board " + std::to_wstring(deviceType);
    return entry;
}

// The pick is used at start only while the product configuration still lists that model.
TEST(PickedModel, StartLoadsThePickWhileTheConfigurationListsIt)
{
    testenv::FreshUser user;
    testenv::ScopedDeviceName name(L"Pick Board");
    const std::vector<DeviceEntry> both = {Model(201), Model(101)}, defaultOnly = {Model(201)};
    // With nothing remembered, the result is 201, the first entry of both.
    EXPECT_EQ(keystead::shell::StartDeviceType(both), 201) << "nothing picked yet";
    keystead::shell::RememberPickedModel(101);
    EXPECT_EQ(keystead::shell::StartDeviceType(both), 101);
    EXPECT_EQ(keystead::shell::StartDeviceType(defaultOnly), 201) << "a model the configuration dropped";
    // An empty list gives back the second argument, 7 here.
    EXPECT_EQ(keystead::shell::StartDeviceType({}, 7), 7);
    // Remembering 0 clears the pick, so the first entry, 201, wins again.
    keystead::shell::RememberPickedModel(0);
    EXPECT_EQ(keystead::shell::StartDeviceType(both), 201) << "forgotten";
}

} // namespace
