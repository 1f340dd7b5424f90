/*
 * Models a keyboard's firmware: reports from SetFeature, Write and GetFeature all pass through
 * Receive, which checks that the target interface is on an attached connection, applies an
 * injected fault or a planned unplug, logs the bytes and hands feature and output reports to
 * Decode. Decode pads each report, routes framed output reports to OnFramed and the rest through
 * kRules to handlers that update SimulatedKeyboardState, counting anything unrecognised in
 * unknownReports. Two feature commands only arm a reply, which the next GetFeature builds. Attach
 * and Detach change which connections are present and notify listeners outside the mutex; the
 * accessors return copies taken under it.
 */
#include "platform/sim/SimulatedKeyboard.h"

#include <algorithm>
#include <cstdio>

namespace platform {
namespace {

constexpr std::uint8_t kFeatureId = 0x07;
constexpr std::size_t kFeatureSize = 8;
constexpr std::size_t kOutputSize = 65;
// Largest offset plus chunk length a macro slot A buffer may reach.
constexpr std::size_t kSlotDataLimit = 2048;

int Offset(std::span<const std::uint8_t> r)
{
    // Little-endian offset from bytes 3 and 4: 3C 00 gives 60.
    return r[3] | (r[4] << 8);
}

// Copies a table chunk (length byte 2, offset bytes 3-4, data from byte 5) into a table,
// clipped to both the chunk and the table.
template <std::size_t N>
bool CopyChunk(std::array<std::uint8_t, N>& table, std::span<const std::uint8_t> r)
{
    const std::size_t offset = static_cast<std::size_t>(Offset(r));
    // Capped at 60 because chunk data starts at byte 5 of a 65-byte report.
    const std::size_t length = std::min<std::size_t>(r[2], 60);
    if (offset >= N)
        return false;
    const std::size_t count = std::min(length, N - offset);
    std::copy_n(r.begin() + 5, count, table.begin() + offset);
    // True only when offset plus length reaches N exactly: with N = 120, a 60-byte chunk at offset
    // 60 returns true. A chunk starting at or past N is dropped and returns false.
    return offset + length == N;
}

} // namespace

// What the keyboard understands: report kind and command byte to handler. Framed output
// reports (BB AA 99 88) are recognised before this table is consulted.
const SimulatedKeyboard::Rule SimulatedKeyboard::kRules[] = {
    {'F', 0xFB, "read slot table", &SimulatedKeyboard::OnReadSlotTable},
    {'F', 0xFA, "set function slot", &SimulatedKeyboard::OnFunctionSlot},
    {'F', 0xF1, "macro slot transfer, first chunk", &SimulatedKeyboard::OnMacroChunkFirst},
    {'F', 0x00, "macro slot transfer, next chunk", &SimulatedKeyboard::OnMacroChunkNext},
    {'F', 0xF7, "lighting mode", &SimulatedKeyboard::OnLightingFeature},
    {'F', 0xF0, "factory reset", &SimulatedKeyboard::OnResetFeature},
    {'F', 0x23, "music level", &SimulatedKeyboard::OnMusicLevel},
    {'F', 0xFD, "read firmware version", &SimulatedKeyboard::OnReadFirmware},
    {'F', 0xFF, "select custom lighting", &SimulatedKeyboard::OnCustomLighting},
    {'O', 0x88, "lighting mode", &SimulatedKeyboard::OnLightingMode},
    {'O', 0x89, "lighting parameters", &SimulatedKeyboard::OnLightingParams},
    {'O', 0x8B, "custom colour chunk", &SimulatedKeyboard::OnCustomColourChunk},
    {'O', 0x8D, "key map chunk", &SimulatedKeyboard::OnKeyMapChunk},
    {'O', 0x8E, "macro slot chunk", &SimulatedKeyboard::OnMacroSlotChunk},
    {'O', 0xF0, "start colour stream", &SimulatedKeyboard::OnStreamStart},
    {'O', 0xF1, "colour stream chunk", &SimulatedKeyboard::OnStreamChunk},
    {'O', 0xFF, "factory reset", &SimulatedKeyboard::OnResetOutput},
};

SimulatedKeyboard::SimulatedKeyboard(std::vector<SimulatedInterface> interfaces, Clock& clock)
    : m_clock(clock), m_start(clock.NowMicros()), m_interfaces(std::move(interfaces))
{
}

std::vector<std::string> SimulatedKeyboard::IdentitiesOf(int connection) const
{
    std::vector<std::string> ids;
    // Every interface with that connection number, attached or not.
    for (const SimulatedInterface& i : m_interfaces)
        if (i.connection == connection)
            ids.push_back(i.Identity());
    return ids;
}

void SimulatedKeyboard::Notify(const std::vector<std::string>& identities, bool arrival)
{
    // Listeners are copied under the mutex and called without it, so a listener may call keyboard
    // methods that lock.
    std::vector<ConnectionListener> listeners;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& [id, l] : m_listeners)
            listeners.push_back(l);
    }
    for (const std::string& identity : identities)
        for (const ConnectionListener& l : listeners)
            l(arrival, identity);
}

