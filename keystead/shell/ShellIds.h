#pragma once
#include "lumo/Types.h"

// Control ids of the main window's own controls and of its page containers, and the ids of
// the tab strip's items. Pages choose their own ids inside their containers.
namespace keystead::shell::Ids {

constexpr Lumo::UINT Background = 30;
constexpr Lumo::UINT FrameLeft = 31; // 31..34: left, top, right, bottom
constexpr Lumo::UINT Panel = 35;
constexpr Lumo::UINT Caption = 36;
constexpr Lumo::UINT Logo = 37;
constexpr Lumo::UINT ProductTitle = 38;
constexpr Lumo::UINT PageTitle = 39;
constexpr Lumo::UINT PageIcon = 40;
constexpr Lumo::UINT Close = 41;
constexpr Lumo::UINT Minimise = 42;
constexpr Lumo::UINT Website = 44;
constexpr Lumo::UINT Battery = 46;
constexpr Lumo::UINT ModeIcon = 47;
constexpr Lumo::UINT TabBackground = 48;
constexpr Lumo::UINT TabStrip = 49;
constexpr Lumo::UINT HomeContainer = 50; // 50..54: home, keys, macros, lighting, settings

// Tab item ids (not indexes): home, keys, macros, lighting and settings.
constexpr Lumo::UINT TabHome = 0;
constexpr Lumo::UINT TabKeys = 1;
constexpr Lumo::UINT TabMacros = 2;
constexpr Lumo::UINT TabLighting = 3;
constexpr Lumo::UINT TabSettings = 5;

} // namespace keystead::shell::Ids
