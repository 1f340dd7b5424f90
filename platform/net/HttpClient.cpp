/*
 * Downloads over libcurl for HttpClient, following redirects by hand so each hop's target scheme
 * can be checked. A Transfer owns one easy handle, runs each hop with curl_easy_perform, and hands
 * the final 2xx body in blocks of kBlockSize to a ResponseSink: TextSink keeps the bytes in
 * memory, and FileSink writes them to a newly created file and reports progress to a WindowPoster
 * through Progress. The curl callbacks OnHeader, OnData and OnProgress only set flags (m_redirect,
 * m_failed, m_cancelled, m_opened), and Run reads those flags after each perform to choose the
 * result. Init must succeed before Run. The continue and stopped atomics are references to
 * HttpClient's members, so the client must outlive the transfer.
 */
#include "platform/net/HttpClient.h"

#include "platform/text/TextCodec.h"
#include "platform/instance/WindowPoster.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <curl/curl.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <string_view>
#include <unistd.h>

namespace platform {

namespace {

// Bodies of redirect answers are thrown away, but not without end.
constexpr uint64_t kMaxRedirectBody = 64 * 1024;

// curl_global_init must not run concurrently with other curl calls; call_once runs it exactly once
// per process even when downloads start on several threads.
void InitCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// Lower-case scheme of an absolute address, empty when it has none.
std::string SchemeOf(const std::string& address)
{
    std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
    char* scheme = nullptr;
    if (!url || curl_url_set(url.get(), CURLUPART_URL, address.c_str(), 0) != CURLUE_OK
        || curl_url_get(url.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK)
        return {};
    std::string text(scheme);
    curl_free(scheme);
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool IsRedirectAllowed(const std::string& from, const std::string& to)
{
    const std::string target = SchemeOf(to);
    if (target == "https")
        return true;
    return target == "http" && SchemeOf(from) == "http";
}

// What becomes of an answer's body.
class ResponseSink {
public:
    virtual ~ResponseSink() = default;
    // The final answer's headers are in (status 2xx). False refuses the answer.
    virtual bool Opened(uint64_t contentLength) = 0;
    // One read of up to kBlockSize bytes. False breaks the transfer off as failed.
    virtual bool Block(const char* data, size_t size) = 0;
};

// Posts only changed values, capped at 100. m_last starts at -1, so the first Set(0) is posted.
class Progress {
public:
    explicit Progress(WindowPoster* window) : m_window(window) {}
    void Set(int value)
    {
        value = std::min(value, 100);
        if (m_window && value != m_last) {
            m_last = value;
            m_window->Post(HttpClient::kProgressMessage, 0, value);
        }
    }

private:
    WindowPoster* m_window;
    int m_last = -1;
};

// One request with its redirects, delivering the final body in blocks of kBlockSize.
class Transfer {
public:
    using Clock = std::chrono::steady_clock;

    // A deadline of time_point::max() means no overall limit; DownloadToFile relies on that.
    Transfer(const HttpOptions& options, std::atomic<bool>& keepGoing, const std::atomic<bool>& stopped, uint64_t cap,
             Clock::time_point deadline = Clock::time_point::max())
        : m_options(options), m_continue(keepGoing), m_stopped(stopped), m_cap(cap), m_deadline(deadline)
    {
    }

    // FOLLOWLOCATION is 0, so curl stops at each redirect and Run checks the next target itself.
    // NOPROGRESS 0 is required for the XFERINFOFUNCTION to be called at all. If appending a header
    // fails, the partial list is freed here; on success the list is owned by m_headers for as long
    // as the handle uses it.
    bool Init()
    {
        InitCurlOnce();
        m_curl.reset(curl_easy_init());
        if (!m_curl)
            return false;
        curl_slist* headers = nullptr;
        for (const char* h : { "Accept: */*", "Cache-Control: no-cache", "Pragma: no-cache" }) {
            curl_slist* next = curl_slist_append(headers, h);
            if (!next) {
                curl_slist_free_all(headers);
                return false;
            }
            headers = next;
        }
        m_headers.reset(headers);
        CURL* c = m_curl.get();
        bool ok = curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK
            && curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK
            && curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK
            && curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK
            && curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK
            && curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L) == CURLE_OK
            && curl_easy_setopt(c, CURLOPT_USERAGENT, m_options.userAgent.c_str()) == CURLE_OK
            && curl_easy_setopt(c, CURLOPT_HTTPHEADER, m_headers.get()) == CURLE_OK
            && curl_easy_setopt(c, CURLOPT_BUFFERSIZE, static_cast<long>(HttpClient::kBlockSize)) == CURLE_OK
            && curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, static_cast<long>(m_options.connectTimeout.count())) == CURLE_OK
            && curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader) == CURLE_OK
            && curl_easy_setopt(c, CURLOPT_HEADERDATA, this) == CURLE_OK
            && curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Transfer::OnData) == CURLE_OK
            && curl_easy_setopt(c, CURLOPT_WRITEDATA, this) == CURLE_OK
            && curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &Transfer::OnProgress) == CURLE_OK
            && curl_easy_setopt(c, CURLOPT_XFERINFODATA, this) == CURLE_OK
            && curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L) == CURLE_OK;
        if (ok && !m_options.caFile.empty())
            ok = curl_easy_setopt(c, CURLOPT_CAINFO, m_options.caFile.c_str()) == CURLE_OK;
        return ok;
    }

    // Makes at most maxRedirects + 1 requests. The per-answer state is reset at the start of each
    // hop, and one deadline spans all hops.
    int Run(std::string address, ResponseSink& sink)
    {
        m_sink = &sink;
        for (int hop = 0; hop <= m_options.maxRedirects; ++hop) {
            m_redirect = false;
            m_sawLocation = false;
            m_redirectBody = 0;
            m_lastReceived = 0;
            m_lastActivity = Clock::now();
            m_windowStart = m_lastActivity;
            m_windowReceived = 0;
            if (m_stopped || !SetTimeLeft() || curl_easy_setopt(m_curl.get(), CURLOPT_URL, address.c_str()) != CURLE_OK)
                return HttpClient::kFailed;
            const CURLcode rc = curl_easy_perform(m_curl.get());
            // Cancellation is tested before rc, because an abort from a callback makes perform
            // return an error code.
            if (m_cancelled)
                return HttpClient::kCancelled;
            if (rc != CURLE_OK || m_failed)
                return HttpClient::kFailed;
            // The final short block is handed over only after a successful perform. On failure or
            // cancellation it stays unsent.
            if (!m_redirect) {
                if (!m_opened)
                    return HttpClient::kFailed;
                // The last, short read.
                if (!m_block.empty() && !m_sink->Block(m_block.data(), m_block.size()))
                    return HttpClient::kFailed;
                return HttpClient::kDone;
            }
            // CURLINFO_REDIRECT_URL gives the absolute target that curl would have followed, even
            // though following is off.
            char* next = nullptr;
            if (curl_easy_getinfo(m_curl.get(), CURLINFO_REDIRECT_URL, &next) != CURLE_OK || !next)
                return HttpClient::kFailed;
            std::string target(next);
            if (!IsRedirectAllowed(address, target))
                return HttpClient::kFailed;
            address = std::move(target);
        }
        // With maxRedirects 10, an eleventh redirect answer ends the loop here as a failure.
        return HttpClient::kFailed;
    }