void SimulatedKeyboard::Attach(int connection)
{
    {
        std::lock_guard lock(m_mutex);
        // Attaching an attached connection does nothing and sends no notice; operator[] creates
        // the entry for a new connection number.
        if (m_attached[connection])
            return;
        m_attached[connection] = true;
    }
    // Notices go out after the lock is released, one per interface identity on the connection.
    Notify(IdentitiesOf(connection), true);
}

void SimulatedKeyboard::Detach(int connection)
{
    {
        std::lock_guard lock(m_mutex);
        // An unknown connection gets a false entry here and returns without notices.
        if (!m_attached[connection])
            return;
        m_attached[connection] = false;
    }
    Notify(IdentitiesOf(connection), false);
}

void SimulatedKeyboard::DetachAll()
{
    // Attached connections are collected first because Detach takes the mutex itself.
    std::vector<int> connections;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& [c, on] : m_attached)
            if (on)
                connections.push_back(c);
    }
    for (int c : connections)
        Detach(c);
}

bool SimulatedKeyboard::IsAttached(int connection) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_attached.find(connection);
    return it != m_attached.end() && it->second;
}

std::vector<SimulatedInterface> SimulatedKeyboard::PresentInterfaces() const
{
    std::lock_guard lock(m_mutex);
    std::vector<SimulatedInterface> present;
    for (const SimulatedInterface& i : m_interfaces) {
        const auto it = m_attached.find(i.connection);
        if (it != m_attached.end() && it->second)
            present.push_back(i);
    }
    return present;
}

bool SimulatedKeyboard::IsPresent(const std::string& identity) const
{
    // Goes through PresentInterfaces, so only interfaces on attached connections match.
    for (const SimulatedInterface& i : PresentInterfaces())
        if (i.Identity() == identity)
            return true;
    return false;
}

int SimulatedKeyboard::AddListener(ConnectionListener listener)
{
    std::lock_guard lock(m_mutex);
    m_listeners[m_nextListener] = std::move(listener);
    return m_nextListener++;
}

void SimulatedKeyboard::RemoveListener(int id)
{
    std::lock_guard lock(m_mutex);
    m_listeners.erase(id);
}

// Returns false when the interface is absent, when a planned unplug fires or when the fault hook
// rejects the report; only accepted reports are logged and decoded.
bool SimulatedKeyboard::Receive(char kind, const std::string& identity, std::span<const std::uint8_t> data)
{
    bool unplug = false;
    {
        std::lock_guard lock(m_mutex);
        bool present = false;
        for (const SimulatedInterface& i : m_interfaces) {
            const auto it = m_attached.find(i.connection);
            if (it != m_attached.end() && it->second && i.Identity() == identity)
                present = true;
        }
        if (!present)
            return false;
        // With DetachAfter(2), two reports go through, the third finds zero, detaches every
        // connection and fails, and the count becomes -1 so no later unplug happens. Reports
        // rejected by the fault hook still count down, and negative counts never unplug.
        if (m_detachAfter == 0) {
            m_detachAfter = -1;
            unplug = true;
        } else {
            if (m_detachAfter > 0)
                --m_detachAfter;
            // A fault that returns true fails the report before it is stamped, logged or decoded.
            if (m_fault && m_fault(kind, data))
                return false;
            SimulatedReport report{m_clock.NowMicros() - m_start, kind, identity, {data.begin(), data.end()}};
            if (m_logFile.is_open()) {
                std::string hex;
                char buf[4];
                for (std::uint8_t b : report.bytes) {
                    std::snprintf(buf, sizeof buf, "%02x", b);
                    hex += buf;
                }
                // File lines read "<micros> <kind> <identity> <hex>", flushed per report.
                m_logFile << report.micros << ' ' << kind << ' ' << identity << ' ' << hex << '\n';
                m_logFile.flush();
            }
            if (m_keepLog)
                m_log.push_back(std::move(report));
            // 'G' reads are logged but not decoded; GetFeature answers them from the armed
            // request.
            if (kind != 'G')
                Decode(kind, data);
            return true;
        }
    }
    // DetachAll runs after the lock is released because Detach locks and notifies listeners.
    if (unplug)
        DetachAll();
    return false;
}

