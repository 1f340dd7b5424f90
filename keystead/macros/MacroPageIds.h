/*
 * Control ids of the macro page as one struct, which both the page and its controls inherit.
 * Several runs of ids must stay consecutive and in order, because MacroPageControls walks them
 * with loops from first to last id, both to make the controls and to compute their positions.
 */
#pragma once
#include "lumo/Types.h"

namespace keystead::macros {

// Control ids of the macro page, and the paste menu's command and message.
struct MacroPageIds {
    static constexpr Lumo::UINT kBackground = 205;
    static constexpr Lumo::UINT kListTitle = 206;
    static constexpr Lumo::UINT kMacroList = 207;
    static constexpr Lumo::UINT kInsertTitle = 208;
    static constexpr Lumo::UINT kInsertPosition = 209;
    // kInsertKey to kInsertDelay (210 to 212) are the three insert radios, made and placed by one
    // loop each.
    static constexpr Lumo::UINT kInsertKey = 210;
    static constexpr Lumo::UINT kInsertMouse = 211;
    static constexpr Lumo::UINT kInsertDelay = 212;
    static constexpr Lumo::UINT kKeyField = 213;
    static constexpr Lumo::UINT kDelayField = 214;
    static constexpr Lumo::UINT kMouseList = 215;
    static constexpr Lumo::UINT kInsert = 216;
    // kAddMacro to kRenameMacro (217 to 222) are the six list buttons. The loops put add and
    // import into `making`, and lay the buttons out three per row in this order.
    static constexpr Lumo::UINT kAddMacro = 217;
    static constexpr Lumo::UINT kDeleteMacro = 218;
    static constexpr Lumo::UINT kCopyMacro = 219;
    static constexpr Lumo::UINT kImportMacro = 220;
    static constexpr Lumo::UINT kExportMacro = 221;
    static constexpr Lumo::UINT kRenameMacro = 222;
    static constexpr Lumo::UINT kPlayTimes = 223;
    static constexpr Lumo::UINT kPlayTimesTitle = 224;
    // kRecordedDelays to kFixedDelay (225 to 227) are the three delay radios, placed 40 pixels
    // apart.
    static constexpr Lumo::UINT kRecordedDelays = 225;
    static constexpr Lumo::UINT kNoDelays = 226;
    static constexpr Lumo::UINT kFixedDelay = 227;
    static constexpr Lumo::UINT kFixedDelayField = 228;
    static constexpr Lumo::UINT kFixedDelayUnit = 229;
    static constexpr Lumo::UINT kStartRecording = 230;
    static constexpr Lumo::UINT kStopRecording = 231;
    static constexpr Lumo::UINT kSettingsPanel = 232;
    static constexpr Lumo::UINT kEventsTitle = 233;
    // kEditDelay to kDeleteEvent (234 to 237) are the four image buttons; their images are indexed
    // by the offset from kEditDelay.
    static constexpr Lumo::UINT kEditDelay = 234;
    static constexpr Lumo::UINT kMoveUp = 235;
    static constexpr Lumo::UINT kMoveDown = 236;
    static constexpr Lumo::UINT kDeleteEvent = 237;
    static constexpr Lumo::UINT kEventsPanel = 238;
    // kKeyColumn to kDelayColumn (239 to 241) are the event list's three column headers.
    static constexpr Lumo::UINT kKeyColumn = 239;
    static constexpr Lumo::UINT kActionColumn = 240;
    static constexpr Lumo::UINT kDelayColumn = 241;
    static constexpr Lumo::UINT kEventList = 242;
    static constexpr Lumo::UINT kSaveEvents = 243;
    // The paste command of the macro list's context menu, and the message that carries it.
    static constexpr Lumo::UINT kPasteCommand = 610;
    static constexpr Lumo::UINT kMenuMessage = 1827;
};

} // namespace keystead::macros
