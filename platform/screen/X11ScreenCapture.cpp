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
    explicit X11ScreenCapture(Display* display) : display_(display), root_(DefaultRootWindow(display))
    {
        useShm_ = XShmQueryExtension(display_);
    }
    ~X11ScreenCapture() override
    {
        Release();
        XCloseDisplay(display_);
    }

    bool Capture(ScreenGrid& grid) override
    {
        XWindowAttributes attrs{};
        if (!XGetWindowAttributes(display_, root_, &attrs) || attrs.width <= 0 || attrs.height <= 0)
            return false;
        if (attrs.width != width_ || attrs.height != height_) {
            Release();
            width_ = attrs.width;
            height_ = attrs.height;
            if (useShm_ && !CreateShared(attrs))
                useShm_ = false;
        }
        XImage* image = nullptr;
        if (useShm_) {
            if (!XShmGetImage(display_, root_, shared_, 0, 0, AllPlanes))
                return false;
            image = shared_;
        } else {
            image = XGetImage(display_, root_, 0, 0, width_, height_, AllPlanes, ZPixmap);
            if (!image)
                return false;
        }
        const bool ok = image->bits_per_pixel == 32;
        if (ok)
            ReduceScreen(reinterpret_cast<const std::uint32_t*>(image->data), width_, height_,
                image->bytes_per_line / 4, grid);
        if (image != shared_)
            XDestroyImage(image);
        return ok;
    }

private:
    bool CreateShared(const XWindowAttributes& attrs)
    {
        shared_ = XShmCreateImage(display_, attrs.visual, attrs.depth, ZPixmap, nullptr, &shm_, width_, height_);
        if (!shared_)
            return false;
        shm_.shmid = shmget(IPC_PRIVATE, std::size_t(shared_->bytes_per_line) * shared_->height, IPC_CREAT | 0600);
        if (shm_.shmid < 0) {
            XDestroyImage(shared_);
            shared_ = nullptr;
            return false;
        }
        shm_.shmaddr = shared_->data = static_cast<char*>(shmat(shm_.shmid, nullptr, 0));
        shm_.readOnly = False;
        const bool attached = shm_.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(display_, &shm_);
        XSync(display_, False);
        shmctl(shm_.shmid, IPC_RMID, nullptr); // goes once both sides detach
        if (!attached) {
            if (shm_.shmaddr != reinterpret_cast<char*>(-1))
                shmdt(shm_.shmaddr);
            shared_->data = nullptr;
            XDestroyImage(shared_);
            shared_ = nullptr;
            return false;
        }
        attached_ = true;
        return true;
    }

    void Release()
    {
        if (!shared_)
            return;
        if (attached_) {
            XShmDetach(display_, &shm_);
            XSync(display_, False);
            shmdt(shm_.shmaddr);
            attached_ = false;
        }
        shared_->data = nullptr;
        XDestroyImage(shared_);
        shared_ = nullptr;
    }

    Display* display_;
    Window root_;
    bool useShm_ = false;
    XShmSegmentInfo shm_{};
    XImage* shared_ = nullptr;
    bool attached_ = false;
    int width_ = 0;
    int height_ = 0;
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
