// Bytes from a lighting SDK client, in the pieces the network hands them over, through one
// connection: whatever they are, the connection answers, ignores or closes; it never reads or
// writes outside what it holds, and nothing reaches the keyboard outside its LEDs.
#include "sdk/SdkSession.h"

#include <cstdint>
#include <cstdlib>

using namespace keystead::sdk;

namespace {

struct Keyboard : ControllerHost {
    std::optional<Controller> Describe() override
    {
        Controller c;
        c.name = "Fuzz";
        Mode m;
        m.name = "Static";
        m.colours = {0xFF};
        c.modes = {m};
        c.zones = {Zone{"Keyboard", kZoneTypeMatrix, 4, 2, 2, {0, 1, 2, 3}}};
        for (int i = 0; i < 4; ++i)
            c.leds.push_back({"Key", std::uint32_t(i)});
        c.colours.assign(4, 0);
        return c;
    }
    std::size_t LedCount() override { return 4; }
    void SetLeds(std::size_t first, const std::vector<Colour>& colours) override
    {
        if (first + colours.size() > 4)
            std::abort();
    }
    void SetCustomMode() override {}
    void SetMode(std::size_t, const Mode&) override {}
    std::vector<std::string> ProfileNames() override { return {"Profile 1"}; }
    void LoadProfile(const std::string&) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Keyboard keyboard;
    Connection connection(keyboard);
    std::vector<std::uint8_t> reply;
    // The first byte picks the piece size, as recv would cut the stream.
    const std::size_t piece = size > 0 ? 1 + data[0] % 64 : 1;
    for (std::size_t at = size > 0 ? 1 : 0; at < size; at += piece)
        if (!connection.Receive(data + at, std::min(piece, size - at), reply))
            break;
    return 0;
}
