/*
 * These tests check the rows made from a device layout when a database has none. EnsureLightModes
 * writes one light row per layout mode for profile 1 and marks the layout's default mode active.
 * EnsureMusicLayer writes a single music layer. Both return true only on the call that creates
 * rows, and a later call with other input leaves those rows as they are.
 */
#include "devicedesc/DeviceConfig.h"
#include "lighting/LightModeDefaults.h"
#include "store/DataStore.h"
#include "support/TestLanguage.h"

#include <gtest/gtest.h>

#include <vector>

using keystead::lighting::EnsureLightModes;
using keystead::lighting::EnsureMusicLayer;
using keystead::store::DataStore;
using keystead::store::LightData;
using keystead::store::MusicLayerData;

using keystead::devicedesc::DeviceLayout;

namespace {

class LightModeDefaultsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(store.OpenDatabaseFile(L":memory:"));
        // Default mode 3 matches the second layout mode, so that row must be the active one.
        layout.defaultMode = 3;
        layout.defaultBrightness = 4;
        layout.defaultSpeed = 2;
        // Each entry carries a name, a mode number and a config function among its fields. The
        // rows keep layout order: modes 1, 3 and 128.
        layout.lightModes = {{1, L"401", 1, 9, 9, 5, 0, 3, 7, 0x3}, {1, L"402", 3, 9, 9, 5, 0, 3, 7, 0x200},
                             {1, L"403", 128, 9, 9, 5, 0, 3, 7, 0x100}};
    }

    testenv::ScopedLanguage language{1033, "101=Music\n"};
    DataStore store;
    DeviceLayout layout;
};

TEST_F(LightModeDefaultsTest, FreshDatabaseGetsOneRowPerModeWithTheDefaultActive)
{
    EXPECT_TRUE(EnsureLightModes(store, layout));
    std::vector<LightData> rows;
    store.GetLights(1, rows);
    struct Expected { const wchar_t* name; int mode; int configFunc; int status; };
    // status 1 marks the active mode, here mode 3.
    const Expected expected[] = {{L"401", 1, 0x3, 0}, {L"402", 3, 0x200, 1}, {L"403", 128, 0x100, 0}};
    ASSERT_EQ(rows.size(), std::size(expected));
    for (size_t i = 0; i < rows.size(); ++i) {
        const LightData& r = rows[i];
        EXPECT_EQ(r.profile, 1);
        EXPECT_EQ(r.name, expected[i].name);
        EXPECT_EQ(r.mode, expected[i].mode);
        EXPECT_EQ(r.config_func, expected[i].configFunc);
        EXPECT_EQ(r.status, expected[i].status);
        // Settings start from the layout's defaults, full colour, red.
        EXPECT_EQ(r.brightness, 4);
        EXPECT_EQ(r.speed, 2);
        EXPECT_EQ(r.direction, 0);
        EXPECT_EQ(r.colorful, 1);
        EXPECT_EQ(r.colorindex, 0);
        EXPECT_EQ(r.color_value, 255);
        EXPECT_EQ(r.reserved, 0);
    }
    // Rows are made once: a changed layout does not touch an existing database.
    layout.lightModes.pop_back();
    layout.defaultMode = 1;
    EXPECT_FALSE(EnsureLightModes(store, layout));
    // There are still three rows with mode 3 active, although the layout now has two modes and
    // default 1.
    EXPECT_EQ(store.GetLights(1, rows), 3);
    EXPECT_EQ(store.GetActiveLightMode(1), 3);
}

TEST_F(LightModeDefaultsTest, MusicLayerDefaults)
{
    for (bool rgb : {true, false}) {
        // A fresh store per pass, so each flag starts from an empty database. The second call with
        // the opposite flag must change nothing, since foremode still follows the first flag.
        DataStore fresh;
        ASSERT_TRUE(fresh.OpenDatabaseFile(L":memory:"));
        EXPECT_TRUE(EnsureMusicLayer(fresh, rgb));
        EXPECT_FALSE(EnsureMusicLayer(fresh, !rgb));
        EXPECT_EQ(fresh.GetSelectedMusicLayer(), 1);
        MusicLayerData layer;
        ASSERT_TRUE(fresh.GetMusicLayer(1, layer));
        // The layer's name is language text 101.
        EXPECT_EQ(layer.name, L"Music");
        EXPECT_EQ(layer.profile, 1);
        EXPECT_EQ(layer.deviceindex, 0);
        EXPECT_EQ(layer.foremode, rgb ? 17 : 1);
        EXPECT_EQ(layer.fore_amplitude, 300);
        EXPECT_EQ(layer.backmode, 0);
        EXPECT_EQ(layer.backb_right, 100);
    }
}

} // namespace
