#pragma once
// The program's own modal message box: captions and button texts are ours,
// not the platform's.
#include "device/userinterface.h"

#include <QString>

#include <cstdint>

// Shows the box modally (events keep being handled while it is up) and returns
// the result number of the pressed button, or DlgResult::Cancel when it is
// closed through its frame. buttons is a set of DlgButton bits; helpContext is
// carried for a help system that does not exist.
int VNAMessageDlg(const QString& text, DlgKind kind, std::uint32_t buttons, int helpContext = 0);

// Pieces of the box, for the tests and for anyone who builds a similar one.
QString DlgCaption(DlgKind kind);
QString DlgButtonCaption(std::uint32_t button);
// 0 for Help, which does not close the box.
int DlgButtonResult(std::uint32_t button);
// The button taken by Enter and by Escape; 0 when there is none.
std::uint32_t DlgDefaultButton(std::uint32_t buttons);
std::uint32_t DlgCancelButton(std::uint32_t buttons);
