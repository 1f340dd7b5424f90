#pragma once

// Where each page sits in the main window's tab strip. The worker and the pages name a page by
// this index when they ask the window to reload or check which tab is shown.
namespace keystead::base::PageIndex {

constexpr int Home = 0;
constexpr int Keys = 1;
constexpr int Macros = 2;
constexpr int Lighting = 3;
constexpr int Settings = 4;
constexpr int Count = 5;

} // namespace keystead::base::PageIndex
