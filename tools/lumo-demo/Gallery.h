#pragma once
#include "lumo/MDialog.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The gallery: one window that shows the library's controls in each of their states.
// Each family of controls adds its own section from its own source file.
namespace Demo {

class GalleryDialog;

struct GallerySection {
    std::wstring title;
    int column = 0; // 0, 1 or 2
    int order = 0;  // top to bottom within the column
    int height = 100;
    std::function<void(GalleryDialog&, Lumo::Rect area)> build;
};

std::vector<GallerySection>& GallerySections();
struct RegisterSection {
    explicit RegisterSection(GallerySection section) { GallerySections().push_back(std::move(section)); }
};

// A control kept in one state for the picture: it takes no input, so the state stays.
template <class T>
class Pinned : public T {
public:
    using T::T;
    T* Pin(int state)
    {
        this->m_state = state;
        this->m_response = 0;
        this->UpdateControl(1);
        return this;
    }
};

class GalleryDialog : public Lumo::MDialog {
public:
    static constexpr int kColumns = 3;
    static constexpr int kColumnWidth = 440;
    static constexpr int kMargin = 20;
    static constexpr int kTop = 56;
    static constexpr int kSectionGap = 18;
    static constexpr int kWidth = kMargin * 2 + kColumns * kColumnWidth + (kColumns - 1) * 20;
    static constexpr int kHeight = 940;

    int closeAfterMs = 0;
    std::wstring shotPath;

    void InitUI(Lumo::Rect client) override;
    int OnInitDialog() override;
    int OnMessage(Lumo::UINT id, Lumo::UINT code, Lumo::UINT wParam, Lumo::LPARAM lParam) override;
    void OnTimer(Lumo::UINT id) override;

    Lumo::UINT NextId() { return m_nextId++; }
    // A control by class name with the next id.
    Lumo::MControl* Make(const wchar_t* className, Lumo::Rect rect, const wchar_t* title = nullptr, int visible = 1,
                           int enabled = 1);
    template <class T, class... Args>
    T* Add(Args&&... args)
    {
        return static_cast<T*>(
            m_pm.AddControl(std::make_unique<T>(this, NextId(), std::forward<Args>(args)...), 1));
    }
    // A small grey caption.
    void Label(Lumo::Rect rect, const wchar_t* text, int size = 12, Lumo::ARGB color = 0xFF9AA7B6);
    // The column captions "normal", "hover", "pressed", "disabled" from x, step apart.
    void StateHeader(int x, int y, int step, int count = 4);

private:
    Lumo::UINT m_nextId = 100;
    Lumo::MControl* m_status = nullptr;
};

// Runs the gallery; returns the process exit code.
int RunGallery(int closeAfterMs, const char* shotPath, Lumo::Point hover);

} // namespace Demo
