#pragma once
// Virtual-key codes (the Windows values), shift states, and their mapping from Qt's keys,
// modifiers and mouse buttons.
#include "platform/Messages.h"
#include "platform/Sets.h"

#include <QString>
#include <Qt>
#include <cstdint>

using WORD = std::uint16_t;

enum TShiftStateItem { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble, ssTouch, ssPen, ssCommand, ssHorizontal };
using TShiftState = TSet<TShiftStateItem>;

enum TMouseButton { mbLeft, mbRight, mbMiddle };

constexpr WORD VK_LBUTTON = 0x01;
constexpr WORD VK_RBUTTON = 0x02;
constexpr WORD VK_CANCEL = 0x03;
constexpr WORD VK_MBUTTON = 0x04;
constexpr WORD VK_BACK = 0x08;
constexpr WORD VK_TAB = 0x09;
constexpr WORD VK_CLEAR = 0x0C;
constexpr WORD VK_RETURN = 0x0D;
constexpr WORD VK_SHIFT = 0x10;
constexpr WORD VK_CONTROL = 0x11;
constexpr WORD VK_MENU = 0x12;
constexpr WORD VK_PAUSE = 0x13;
constexpr WORD VK_CAPITAL = 0x14;
constexpr WORD VK_ESCAPE = 0x1B;
constexpr WORD VK_SPACE = 0x20;
constexpr WORD VK_PRIOR = 0x21;
constexpr WORD VK_NEXT = 0x22;
constexpr WORD VK_END = 0x23;
constexpr WORD VK_HOME = 0x24;
constexpr WORD VK_LEFT = 0x25;
constexpr WORD VK_UP = 0x26;
constexpr WORD VK_RIGHT = 0x27;
constexpr WORD VK_DOWN = 0x28;
constexpr WORD VK_SELECT = 0x29;
constexpr WORD VK_PRINT = 0x2A;
constexpr WORD VK_EXECUTE = 0x2B;
constexpr WORD VK_SNAPSHOT = 0x2C;
constexpr WORD VK_INSERT = 0x2D;
constexpr WORD VK_DELETE = 0x2E;
constexpr WORD VK_HELP = 0x2F;
// '0'..'9' are 0x30..0x39 and 'A'..'Z' 0x41..0x5A.
constexpr WORD VK_LWIN = 0x5B;
constexpr WORD VK_RWIN = 0x5C;
constexpr WORD VK_APPS = 0x5D;
constexpr WORD VK_NUMPAD0 = 0x60;
constexpr WORD VK_NUMPAD9 = 0x69;
constexpr WORD VK_MULTIPLY = 0x6A;
constexpr WORD VK_ADD = 0x6B;
constexpr WORD VK_SEPARATOR = 0x6C;
constexpr WORD VK_SUBTRACT = 0x6D;
constexpr WORD VK_DECIMAL = 0x6E;
constexpr WORD VK_DIVIDE = 0x6F;
constexpr WORD VK_F1 = 0x70;
constexpr WORD VK_F2 = 0x71;
constexpr WORD VK_F3 = 0x72;
constexpr WORD VK_F4 = 0x73;
constexpr WORD VK_F5 = 0x74;
constexpr WORD VK_F6 = 0x75;
constexpr WORD VK_F7 = 0x76;
constexpr WORD VK_F8 = 0x77;
constexpr WORD VK_F9 = 0x78;
constexpr WORD VK_F10 = 0x79;
constexpr WORD VK_F11 = 0x7A;
constexpr WORD VK_F12 = 0x7B;
constexpr WORD VK_F24 = 0x87;
constexpr WORD VK_NUMLOCK = 0x90;
constexpr WORD VK_SCROLL = 0x91;
constexpr WORD VK_LSHIFT = 0xA0;
constexpr WORD VK_RSHIFT = 0xA1;
constexpr WORD VK_LCONTROL = 0xA2;
constexpr WORD VK_RCONTROL = 0xA3;
constexpr WORD VK_LMENU = 0xA4;
constexpr WORD VK_RMENU = 0xA5;
constexpr WORD VK_OEM_1 = 0xBA;      // ;:
constexpr WORD VK_OEM_PLUS = 0xBB;   // =+
constexpr WORD VK_OEM_COMMA = 0xBC;  // ,<
constexpr WORD VK_OEM_MINUS = 0xBD;  // -_
constexpr WORD VK_OEM_PERIOD = 0xBE; // .>
constexpr WORD VK_OEM_2 = 0xBF;      // /?
constexpr WORD VK_OEM_3 = 0xC0;      // `~
constexpr WORD VK_OEM_4 = 0xDB;      // [{
constexpr WORD VK_OEM_5 = 0xDC;      // \|
constexpr WORD VK_OEM_6 = 0xDD;      // ]}
constexpr WORD VK_OEM_7 = 0xDE;      // '"

