// Device pages against the packed skin, a connected device of model CUS_A
// with a 300 x 200 layout whose work area is (30, 20) .. (270, 180), and a
// simulated display set.
#pragma once

#include "tests/app/PageFixture.h"
#include "tests/pages/device/DeviceTestParts.h"

#include "common/bus/ZMsgNames.h"
#include "model/ZShell.h"
#include "platform/PlatformDisplays.h"
#include "platform/sim/SimDisplays.h"

// Puts a page test into a known state: two simulated 1920 x 1080 displays side by side, layouts
// for two models and one connected device. The base fixture is set up first and torn down last,
// around everything added here. Tests change the displays with Displays, and write and read the
// area configuration with Store and Stored.
class AreaFixture : public PageFixture {
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        Displays({{0, 0, 1920, 1080}, {1920, 0, 1920, 1080}});
        // CUS_B has no WorkArea, for tests of a model without one.
        IDevLayout::LoadFromMemory(R"({"CUS_A":{"Size":{"width":300,"height":200},
                                       "WorkArea":{"Pos":{"left":30,"top":20,"right":270,"bottom":180}}},
                                       "CUS_B":{"Size":{"width":300,"height":200}}})");
        Connect({{QStringLiteral("dev-1"), QStringLiteral("CUS_A")}});
        // Commands left pending by the connection must not reach the test.
        ZCmd::DropPending();
    }

    void TearDown() override
    {
        Platform::Displays::ClearSimulated();
        ZCmd::DropPending();
        PageFixture::TearDown();
    }

    struct Box {
        int x, y, w, h;
    };
    static void Displays(const std::vector<Box>& boxes)
    {
        std::vector<Platform::DisplayDesc> list;
        for (const Box& b : boxes) {
            Platform::DisplayDesc d;
            d.x = b.x, d.y = b.y, d.width = b.w, d.height = b.h;
            // The list's size before the push gives the number, so names run Sim 0, Sim 1.
            d.name = QStringLiteral("Sim %1").arg(list.size());
            list.push_back(d);
        }
        Platform::Displays::SetSimulated(list);
    }

    static sUIAreaConfig Stored()
    {
        sUIAreaConfig cfg;
        // EXPECT, because ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(DevInterface::GetAreaConfig(cfg));
        return cfg;
    }
    static void Store(const sUIAreaConfig& cfg)
    {
        // UsingConfig gets a copy, which leaves the caller's const object out of its reach.
        sUIAreaConfig copy = cfg;
        DevInterface::UsingConfig(copy);
        ZCmd::DropPending();
    }
};
