#pragma once
// The lighting page's surroundings for tests: the whole device stack on a simulated keyboard of
// a shipped model, the layout read from its file, the wait dialog counted.
#include "device/Bytes.h"
#include "device/StackRig.h"
#include "devicedesc/DeviceConfig.h"
#include "lighting/LightModeEditor.h"
#include "platform/text/TextCodec.h"

#include <gtest/gtest.h>

namespace lightingtest {

using keystead::lighting::LightModeEditor;
using keystead::lighting::LightingHost;

// The lighting page's surroundings: the whole device stack on a simulated keyboard of a shipped
// model, the wait dialog recorded.
struct PageRig : LightingHost {
    devtest::StackRig rig;
    keystead::devicedesc::DeviceLayout layout;
    LightModeEditor editor{rig.store, rig.queues, *this};
    int waits = 0;

    PageRig(int deviceType, const std::wstring& layoutName, int connectionMode = 0) : rig(deviceType, connectionMode)
    {
        keystead::devicedesc::NoLayoutTargets targets;
        const auto path = keystead::devicedesc::LayoutFilePath(platform::FromUtf8(KEYSTEAD_PROGRAM_DIR), layoutName);
        EXPECT_TRUE(keystead::devicedesc::LoadDeviceConfig(deviceType, layoutName, path, layout, targets));
        rig.host.positions.clear();
        for (const auto& [code, index] : layout.keyIndexMap)
            rig.host.positions[code] = index;
        editor.SetModel(deviceType, connectionMode);
    }

    void ShowWaitDialog() override { ++waits; }
    void RequestLightingMode() override { rig.worker.RequestLightingMode(); }
    void SelectCustomLighting(int mode, int slot) override
    {
        keystead::device::SelectCustomLighting(*rig.link, rig.store, mode, slot);
    }

    keystead::store::LightData Stored() const
    {
        keystead::store::LightData l;
        EXPECT_TRUE(editor.Current(l));
        return l;
    }
    // Runs what the page queued and forgets what detection and loading left behind.
    void Settle()
    {
        rig.RunQueued();
        rig.Reset();
        waits = 0;
    }
    std::vector<std::pair<int, std::uint32_t>> AllKeys(std::uint32_t colour) const
    {
        std::vector<std::pair<int, std::uint32_t>> keys;
        for (const auto& k : layout.keys)
            keys.emplace_back(k.code, colour);
        return keys;
    }
};

struct Model {
    int deviceType;
    const wchar_t* layout;
};
inline const Model kModels[] = {{101, L"k1_ansi"}, {201, L"k2pro_ansi"}};

} // namespace lightingtest