int SimulatedKeyboard::SetFeature(const std::string& identity, std::span<const std::uint8_t> data)
{
    return Receive('F', identity, data) ? static_cast<int>(data.size()) : -1;
}

int SimulatedKeyboard::Write(const std::string& identity, std::span<const std::uint8_t> data)
{
    return Receive('O', identity, data) ? static_cast<int>(data.size()) : -1;
}

int SimulatedKeyboard::GetFeature(const std::string& identity, std::span<std::uint8_t> data)
{
    // The read itself goes through Receive first, so it is logged and can be faulted or trigger an
    // unplug.
    if (data.empty() || !Receive('G', identity, data))
        return -1;
    std::lock_guard lock(m_mutex);
    std::array<std::uint8_t, kFeatureSize> reply{};
    reply[0] = kFeatureId;
    // m_pendingGet is not cleared, so later reads answer the same request; with nothing armed the
    // reply is the report id and zeros.
    if (m_pendingGet == 0xFB) {
        // Bytes 1-7 of the four replies make the 28-byte slot table: byte 0 unused,
        // 1-13 macro slot keys, 14-23 function slot keys.
        std::array<std::uint8_t, 28> table{};
        for (int s = 1; s <= 13; ++s)
            table[s] = m_state.macroSlotKey[s];
        for (int s = 1; s <= 10; ++s)
            table[13 + s] = m_state.functionSlotKey[s];
        // Reply n (0 to 3) carries table bytes 7n to 7n+6; the index wraps after four reads and
        // OnReadSlotTable resets it to 0.
        std::copy_n(table.begin() + 7 * m_slotGetIndex, 7, reply.begin() + 1);
        m_slotGetIndex = (m_slotGetIndex + 1) % 4;
    } else if (m_pendingGet == 0xFD) {
        // Big-endian: version 0x0102 gives reply bytes 07 01 02.
        reply[1] = static_cast<std::uint8_t>(m_state.firmwareVersion >> 8);
        reply[2] = static_cast<std::uint8_t>(m_state.firmwareVersion & 0xFF);
        // A corrupted reply has report id 0 and applies to one read only.
        if (m_corruptFirmwareReply) {
            reply[0] = 0;
            m_corruptFirmwareReply = false;
        }
    }
    // The count is the smallest of the caller's buffer, the 8-byte reply and the length set by
    // SetReplyLength, and it is what the call returns.
    const std::size_t count = std::min({data.size(), reply.size(), static_cast<std::size_t>(m_replyLength)});
    std::copy_n(reply.begin(), count, data.begin());
    return static_cast<int>(count);
}

void SimulatedKeyboard::Decode(char kind, std::span<const std::uint8_t> data)
{
    // Short reports are read as if padded with zeros, so no handler reads past the data.
    std::array<std::uint8_t, kOutputSize> padded{};
    // Feature reports are read as 8 bytes and output reports as 65; longer data is cut to that
    // size.
    const std::size_t size = kind == 'F' ? kFeatureSize : kOutputSize;
    std::copy_n(data.begin(), std::min(data.size(), size), padded.begin());
    const std::span<const std::uint8_t> r(padded.data(), size);

    // Framed reports are matched on bytes 1-4 only; byte 0 is not checked.
    if (kind == 'O' && r[1] == 0xBB && r[2] == 0xAA && r[3] == 0x99 && r[4] == 0x88) {
        OnFramed(r);
        return;
    }
    // Feature reports must start with report id 0x07; any other counts as unknown without a rule
    // lookup.
    if (kind == 'F' && r[0] != kFeatureId) {
        ++m_state.unknownReports;
        return;
    }
    // The first rule with the same kind and byte 1 wins; 'F' and 'O' rules share command bytes
    // such as 0xF0 and 0xFF without clashing because the kind is compared too.
    for (const Rule& rule : kRules) {
        if (rule.kind == kind && rule.command == r[1]) {
            (this->*rule.apply)(r);
            return;
        }
    }
    ++m_state.unknownReports;
}

