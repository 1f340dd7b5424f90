#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "lighting/PictureMailbox.h"

using keystead::device::KeyColour;
using keystead::lighting::PictureMailbox;

namespace {

struct Painted {
    std::uint32_t colour;
    bool redraw;
    bool operator==(const Painted&) const = default;
};

// A mailbox whose hand-overs wait in `posted` until Run, on a manual clock.
struct MailboxRig {
    platform::ManualClock clock;
    PictureMailbox mailbox{clock};
    std::vector<std::function<void()>> posted;
    std::vector<Painted> painted;

    MailboxRig()
    {
        mailbox.SetPoster([this](std::function<void()> work) { posted.push_back(std::move(work)); });
        mailbox.SetPainter([this](const PictureMailbox::KeyColours& keys, bool redraw) {
            painted.push_back({keys.at(0).colour, redraw});
        });
    }
    void Put(std::uint32_t colour) { mailbox.Put({{0x04, colour}}); }
    void Run()
    {
        auto work = std::move(posted);
        posted.clear();
        for (auto& w : work)
            w();
    }
    void At(std::int64_t micros) { clock.AdvanceMicros(micros - clock.NowMicros()); }
};

} // namespace

// Colours come every worker cycle (about 16.7 ms); the picture is drawn at most every 30 ms,
// the user-interface thread is not woken sooner, and what came in between is drawn by the
// next hand-over even when the colours stay.
TEST(PictureMailbox, DrawsAtMostEvery30msAndNeverLeavesTheLastColoursUndrawn)
{
    MailboxRig m;
    m.Put(1);
    m.Run();
    m.At(16'667);
    m.Put(2);
    m.Run();
    m.At(33'333);
    m.Put(2); // the same colours: they waited undrawn, so they go now
    m.Run();
    m.At(50'000);
    m.Put(2);
    m.Run();
    m.At(66'667);
    m.Put(2); // drawn already: nothing to do
    m.Run();
    EXPECT_EQ(m.painted, (std::vector<Painted>{{1, true}, {2, true}}));
    EXPECT_TRUE(m.posted.empty());

    // The redraws keep 30 ms apart whatever the pace of the colours.
    m.painted.clear();
    for (int i = 0; i < 60; ++i) {
        m.At(100'000 + i * 16'667);
        m.Put(std::uint32_t(10 + i));
        m.Run();
    }
    std::int64_t draws = 0;
    for (const Painted& p : m.painted)
        draws += p.redraw;
    EXPECT_EQ(std::int64_t(m.painted.size()), draws) << "no hand-over that does not draw";
    EXPECT_GE(draws, 28);
    EXPECT_LE(draws, 31);
}

TEST(PictureMailbox, OnlyTheNewestColoursWaitForTheUserInterface)
{
    MailboxRig m;
    m.Put(1);
    m.Put(2);
    m.Put(3);
    EXPECT_EQ(m.posted.size(), 1u);
    m.Run();
    EXPECT_EQ(m.painted, (std::vector<Painted>{{3, true}}));

    m.At(40'000);
    m.mailbox.Forget(); // the picture showed something else meanwhile
    m.Put(3);
    m.Run();
    EXPECT_EQ(m.painted.back(), (Painted{3, true}));
}
