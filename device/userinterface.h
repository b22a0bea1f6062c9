#pragma once
// How device code reaches the user without knowing any window: the window
// implements this, tests implement it with a recorder. Plain C++.
#include <cstdint>
#include <string>

// Kinds of message, as the message box shows them.
enum class DlgKind : int { Warning = 0, Error = 1, Information = 2, Confirmation = 3, Plain = 4 };

// Buttons of the message box, one bit each, in the order they appear.
namespace DlgButton {
inline constexpr std::uint32_t Yes = 1u << 0;
inline constexpr std::uint32_t No = 1u << 1;
inline constexpr std::uint32_t OK = 1u << 2;
inline constexpr std::uint32_t Cancel = 1u << 3;
inline constexpr std::uint32_t Abort = 1u << 4;
inline constexpr std::uint32_t Retry = 1u << 5;
inline constexpr std::uint32_t Ignore = 1u << 6;
inline constexpr std::uint32_t All = 1u << 7;
inline constexpr std::uint32_t NoToAll = 1u << 8;
inline constexpr std::uint32_t YesToAll = 1u << 9;
inline constexpr std::uint32_t Help = 1u << 10;
}   // namespace DlgButton

// What the message box returns.
namespace DlgResult {
inline constexpr int OK = 1;
inline constexpr int Cancel = 2;
inline constexpr int Abort = 3;
inline constexpr int Retry = 4;
inline constexpr int Ignore = 5;
inline constexpr int Yes = 6;
inline constexpr int No = 7;
inline constexpr int All = 8;
inline constexpr int NoToAll = 9;
inline constexpr int YesToAll = 10;
}   // namespace DlgResult

class IVNAUserInterface {
public:
    virtual ~IVNAUserInterface() = default;
    // A modal question or message; returns the pressed button's result.
    virtual int MessageDlg(const std::string& text, DlgKind kind, std::uint32_t buttons) = 0;
    // One line of the hidden log.
    virtual void Log(const std::string& line) = 0;
};