void SimulatedKeyboard::FactoryReset()
{
    // A reset clears every setting but keeps the firmware version, the counters and the stream
    // status, counts itself, and abandons any macro transfer under way.
    SimulatedKeyboardState fresh;
    fresh.firmwareVersion = m_state.firmwareVersion;
    fresh.factoryResets = m_state.factoryResets + 1;
    fresh.unknownReports = m_state.unknownReports;
    fresh.streamStarted = m_state.streamStarted;
    fresh.streamFrames = m_state.streamFrames;
    m_state = fresh;
    m_transferChunks = -1;
}

void SimulatedKeyboard::OnReadSlotTable(std::span<const std::uint8_t>)
{
    m_pendingGet = 0xFB;
    m_slotGetIndex = 0;
}

void SimulatedKeyboard::OnFunctionSlot(std::span<const std::uint8_t> r)
{
    // Byte 2 must be 0x01 and byte 3 a slot from 1 to 10; byte 4 is the slot's key and byte 6 its
    // value.
    const int slot = r[3];
    if (r[2] != 0x01 || slot < 1 || slot > 10) {
        ++m_state.unknownReports;
        return;
    }
    m_state.functionSlotKey[slot] = r[4];
    m_state.functionSlotValue[slot] = r[6];
}

void SimulatedKeyboard::OnMacroChunkFirst(std::span<const std::uint8_t> r)
{
    // A first chunk clears the buffer and puts report bytes 2-7 at its start, restarting any
    // transfer under way.
    m_transfer.fill(0);
    std::copy_n(r.begin() + 2, 6, m_transfer.begin());
    m_transferChunks = 1;
}

void SimulatedKeyboard::OnMacroChunkNext(std::span<const std::uint8_t> r)
{
    // Continuation chunks are refused unless a transfer is under way; -1 marks none.
    if (m_transferChunks < 1 || m_transferChunks >= 28) {
        ++m_state.unknownReports;
        return;
    }
    // Chunk k goes to offset 6k, so the 28th chunk ends at byte 168 and completes the transfer.
    std::copy_n(r.begin() + 2, 6, m_transfer.begin() + 6 * m_transferChunks);
    if (++m_transferChunks < 28)
        return;
    m_transferChunks = -1;
    const int slot = m_transfer[1];
    // Payload byte 0 must be 1 and byte 1 a slot from 1 to 13; byte 2 is the key, and a zero key
    // removes the slot's stored payload.
    if (m_transfer[0] != 1 || slot < 1 || slot > 13) {
        ++m_state.unknownReports;
        return;
    }
    m_state.macroSlotKey[slot] = m_transfer[2];
    if (m_transfer[2] != 0)
        m_state.macroPayloadB[slot] = m_transfer;
    else
        m_state.macroPayloadB.erase(slot);
}

void SimulatedKeyboard::ApplyFeatureLighting(std::span<const std::uint8_t> p)
{
    SimLighting l;
    // p holds report bytes 2-7 or framed command bytes 6-11. The mode is stored one above the wire
    // value, so wire 3 becomes mode 4, which takes a 24-bit colour from p bytes 2, 3 and 5.
    l.mode = p[0] + 1;
    l.colourIndex = p[1];
    l.brightness = p[4];
    if (l.mode == 4) {
        l.colour = p[2] | (p[3] << 8) | (p[5] << 16);
    } else {
        l.direction = p[2];
        l.speed = p[3]; // mode 9 of the feature command carries it unreduced
        l.option = p[5];
    }
    m_state.lighting = l;
}

void SimulatedKeyboard::OnLightingFeature(std::span<const std::uint8_t> r)
{
    ApplyFeatureLighting(r.subspan(2, 6));
}

void SimulatedKeyboard::OnResetFeature(std::span<const std::uint8_t> r)
{
    // Only 0xAA in byte 2 resets.
    if (r[2] == 0xAA)
        FactoryReset();
    else
        ++m_state.unknownReports;
}

void SimulatedKeyboard::OnMusicLevel(std::span<const std::uint8_t> r)
{
    // Bytes 2-4 must be 45 67 89 (hex); bytes 5-7 then set effect, colour and level.
    if (r[2] != 0x45 || r[3] != 0x67 || r[4] != 0x89) {
        ++m_state.unknownReports;
        return;
    }
    m_state.musicEffect = r[5];
    m_state.musicColour = r[6];
    m_state.musicLevel = r[7];
}

