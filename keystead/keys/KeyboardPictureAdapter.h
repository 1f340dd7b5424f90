/*
 * Adapts the Lumo keyboard picture and key function picker to the interfaces the layout loader and
 * key assignments use, so neither needs the control classes. Each override forwards to one control
 * call, converting layout rectangles to Lumo::Rect field by field and int key codes to DWORD. The
 * adapters hold references, so each control has to outlive its adapter. The loader fills the
 * picture (clear, size, image, keys) before assignments tick keys and set tips on it.
 */
#pragma once
#include "devicedesc/DeviceConfig.h"
#include "keys/KeyAssignment.h"
#include "lumo/KeyFuncControl.h"
#include "lumo/KeyboardCtrl.h"

namespace keystead::keys {

// The keyboard picture control as the layout loader fills it and as key assignments mark it.
class KeyboardPictureAdapter : public keystead::devicedesc::LayoutPicture, public AssignmentPicture {
public:
    explicit KeyboardPictureAdapter(Lumo::KeyboardCtrl& picture) : m_picture(picture) {}

    // LayoutPicture
    void ClearItem() override { m_picture.ClearItem(); }
    // Passes the four edges in the same order they are named in the layout rectangle.
    void SetRect(const keystead::devicedesc::LayoutRect& r) override { m_picture.SetRect(Lumo::Rect(r.left, r.top, r.right, r.bottom)); }
    void SetKeyboardImage(const std::wstring& path) override { m_picture.SetKeyboardImage(path); }
    void SetWidthAndHeight(int width, int height) override { m_picture.SetWidthAndHeight(width, height); }
    void AddKeyItem(const std::wstring& name, const std::wstring& desc, int code, const keystead::devicedesc::LayoutRect& r,
                    const std::wstring& icon) override
    {
        // The name and description go in as C strings of the caller's strings, while the icon path
        // is passed as the string itself.
        m_picture.AddKeyItem(name.c_str(), desc.c_str(), Lumo::DWORD(code), Lumo::Rect(r.left, r.top, r.right, r.bottom),
                             icon);
    }

    // AssignmentPicture
    void SetKeyCheck(int keyCode, int checked) override { m_picture.SetKeyCheck(Lumo::DWORD(keyCode), checked); }
    void SetSelectItem(int index) override { m_picture.SetSelectItem(index); }
    void SetTipKey(int keyCode, const std::wstring& text1, const std::wstring& text2) override
    {
        m_picture.SetTipKey(Lumo::DWORD(keyCode), text1, text2);
    }
    void ResetAllItemCheck() override { m_picture.ResetAllItemCheck(); }
    void ResetTipKey() override { m_picture.ResetTipKey(); }
    void UpdateControl() override { m_picture.UpdateControl(1); }

private:
    // Not owned: the adapter refers to the page's control and never copies or deletes it.
    Lumo::KeyboardCtrl& m_picture;
};

// The key function picker as key assignments tick its entries.
class FunctionPickerAdapter : public FunctionPicker {
public:
    explicit FunctionPickerAdapter(Lumo::KeyFuncControl& picker) : m_picker(picker) {}
    void SetItemCheckByItemData(int code, int valueB, int valueC) override
    {
        m_picker.SetItemCheckByItemData(code, valueB, valueC);
    }

private:
    Lumo::KeyFuncControl& m_picker;
};

} // namespace keystead::keys
