/*
 * Keeps a profile's normal-layer key assignments in step across the store, the keyboard picture,
 * the function picker and the execution layer's table. ApplyKeyAssignment saves one key and then
 * marks or clears it, while ShowKeyAssignments redraws every mark and tip from the store. Both
 * label tips through TipTexts, and ApplyKeyAssignment ends by handing the whole layer to the sink.
 */
#include "keys/KeyAssignment.h"

#include "keycodes/KeyFunction.h"
#include "macros/MacroModel.h"
#include "base/Language.h"
#include "store/DataStore.h"

using keystead::base::GetCurrentLanguageId;
using keystead::base::GetLanguageText;
using keystead::macros::GetMacroDisplayName;
using keystead::macros::kMacroStemText;
using keystead::store::DataStore;
using keystead::store::KeyMacroData;

namespace keystead::keys {

namespace KeyKind = keystead::keycodes::KeyKind;
using keystead::keycodes::KeyTipLabelText;
using keystead::keycodes::kNormalLayer;

KeyAssignments::KeyAssignments(DataStore& store, AssignmentPicture& picture, FunctionPicker& picker,
                               KeyTableSink& sink)
    : m_store(store), m_picture(picture), m_picker(picker), m_sink(sink)
{
}

// A kind whose label number is 0 gets no tip; a disabled key shows only the first line, a macro
// its display name, and any other kind its stored description.
bool KeyAssignments::TipTexts(const KeyMacroData& record, std::wstring& text1, std::wstring& text2)
{
    const int label = KeyTipLabelText(record.macro_type);
    if (label == 0)
        return false;
    text1 = GetLanguageText(label);
    if (record.macro_type == KeyKind::Disabled)
        text2.clear();
    else if (record.macro_type == KeyKind::Macro)
        text2 = GetMacroDisplayName(record.macro_desc, GetCurrentLanguageId(), GetLanguageText(kMacroStemText));
    else
        text2 = record.macro_desc;
    return true;
}

int KeyAssignments::ApplyKeyAssignment(KeyMacroData record, int profile, int keyCode)
{
    record.profile = profile;
    record.fn_layer = kNormalLayer;
    record.key_code = keyCode;
    const int result = m_store.SaveKeyAssignment(record);
    // A result below 1, as for the default record the restore command passes, clears the key's
    // tip, mark and selection, and the picker tick.
    if (result < 1) {
        m_picture.SetTipKey(keyCode, L"", L"");
        m_picture.SetKeyCheck(keyCode, 0);
        m_picture.SetSelectItem(-1);
        m_picture.UpdateControl();
        m_picker.SetItemCheckByItemData(0, 0, 0);
    } else {
        m_picture.SetKeyCheck(keyCode, 1);
        m_picture.UpdateControl();
        std::wstring text1, text2;
        if (TipTexts(record, text1, text2))
            m_picture.SetTipKey(keyCode, text1, text2);
        // Only key code kinds tick the picker, by their three values.
        if (record.macro_type == KeyKind::Key || record.macro_type == KeyKind::KeyHigh)
            m_picker.SetItemCheckByItemData(record.macro_value, record.macro_value2, record.macro_value3);
    }
    // Runs on both branches so the execution layer also learns of a restored key.
    RefreshKeyTable(profile);
    return result;
}

void KeyAssignments::ShowKeyAssignments(int profile)
{
    // Everything is cleared first so keys no longer assigned lose their marks; one repaint follows
    // the loop.
    m_picker.SetItemCheckByItemData(0, 0, 0);
    m_picture.ResetAllItemCheck();
    m_picture.ResetTipKey();
    std::vector<KeyMacroData> rows;
    m_store.GetLayerAssignments(profile, kNormalLayer, rows);
    for (const KeyMacroData& row : rows) {
        m_picture.SetKeyCheck(row.key_code, 1);
        std::wstring text1, text2;
        if (TipTexts(row, text1, text2))
            m_picture.SetTipKey(row.key_code, text1, text2);
    }
    m_picture.UpdateControl();
}

void KeyAssignments::RefreshKeyTable(int profile)
{
    std::vector<KeyMacroData> rows;
    m_store.GetLayerAssignments(profile, kNormalLayer, rows);
    m_sink.RefreshKeyTable(profile, rows);
}

} // namespace keystead::keys