void SimulatedKeyboard::OnReadFirmware(std::span<const std::uint8_t>)
{
    // Arms the next GetFeature to return the firmware version.
    m_pendingGet = 0xFD;
}

void SimulatedKeyboard::OnCustomLighting(std::span<const std::uint8_t> r)
{
    // Kept in customSelection apart from the active lighting, with the mode again one above the
    // wire byte.
    if (r[2] != 0xFF) {
        ++m_state.unknownReports;
        return;
    }
    SimLighting l;
    l.mode = r[3] + 1;
    l.brightness = r[4];
    l.speed = r[5];
    l.option = r[7];
    m_state.customSelection = l;
}

void SimulatedKeyboard::OnLightingMode(std::span<const std::uint8_t> r)
{
    // The output form stores the mode as sent, without the +1 of the feature form.
    m_state.lighting.mode = r[3];
}

void SimulatedKeyboard::OnLightingParams(std::span<const std::uint8_t> r)
{
    // Example: flags 0x5A give direction 1, colorful 1 and speed 10; the colour comes
    // little-endian from bytes 4-6.
    const int flags = r[3];
    m_state.lighting.direction = (flags >> 4) & 3;
    m_state.lighting.colorful = (flags & 0x40) ? 1 : 0;
    m_state.lighting.speed = flags & 0x0F;
    m_state.lighting.colour = r[4] | (r[5] << 8) | (r[6] << 16);
    m_state.lighting.brightness = r[7];
}

void SimulatedKeyboard::OnCustomColourChunk(std::span<const std::uint8_t> r)
{
    CopyChunk(m_state.customColours, r);
}

void SimulatedKeyboard::OnKeyMapChunk(std::span<const std::uint8_t> r)
{
    CopyChunk(m_state.keyMap, r);
}

void SimulatedKeyboard::OnMacroSlotChunk(std::span<const std::uint8_t> r)
{
    // Byte 5 is the slot, and the 59 data bytes start at byte 6, filling the 65-byte report.
    const int slot = r[5];
    const std::size_t offset = static_cast<std::size_t>(Offset(r));
    // Offset 1989 ends at 2048 and is accepted; offset 1990 is rejected.
    if (offset + 59 > kSlotDataLimit) {
        ++m_state.unknownReports;
        return;
    }
    std::vector<std::uint8_t>& data = m_state.slotDataA[slot];
    // Offset zero starts the slot anew, so a shorter transfer leaves no old bytes behind; later
    // chunks grow the buffer to cover themselves.
    if (offset == 0)
        data.clear(); // a new transfer for this slot
    if (data.size() < offset + 59)
        data.resize(offset + 59);
    std::copy_n(r.begin() + 6, 59, data.begin() + offset);
}

void SimulatedKeyboard::OnStreamStart(std::span<const std::uint8_t> r)
{
    // Needs F4 01 in bytes 2 and 3.
    if (r[2] == 0xF4 && r[3] == 0x01)
        m_state.streamStarted = true;
    else
        ++m_state.unknownReports;
}

void SimulatedKeyboard::OnStreamChunk(std::span<const std::uint8_t> r)
{
    // A frame counts only when a chunk ends exactly at the end of the colour stream table.
    if (CopyChunk(m_state.colourStream, r))
        ++m_state.streamFrames;
}

void SimulatedKeyboard::OnResetOutput(std::span<const std::uint8_t> r)
{
    // Needs FE AA FF in bytes 2-4.
    if (r[2] == 0xFE && r[3] == 0xAA && r[4] == 0xFF)
        FactoryReset();
    else
        ++m_state.unknownReports;
}

void SimulatedKeyboard::OnFramed(std::span<const std::uint8_t> r)
{
    const std::span<const std::uint8_t> command = r.subspan(5); // after id and marker
    const auto allEqual = [](std::span<const std::uint8_t> bytes, std::uint8_t value) {
        return std::all_of(bytes.begin(), bytes.end(), [value](std::uint8_t b) { return b == value; });
    };
    // Six 0xAA bytes arm a reset and an all-zero 60-byte command performs it; only the zero
    // command disarms, so a lighting command in between leaves the reset armed. The six-0xAA test
    // comes first because its first byte would also match the lighting branch.
    if (allEqual(command.first(6), 0xAA)) {
        m_resetArmed = true;
    } else if (allEqual(command, 0x00)) {
        if (m_resetArmed)
            FactoryReset();
        m_resetArmed = false;
    } else if (command[0] == 0xAA) {
        ApplyFeatureLighting(command.subspan(1, 6));
    } else {
        ++m_state.unknownReports;
    }
}

