#pragma once

#include <QCoreApplication>

// Where the board's parts sit, in twips, shared by the files of its window.
namespace ortivue::board_layout {

constexpr int kWindowWidth = 11925;
constexpr int kWindowHeight = 8700;
constexpr int kSlotWidth = 2295;
constexpr int kSlotHeight = 1725;
constexpr int kColumnX[] = {2730, 5010, 7290, 9570};
constexpr int kRowY[] = {30, 1740, 3450, 5160, 6870};
constexpr int kButtonsTop = 780;
constexpr int kButtonHeight = 585;

// Lets a hidden or shown window repaint before a long step, as the board has always done.
inline void letEventsRun()
{
    QCoreApplication::processEvents();
}

} // namespace ortivue::board_layout