// Mouse-message key flags.
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;

// The virtual key of a Qt key (Qt::Key_*); Keypad decides the number-pad codes of digits and
// operators. 0 for keys that have none.
WORD QtKeyToVirtualKey(int QtKey, bool Keypad = false);
// The Qt key of a virtual key; 0 for codes that have none.
int VirtualKeyToQtKey(WORD Key);

TShiftState ShiftStateFromQt(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons = Qt::NoButton);
// The mouse-message key flags of Qt's modifiers and buttons.
WPARAM MouseKeysFromQt(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons);
// Shift state of mouse-message key flags; Alt from the keyboard's current state.
TShiftState KeysToShiftState(WPARAM Keys);
// Shift state of a key message's data: Alt from bit 29, Shift and Ctrl from the keyboard's
// current state.
TShiftState KeyDataToShiftState(LPARAM KeyData);
// The key-message data of a key event: repeat count 1, Alt in bit 29, key-up in bit 31.
LPARAM MakeKeyData(Qt::KeyboardModifiers Modifiers, bool KeyUp = false, bool AutoRepeat = false);
// Whether a key is down now (high bit of the result): shift keys and mouse buttons only. For
// VK_CAPITAL the low bit tells whether Caps Lock is toggled on, as the keyboard's Caps Lock
// indicator shows it (/sys/class/leds/*::capslock); 0 when no indicator can be read. VK_SCROLL
// likewise for Scroll Lock (*::scrolllock).
std::int16_t GetKeyState(int VirtKey);
// For tests: the Caps Lock state that GetKeyState reports (false off, true on) until
// EndCapsLockOverride.
void SetCapsLockOverride(bool Toggled);
void EndCapsLockOverride();
// For tests: the Scroll Lock state that GetKeyState reports until EndScrollLockOverride.
void SetScrollLockOverride(bool Toggled);
void EndScrollLockOverride();

// While a key press is dispatched, the text it produces (empty for a key that types nothing);
// false outside such a dispatch (a key sent as a message).
bool CurrentKeyText(QString &Text);
class TKeyTextScope
{
public:
    explicit TKeyTextScope(const QString &Text);
    ~TKeyTextScope();
    TKeyTextScope(const TKeyTextScope &) = delete;
    TKeyTextScope &operator=(const TKeyTextScope &) = delete;

private:
    bool FHadOld;
    QString FOld;
};

// While a key or mouse event is dispatched, the modifiers that GetKeyState and the shift-state
// helpers report (the event's own rather than the keyboard's, which may differ for synthetic
// events).
class TKeyboardStateScope
{
public:
    explicit TKeyboardStateScope(Qt::KeyboardModifiers Modifiers);
    ~TKeyboardStateScope();
    TKeyboardStateScope(const TKeyboardStateScope &) = delete;
    TKeyboardStateScope &operator=(const TKeyboardStateScope &) = delete;

private:
    bool FHadOld;
    Qt::KeyboardModifiers FOld;
};
