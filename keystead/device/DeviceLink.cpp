/*
 * Keeps the registered keyboard identities, opens the matching HID interfaces on Enumerate, and
 * routes every report through one call made under the mutex on either the active configuration
 * interface or the stream interface. Enumerate fills the candidate list and the optional stream
 * candidate. SelectDeviceType narrows which candidates count and clears the cached active index,
 * which ActiveLocked then recomputes by mode preference. OnActive and OnStream return -1 without
 * touching a device when the link is closed or the handle is gone, and keep the device's error
 * text on failure. The feature and write helpers add protocol pauses and one retry around those
 * calls.
 */
#include "device/DeviceLink.h"

#include "device/FeatureCommands.h"

#include <algorithm>
#include <cctype>

namespace keystead::device {
namespace {

// Pauses in milliseconds: 16 before each feature set or get, 10 before retrying a plain or stream
// write, and 32 before retrying a framed one.
constexpr int kFeaturePauseMs = 16;
constexpr int kWriteRetryMs = 10;
constexpr int kFramedRetryMs = 32;

// The part of a reply buffer that a get filled; a backend never gets to claim more.
std::span<const std::uint8_t> Received(const FeatureReport& reply, int got)
{
    // A zero or negative count gives an empty span, and a count above the buffer size is cut to
    // that size.
    return std::span(reply).first(std::min<std::size_t>(reply.size(), got > 0 ? static_cast<std::size_t>(got) : 0));
}

std::string Upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
        [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

} // namespace

DeviceLink::DeviceLink(std::unique_ptr<platform::HidBackend> backend, platform::Clock& clock)
    : m_backend(std::move(backend)), m_clock(clock)
{
}

DeviceLink::~DeviceLink()
{
    // Does nothing when the link was never enumerated or is already closed.
    CloseAll();
}

void DeviceLink::RegisterInterface(int vendorId, int productId, std::wstring productName, int deviceType, int mode,
    std::wstring interfacePattern)
{
    std::lock_guard lock(m_mutex);
    m_registered.push_back(
        {vendorId, productId, std::move(productName), deviceType, mode, std::move(interfacePattern)});
}

void DeviceLink::RegisterIdentity(int vendorId, int productId, const std::wstring& productName, int deviceType,
    int mode, const std::wstring& hidInterface)
{
    // Forwards to RegisterInterface, copying both strings into its by-value parameters.
    RegisterInterface(vendorId, productId, productName, deviceType, mode, hidInterface);
}

std::vector<RegisteredInterface> DeviceLink::RegisteredInterfaces() const
{
    std::lock_guard lock(m_mutex);
    // A copy taken under the lock, so callers can iterate it while others register.
    return m_registered;
}

void DeviceLink::Enumerate()
{
    // Available and Enumerate run before the lock is taken; opening and classifying run under it.
    // Existing candidates are kept, and DetectKeyboard calls CloseAll first so the list starts
    // empty.
    const bool available = m_backend->Available();
    const std::vector<platform::HidInterfaceInfo> devices =
        available ? m_backend->Enumerate() : std::vector<platform::HidInterfaceInfo>{};
    std::lock_guard lock(m_mutex);
    // The link counts as open even when the backend is unavailable or nothing matched, so the
    // primitives then see an open but empty link.
    m_open = true;
    for (const platform::HidInterfaceInfo& d : devices) {
        // Wanted when some registration has the same vendor and product id and either no product
        // name or exactly this product string.
        const bool wanted = std::any_of(m_registered.begin(), m_registered.end(), [&](const RegisteredInterface& r) {
            return r.vendorId == d.vendorId && r.productId == d.productId
                && (r.productName.empty() || r.productName == d.productString);
        });
        if (!wanted)
            continue;
        std::unique_ptr<platform::HidDevice> handle = m_backend->Open(d.path);
        if (!handle)
            continue;
        if (d.usagePage != kVendorUsagePage || d.usage != kVendorUsage)
            continue; // not the configuration interface: closed again
        CandidateInfo info;
        // The position the candidate takes in m_candidates; a stream candidate gets the current
        // count too, though it is not added to the list.
        info.index = static_cast<int>(m_candidates.size());
        info.vendorId = d.vendorId;
        info.productId = d.productId;
        info.path = d.path;
        info.identity = Upper(d.identity);
        info.productString = d.productString;
        info.releaseNumber = d.releaseNumber;
        // Type and mode come from the first registration with the same ids, ignoring the product
        // name.
        const auto reg = std::find_if(m_registered.begin(), m_registered.end(), [&](const RegisteredInterface& r) {
            return r.vendorId == d.vendorId && r.productId == d.productId;
        });
        if (reg != m_registered.end()) {
            info.deviceType = reg->deviceType;
            info.mode = reg->mode;
        }
        // Mode 0 is the one ActiveLocked and ConnectionMode rank first.
        info.preferred = info.mode == 0;
        // A later stream match replaces an earlier one, so at most one stream interface is held.
        if (info.identity.find(kStreamInterfaceMark) != std::string::npos)
            m_stream = Candidate{std::move(info), std::move(handle)};
        else
            m_candidates.push_back(Candidate{std::move(info), std::move(handle)});
    }
}

void DeviceLink::CloseAll()
{
    std::lock_guard lock(m_mutex);
    if (!m_open)
        return;
    // The selected type survives a close; only the cached active index is reset.
    m_open = false;
    m_candidates.clear();
    m_stream.reset();
    m_activeIndex = -1;
}

bool DeviceLink::IsOpen() const
{
    std::lock_guard lock(m_mutex);
    return m_open;
}

bool DeviceLink::OfSelectedType(const Candidate& c) const
{
    // Type 0 matches every candidate.
    return m_selectedType == 0 || c.info.deviceType == m_selectedType;
}

bool DeviceLink::GetCandidates(std::vector<CandidateInfo>& out) const
{
    std::lock_guard lock(m_mutex);
    out.clear();
    // False only when no interface opened at all; true with an empty out when candidates exist but
    // none is of the selected type.
    if (m_candidates.empty())
        return false;
    for (const Candidate& c : m_candidates)
        if (OfSelectedType(c))
            out.push_back(c.info);
    return true;
}

int DeviceLink::FindCandidate(int vendorId, int productId, std::wstring_view productName, int mode) const
{
    std::lock_guard lock(m_mutex);
    for (std::size_t i = 0; i < m_candidates.size(); ++i) {
        const CandidateInfo& c = m_candidates[i].info;
        // The index is into the full list, regardless of the selected type; an empty productName
        // matches any product string.
        if (c.vendorId == vendorId && c.productId == productId && c.mode == mode
            && (productName.empty() || c.productString == productName))
            return static_cast<int>(i);
    }
    return -1;
}

int DeviceLink::ConnectionMode() const
{
    std::lock_guard lock(m_mutex);
    bool has[3] = {false, false, false};
    for (const Candidate& c : m_candidates)
        if (OfSelectedType(c) && c.info.mode >= 0 && c.info.mode <= 2)
            has[c.info.mode] = true;
    // For example, candidates of modes 1 and 2 give 2.
    return has[0] ? 0 : has[2] ? 2 : has[1] ? 1 : -1;
}

DeviceLink::Candidate* DeviceLink::ActiveLocked()
{
    // Caller holds m_mutex. A cached index is reused without rechecking its type, which is why
    // SelectDeviceType and CloseAll reset it.
    if (m_activeIndex >= 0 && m_activeIndex < static_cast<int>(m_candidates.size()))
        return &m_candidates[m_activeIndex];
    // Otherwise caches the first candidate of the selected type with mode 0, then 1, then 2.
    for (int mode : {0, 1, 2}) {
        for (std::size_t i = 0; i < m_candidates.size(); ++i) {
            if (OfSelectedType(m_candidates[i]) && m_candidates[i].info.mode == mode) {
                m_activeIndex = static_cast<int>(i);
                return &m_candidates[i];
            }
        }
    }
    return nullptr;
}

std::optional<CandidateInfo> DeviceLink::ActiveInterface()
{
    std::lock_guard lock(m_mutex);
    const Candidate* c = ActiveLocked();
    return c ? std::optional<CandidateInfo>(c->info) : std::nullopt;
}

std::optional<CandidateInfo> DeviceLink::StreamInterface() const
{
    std::lock_guard lock(m_mutex);
    return m_stream ? std::optional<CandidateInfo>(m_stream->info) : std::nullopt;
}

void DeviceLink::SelectDeviceType(int deviceType)
{
    std::lock_guard lock(m_mutex);
    m_selectedType = deviceType;
    m_activeIndex = -1;
}

int DeviceLink::SelectedDeviceType() const
{
    std::lock_guard lock(m_mutex);
    return m_selectedType;
}

void DeviceLink::RecordError(const platform::HidDevice& device)
{
    // Caller holds m_mutex. Only failed calls land here, so LastError reports the latest failure,
    // not the latest call.
    m_lastError = device.LastError();
}

template <typename Call>
int DeviceLink::OnActive(Call call)
{
    // The lock is held across the whole HID call, so calls from different threads never interleave
    // on a device.
    std::lock_guard lock(m_mutex);
    Candidate* c = m_open ? ActiveLocked() : nullptr;
    if (!c || c->handle->IsGone())
        return -1;
    const int result = call(*c->handle);
    if (result < 0)
        RecordError(*c->handle);
    return result;
}

template <typename Call>
int DeviceLink::OnStream(Call call)
{
    std::lock_guard lock(m_mutex);
    if (!m_open || !m_stream || m_stream->handle->IsGone())
        return -1;
    const int result = call(*m_stream->handle);
    if (result < 0)
        RecordError(*m_stream->handle);
    return result;
}

bool DeviceLink::IsUsable()
{
    std::lock_guard lock(m_mutex);
    Candidate* c = m_open ? ActiveLocked() : nullptr;
    return c && !c->handle->IsGone();
}

std::wstring DeviceLink::LastError() const
{
    std::lock_guard lock(m_mutex);
    return m_lastError;
}

bool DeviceLink::SendFeature(const FeatureReport& report)
{
    if (!IsUsable())
        return false;
    // The pause runs outside the lock, after the check; if the device goes meanwhile, OnActive
    // returns -1 and that result is dropped too.
    m_clock.SleepMs(kFeaturePauseMs);
    OnActive([&](platform::HidDevice& d) { return d.SendFeatureReport(report); });
    return false; // callers ignore the result
}

bool DeviceLink::SendFeatureNow(const FeatureReport& report)
{
    return OnActive([&](platform::HidDevice& d) { return d.SendFeatureReport(report); }) >= 0;
}

bool DeviceLink::ReadSlotTable(SlotTable& table)
{
    if (!IsUsable())
        return false;
    const FeatureReport set = BuildReadSlotTable();
    // The set's result is not checked; the gets run anyway.
    OnActive([&](platform::HidDevice& d) { return d.SendFeatureReport(set); });
    // Gets are numbered 0 to 3 for MergeSlotTableReply, and a failed or empty get leaves its part
    // of the table unmerged. The loop stops once the interface is unusable, but the result stays
    // true.
    for (int get = 0; get < 4 && IsUsable(); ++get) {
        m_clock.SleepMs(kFeaturePauseMs);
        FeatureReport reply = BuildSlotTableGet();
        const int got = OnActive([&](platform::HidDevice& d) { return d.GetFeatureReport(reply); });
        if (got > 0)
            MergeSlotTableReply(table, get, Received(reply, got));
    }
    return true;
}

bool DeviceLink::ReadFirmwareVersion(int& version)
{
    if (!IsUsable())
        return false;
    m_clock.SleepMs(kFeaturePauseMs);
    const FeatureReport set = BuildReadFirmware();
    if (OnActive([&](platform::HidDevice& d) { return d.SendFeatureReport(set); }) < 0)
        return false;
    for (int attempt = 0; attempt < 2 && IsUsable(); ++attempt) {
        m_clock.SleepMs(kFeaturePauseMs);
        FeatureReport reply = BuildFirmwareGet();
        const int got = OnActive([&](platform::HidDevice& d) { return d.GetFeatureReport(reply); });
        // A failed get ends the reading, and the result stays true because the set went out.
        if (got < 0)
            break;
        const std::span<const std::uint8_t> bytes = Received(reply, got);
        // The second reply is taken as it comes; the first only when it carries the report id.
        if (attempt == 1 || (got > 0 && reply[0] == kFeatureReportId)) {
            // An unparsable reply still ends the loop, with version unchanged.
            if (const auto parsed = ParseFirmwareVersion(bytes))
                version = *parsed;
            break;
        }
    }
    return true;
}

int DeviceLink::Output(std::span<const std::uint8_t> report, bool stream)
{
    const auto write = [&](platform::HidDevice& d) {
        // Pad to the interface's output report length when that is longer.
        const std::size_t length = d.OutputReportLength();
        // A report at least as long as the interface's length goes out unchanged, not cut.
        if (length <= report.size())
            return d.Write(report);
        std::vector<std::uint8_t> padded(report.begin(), report.end());
        padded.resize(length, 0);
        return d.Write(padded);
    };
    // The padding runs inside the locked call because the length belongs to the chosen device.
    return stream ? OnStream(write) : OnActive(write);
}

bool DeviceLink::WriteReport(const OutputReport& report)
{
    if (Output(report, false) >= 0)
        return true;
    // A keyboard that has left fails at once, without the 10 ms wait.
    if (!IsUsable())
        return false;
    m_clock.SleepMs(kWriteRetryMs);
    return Output(report, false) >= 0;
}

bool DeviceLink::StreamUsable() const
{
    std::lock_guard lock(m_mutex);
    return m_open && m_stream && !m_stream->handle->IsGone();
}

bool DeviceLink::WriteStreamReport(const OutputReport& report)
{
    if (!IsOpen())
        return false;
    bool written = Output(report, true) >= 0;
    if (!written && StreamUsable()) {
        m_clock.SleepMs(kWriteRetryMs);
        written = Output(report, true) >= 0;
    }
    // Updated after every attempt on an open link, written or not; a closed link returns above
    // without touching it.
    m_lastStreamMicros = m_clock.NowMicros();
    return written;
}

bool DeviceLink::WriteFramedReport(const FramedPayload& payload)
{
    // Zero-filled, with the output id in byte 0 and the payload from byte 1, so the payload must
    // be at least one byte shorter than OutputReport.
    OutputReport report{};
    report[0] = kOutputReportId;
    std::copy(payload.begin(), payload.end(), report.begin() + 1);
    if (Output(report, false) >= 0)
        return true;
    if (!IsUsable())
        return false;
    m_clock.SleepMs(kFramedRetryMs);
    return Output(report, false) >= 0;
}

std::unique_ptr<platform::DeviceWatcher> DeviceLink::MakeWatcher()
{
    // A new watcher from the backend on each call; the caller owns it.
    return m_backend->MakeWatcher();
}

} // namespace keystead::device