void SimulatedKeyboard::SetFault(ReportFault fault)
{
    std::lock_guard lock(m_mutex);
    m_fault = std::move(fault);
}

void SimulatedKeyboard::DetachAfter(int count)
{
    std::lock_guard lock(m_mutex);
    // A negative count turns the planned unplug off.
    m_detachAfter = count;
}

void SimulatedKeyboard::CorruptNextFirmwareReply()
{
    std::lock_guard lock(m_mutex);
    m_corruptFirmwareReply = true;
}

void SimulatedKeyboard::SetReplyLength(int length)
{
    std::lock_guard lock(m_mutex);
    // Clamped to 0-8, the size of a feature reply; 0 makes GetFeature copy and return 0 bytes.
    m_replyLength = std::clamp(length, 0, 8);
}

SimulatedKeyboardState SimulatedKeyboard::State() const
{
    std::lock_guard lock(m_mutex);
    return m_state;
}

void SimulatedKeyboard::SetFirmwareVersion(std::uint16_t version)
{
    std::lock_guard lock(m_mutex);
    m_state.firmwareVersion = version;
}

std::optional<SimMacroSlotA> SimulatedKeyboard::MacroSlotA(int slot) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_state.slotDataA.find(slot);
    // At least the repetition and count bytes must be there.
    if (it == m_state.slotDataA.end() || it->second.size() < 2)
        return std::nullopt;
    const std::vector<std::uint8_t>& d = it->second;
    SimMacroSlotA macro;
    macro.repetitions = d[0];
    const std::size_t count = d[1];
    // Events are 3 bytes from byte 2: usage, low, high. Bit 7 of high set means key down with
    // delay ((high & 0x7F) << 8) | low; clear means key up. Example: low 0x10, high 0x81 gives key
    // down with delay 272 ms. The loop stops at the count or when an event would pass the end.
    for (std::size_t i = 0; i < count && 4 + 3 * i < d.size(); ++i) {
        const std::uint8_t low = d[3 + 3 * i];
        const std::uint8_t high = d[4 + 3 * i];
        SimMacroEventA e;
        e.usage = d[2 + 3 * i];
        e.keyUp = !(high & 0x80);
        e.delayMs = e.keyUp ? ((high << 8) | (low & 0x7F)) : (((high & 0x7F) << 8) | low);
        macro.events.push_back(e);
    }
    return macro;
}

std::vector<std::pair<std::uint8_t, std::uint8_t>> SimulatedKeyboard::MacroSlotEventsB(int slot) const
{
    std::lock_guard lock(m_mutex);
    std::vector<std::pair<std::uint8_t, std::uint8_t>> events;
    const auto it = m_state.macroPayloadB.find(slot);
    if (it == m_state.macroPayloadB.end())
        return events;
    // Events are byte pairs from offset 4 until a 00 00 pair or the end of the payload.
    for (std::size_t i = 4; i + 1 < it->second.size(); i += 2) {
        if (it->second[i] == 0 && it->second[i + 1] == 0)
            break;
        events.emplace_back(it->second[i], it->second[i + 1]);
    }
    return events;
}

std::vector<SimulatedReport> SimulatedKeyboard::Log() const
{
    std::lock_guard lock(m_mutex);
    return m_log;
}

void SimulatedKeyboard::ClearLog()
{
    std::lock_guard lock(m_mutex);
    m_log.clear();
}

void SimulatedKeyboard::KeepLog(bool keep)
{
    std::lock_guard lock(m_mutex);
    m_keepLog = keep;
    // Turning the in-memory log off also drops what it holds; the log file is separate.
    if (!keep)
        m_log.clear();
}

bool SimulatedKeyboard::OpenLogFile(const std::string& path)
{
    std::lock_guard lock(m_mutex);
    // Opens in append mode; every accepted report then goes to the file, whether or not KeepLog is
    // on.
    m_logFile.open(path, std::ios::app);
    return m_logFile.is_open();
}

} // namespace platform
