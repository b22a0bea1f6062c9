#pragma once
// The main menu's image list. Index 1 is "open", 2 "save", 5 the image of the
// port entries of "select COM port"; the others are spare.
#include <QIcon>
#include <QList>

inline constexpr int kImageOpen = 1;
inline constexpr int kImageSave = 2;
inline constexpr int kImagePort = 5;

// Drawn once on first use; the application must exist.
const QList<QIcon>& MenuImageList();