private:
    // Gives the next request what is left until the deadline; false when nothing is.
    bool SetTimeLeft()
    {
        if (m_deadline == Clock::time_point::max())
            return true;
        // With 59,500 ms left, the hop gets CURLOPT_TIMEOUT_MS 59500. Zero or less left fails the
        // hop before it is sent.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - Clock::now()).count();
        return left > 0 && curl_easy_setopt(m_curl.get(), CURLOPT_TIMEOUT_MS, static_cast<long>(left)) == CURLE_OK;
    }

    // Only text is lower-cased, so prefix must already be lower case.
    static bool StartsWithNoCase(std::string_view text, std::string_view prefix)
    {
        if (text.size() < prefix.size())
            return false;
        for (size_t i = 0; i < prefix.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
                return false;
        return true;
    }

    // curl calls this once per header line, including the status line of every answer, 1xx interim
    // ones too. A status line clears m_sawLocation, so a Location seen in an earlier answer does
    // not count for a later one. The blank line ends the headers, and returning 0 there makes curl
    // abort.
    static size_t OnHeader(char* data, size_t size, size_t count, void* user)
    {
        auto* self = static_cast<Transfer*>(user);
        const size_t length = size * count;
        const std::string_view line(data, length);
        if (StartsWithNoCase(line, "http/"))
            self->m_sawLocation = false;
        else if (StartsWithNoCase(line, "location:"))
            self->m_sawLocation = true;
        if (line != "\r\n" && line != "\n")
            return length;
        return self->HeadersDone() ? length : 0;
    }

    // 1xx answers pass through and their final answer follows. A redirect status counts only when
    // a Location header came with it. Any other status outside 2xx fails.
    bool HeadersDone()
    {
        long status = 0;
        curl_easy_getinfo(m_curl.get(), CURLINFO_RESPONSE_CODE, &status);
        if (status >= 100 && status < 200)
            return true;
        if ((status == 301 || status == 302 || status == 303 || status == 307 || status == 308) && m_sawLocation) {
            m_redirect = true;
            return true;
        }
        if (status < 200 || status >= 300) {
            m_failed = true;
            return false;
        }
        curl_off_t length = -1;
        curl_easy_getinfo(m_curl.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        // curl reports -1 when the length is unknown; 0 is then passed on, and the cap is enforced
        // byte by byte in Take instead.
        const uint64_t known = length > 0 ? static_cast<uint64_t>(length) : 0;
        if (known > m_cap || !m_sink->Opened(known)) {
            m_failed = true;
            return false;
        }
        m_opened = true;
        return true;
    }

    // Returning fewer bytes than were given makes curl abort the transfer with a write error.
    static size_t OnData(char* data, size_t size, size_t count, void* user)
    {
        auto* self = static_cast<Transfer*>(user);
        const size_t length = size * count;
        return self->Take(data, length) ? length : 0;
    }

    bool Take(const char* data, size_t length)
    {
        // A redirect answer's body is counted and dropped, allowed up to 64 KiB.
        if (m_redirect) {
            m_redirectBody += length;
            m_failed = m_redirectBody > kMaxRedirectBody;
            return !m_failed;
        }
        // m_total never exceeds m_cap, because it only grows after this check passes, so m_cap -
        // m_total cannot wrap.
        if (!m_opened || length > m_cap - m_total) {
            m_failed = true;
            return false;
        }
        m_total += length;
        // With 8000 bytes buffered and 5000 arriving, 2240 fill the block, the block is flushed
        // and cleared, and the other 2760 are buffered before the loop breaks.
        while (length > 0) {
            const size_t take = std::min(length, HttpClient::kBlockSize - m_block.size());
            m_block.append(data, take);
            data += take;
            length -= take;
            if (m_block.size() < HttpClient::kBlockSize)
                break;
            if (!m_sink->Block(m_block.data(), m_block.size())) {
                m_failed = true;
                return false;
            }
            m_block.clear();
            // The continue flag is read only after a full block is handed over, so Cancel takes
            // effect at a block boundary.
            if (!m_continue) {
                m_cancelled = true;
                return false;
            }
        }
        return true;
    }

    // Called often while data flows and about once a second while it does not.
    static int OnProgress(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t)
    {
        // A nonzero return aborts perform. Stopping for good counts as a failure, and a cleared
        // continue flag counts as a cancellation.
        auto* self = static_cast<Transfer*>(user);
        if (self->m_stopped) {
            self->m_failed = true;
            return 1;
        }
        if (!self->m_continue) {
            self->m_cancelled = true;
            return 1;
        }
        if (self->TooSlow(received)) {
            self->m_failed = true;
            return 1;
        }
        return 0;
    }

    // No byte for the stall timeout, or too few for the minimum speed over a whole window.
    bool TooSlow(curl_off_t received)
    {
        // received is curl's byte count for the current hop, which is why Run resets
        // m_lastReceived and the window for each hop.
        const auto now = Clock::now();
        if (received != m_lastReceived) {
            m_lastReceived = received;
            m_lastActivity = now;
        } else if (now - m_lastActivity > m_options.stallTimeout) {
            return true;
        }
        const auto window = m_options.minSpeedWindow;
        if (window.count() <= 0 || now - m_windowStart < window)
            return false;
        // With minSpeed 1024 and a 30000 ms window, at least 30720 bytes must arrive per window.
        const auto wanted = static_cast<curl_off_t>(m_options.minSpeed * static_cast<uint64_t>(window.count()) / 1000);
        if (received - m_windowReceived < wanted)
            return true;
        m_windowStart = now;
        m_windowReceived = received;
        return false;
    }

    const HttpOptions& m_options;
    std::atomic<bool>& m_continue;
    const std::atomic<bool>& m_stopped;
    const uint64_t m_cap;
    const Clock::time_point m_deadline;
    std::unique_ptr<CURL, CurlDeleter> m_curl;
    std::unique_ptr<curl_slist, SlistDeleter> m_headers;
    ResponseSink* m_sink = nullptr;
    std::string m_block;
    uint64_t m_total = 0;
    uint64_t m_redirectBody = 0;
    curl_off_t m_lastReceived = 0;
    Clock::time_point m_lastActivity;
    curl_off_t m_windowReceived = 0;
    Clock::time_point m_windowStart;
    bool m_redirect = false;
    bool m_sawLocation = false;
    bool m_opened = false;
    bool m_failed = false;
    bool m_cancelled = false;
};

// Accepts every answer. Its size is bounded only by the cap that Transfer enforces.
class TextSink final : public ResponseSink {
public:
    bool Opened(uint64_t) override { return true; }
    bool Block(const char* data, size_t size) override
    {
        m_bytes.append(data, size);
        return true;
    }
    const std::string& Bytes() const { return m_bytes; }

private:
    std::string m_bytes;
};

class FileSink final : public ResponseSink {
public:
    FileSink(std::string path, Progress& progress) : m_path(std::move(path)), m_progress(progress) {}
    ~FileSink() override { Discard(); }
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;

    // The old file is unlinked and a new one is created with O_EXCL. Progress reaches 8 once the
    // answer is accepted and 10 once the file exists.
    bool Opened(uint64_t contentLength) override
    {
        m_progress.Set(8);
        if (unlink(m_path.c_str()) != 0 && errno != ENOENT)
            return false;
        // O_EXCL: never write through a link that appeared in the meantime.
        m_fd = open(m_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (m_fd < 0)
            return false;
        m_progress.Set(10);
        // For 1,048,576 bytes this gives 102 blocks. An unknown length, or one below 10240, gives
        // 0 and no per-block progress.
        m_blocks = contentLength / HttpClient::kBlockSize;
        return true;
    }

    bool Block(const char* data, size_t size) override
    {
        while (size > 0) {
            // Loops over short writes and EINTR. A write of 0 bytes is treated as failure.
            const ssize_t written = write(m_fd, data, size);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return false;
            data += written;
            size -= static_cast<size_t>(written);
        }
        ++m_blocksRead;
        // Block 51 of 102 posts 10 + 4590 / 102 = 55. A last short block beyond the expected count
        // is capped at 100 by Progress.
        if (m_blocks != 0)
            m_progress.Set(static_cast<int>(10 + (90 * m_blocksRead) / m_blocks));
        return true;
    }

    // Closes the finished file; false when it could not be completed.
    bool Keep()
    {
        // m_fd is cleared first, so the later Discard in the destructor neither closes the
        // descriptor again nor unlinks a kept file. close can report a failed write, and then the
        // file is removed.
        const int fd = m_fd;
        m_fd = -1;
        if (fd < 0 || close(fd) != 0) {
            unlink(m_path.c_str());
            return false;
        }
        return true;
    }

    // Acts only while a descriptor is open, so after Keep the file is left alone.
    void Discard()
    {
        if (m_fd >= 0) {
            close(m_fd);
            m_fd = -1;
            unlink(m_path.c_str());
        }
    }

private:
    std::string m_path;
    Progress& m_progress;
    int m_fd = -1;
    uint64_t m_blocks = 0;
    uint64_t m_blocksRead = 0;
};

} // namespace

HttpClient::HttpClient() = default;

HttpClient::HttpClient(HttpOptions options) : m_options(std::move(options)) {}

int HttpClient::DownloadText(const std::wstring& address, std::wstring& text)
{
    // The flag is set again here, so a Cancel made before the call has no effect.
    m_continue = true;
    Transfer transfer(m_options, m_continue, m_stopped, m_options.maxTextBytes,
                      std::chrono::steady_clock::now() + m_options.textDeadline);
    if (!transfer.Init())
        return kNoSession;
    TextSink sink;
    const int result = transfer.Run(ToUtf8(address), sink);
    if (result == kDone || result == kCancelled)
        text = FromUtf8(sink.Bytes());
    return result;
}

int HttpClient::DownloadToFile(const std::wstring& address, const std::wstring& path, WindowPoster* window)
{
    m_continue = true;
    Progress progress(window);
    progress.Set(0);
    // No deadline: large files are bounded by the stall and minimum-speed checks instead.
    Transfer transfer(m_options, m_continue, m_stopped, m_options.maxFileBytes);
    if (!transfer.Init())
        return kNoSession;
    progress.Set(2);
    FileSink sink(ToUtf8(path), progress);
    int result = transfer.Run(ToUtf8(address), sink);
    // kDone only counts once the file closes cleanly. For any other result, FileSink's destructor
    // removes the partial file.
    if (result == kDone && !sink.Keep())
        result = kFailed;
    if (result != kDone)
        return result;
    progress.Set(100);
    return result;
}

} // namespace platform
