/*
 * Reads the root window of an X display into an XImage, through an MIT-SHM segment when the server
 * offers it and XGetImage otherwise, then hands the pixels to ReduceScreen. The shared image
 * matches the root window's size and is rebuilt through Release and CreateShared whenever that
 * size changes. If setting it up fails, shared memory is switched off for the rest of the object's
 * life. The destructor releases the segment before closing the display connection it is attached
 * to.
 */
#include "platform/screen/ScreenCapture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <vector>

namespace platform {
namespace {

class X11ScreenCapture : public ScreenCapture {
public:
    explicit X11ScreenCapture(Display* display) : m_display(display), m_root(DefaultRootWindow(display))
    {
        m_useShm = XShmQueryExtension(m_display);
    }
    ~X11ScreenCapture() override
    {
        Release();
        XCloseDisplay(m_display);
    }

    bool Capture(ScreenGrid& grid) override
    {
        XWindowAttributes attrs{};
        if (!XGetWindowAttributes(m_display, m_root, &attrs) || attrs.width <= 0 || attrs.height <= 0)
            return false;
        // On the first call m_width and m_height are 0, so the shared image is created here.
        if (attrs.width != m_width || attrs.height != m_height) {
            Release();
            m_width = attrs.width;
            m_height = attrs.height;
            if (m_useShm && !CreateShared(attrs))
                m_useShm = false;
        }
        XImage* image = nullptr;
        if (m_useShm) {
            if (!XShmGetImage(m_display, m_root, m_shared, 0, 0, AllPlanes))
                return false;
            image = m_shared;
        } else {
            image = XGetImage(m_display, m_root, 0, 0, m_width, m_height, AllPlanes, ZPixmap);
            if (!image)
                return false;
        }
        // Only 32 bits per pixel matches ReduceScreen's input; any other format returns false with
        // the grid untouched. bytes_per_line / 4 turns the row pitch into a stride in pixels.
        const bool ok = image->bits_per_pixel == 32;
        if (ok)
            ReduceScreen(reinterpret_cast<const std::uint32_t*>(image->data), m_width, m_height,
                image->bytes_per_line / 4, grid);
        // The shared image is kept for the next capture; only an XGetImage result is freed here.
        if (image != m_shared)
            XDestroyImage(image);
        return ok;
    }

private:
    bool CreateShared(const XWindowAttributes& attrs)
    {
        m_shared = XShmCreateImage(m_display, attrs.visual, attrs.depth, ZPixmap, nullptr, &m_shm, m_width, m_height);
        if (!m_shared)
            return false;
        m_shm.shmid = shmget(IPC_PRIVATE, std::size_t(m_shared->bytes_per_line) * m_shared->height, IPC_CREAT | 0600);
        if (m_shm.shmid < 0) {
            XDestroyImage(m_shared);
            m_shared = nullptr;
            return false;
        }
        // shmat returns (void*)-1 on failure, which is checked below before the server is asked to
        // attach.
        m_shm.shmaddr = m_shared->data = static_cast<char*>(shmat(m_shm.shmid, nullptr, 0));
        m_shm.readOnly = False;
        const bool attached = m_shm.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(m_display, &m_shm);
        // XSync makes the server finish the attach before the segment is marked for removal.
        XSync(m_display, False);
        shmctl(m_shm.shmid, IPC_RMID, nullptr); // goes once both sides detach
        if (!attached) {
            if (m_shm.shmaddr != reinterpret_cast<char*>(-1))
                shmdt(m_shm.shmaddr);
            // data points into the segment rather than memory Xlib allocated, so it is cleared
            // before XDestroyImage, which would free it.
            m_shared->data = nullptr;
            XDestroyImage(m_shared);
            m_shared = nullptr;
            return false;
        }
        m_attached = true;
        return true;
    }

    void Release()
    {
        if (!m_shared)
            return;
        if (m_attached) {
            // The server detaches first, and XSync waits for that before this process unmaps the
            // segment.
            XShmDetach(m_display, &m_shm);
            XSync(m_display, False);
            shmdt(m_shm.shmaddr);
            m_attached = false;
        }
        m_shared->data = nullptr;
        XDestroyImage(m_shared);
        m_shared = nullptr;
    }

    Display* m_display;
    Window m_root;
    bool m_useShm = false;
    XShmSegmentInfo m_shm{};
    XImage* m_shared = nullptr;
    bool m_attached = false;
    int m_width = 0;
    int m_height = 0;
};

} // namespace

std::unique_ptr<ScreenCapture> OpenX11ScreenCapture()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return nullptr;
    return std::make_unique<X11ScreenCapture>(display);
}

} // namespace platform
