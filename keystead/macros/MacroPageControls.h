#pragma once
#include "macros/MacroPageIds.h"

#include <vector>

namespace Lumo {
class CRadioButton;
class CRecordList;
class DListBox;
class MButton;
class MComboBox;
class MControl;
class MEdit;
class MTabLayout;
} // namespace Lumo

namespace keystead::macros {

// The controls of the macro page in their container: made, placed and titled here; the page
// acts on them.
struct MacroPageControls : MacroPageIds {
    // Makes every control; false when the container could not make one (the page stays inert).
    bool Create(Lumo::MTabLayout& container);
    // Three panels side by side: the macro list, the events, the insert and recording settings.
    void Place();
    // The titles and tooltips from the current language, the combo items kept selected.
    void ApplyTexts();

    Lumo::MTabLayout* container = nullptr;
    Lumo::DListBox* macros = nullptr;
    Lumo::CRecordList* events = nullptr;
    Lumo::MComboBox* position = nullptr;
    Lumo::MComboBox* mouse = nullptr;
    Lumo::MEdit* keyField = nullptr;
    Lumo::MEdit* delayField = nullptr;
    Lumo::MEdit* playTimes = nullptr;
    Lumo::MEdit* fixedDelay = nullptr;
    Lumo::CRadioButton* insertRadios[3] = {};
    Lumo::CRadioButton* delayRadios[3] = {};
    Lumo::MButton* start = nullptr;
    Lumo::MButton* stop = nullptr;
    // Enabled together while the list holds a macro, disabled while recording.
    std::vector<Lumo::MControl*> editing;
    // What makes a macro (add, import): disabled only while recording, so an empty list can
    // still get its first macro.
    std::vector<Lumo::MControl*> making;

private:
    bool CreateList();
    bool CreateEvents();
    bool CreateSettings();
    void PlaceAt(Lumo::UINT id, int left, int top, int right, int bottom);
};

} // namespace keystead::macros
