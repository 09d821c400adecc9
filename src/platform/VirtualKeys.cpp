/*
 * Translates keys, modifiers and mouse buttons between Qt and the Windows message conventions, and
 * answers key state queries from Qt's side. Modifier queries go through CurrentModifiers(), which
 * prefers the state set by the innermost live TKeyboardStateScope over the windowing system's, so
 * code running inside a scope sees the modifiers of the event being handled. Key text follows the
 * same save and restore pattern through TKeyTextScope. Simulated key presses run the other way:
 * keybd_event() turns a virtual key into a Qt key event, remembering held modifiers between calls.
 * The scope, text and simulated modifier globals are unsynchronized, so their users must share one
 * thread; the lock overrides are atomic.
 */
#include "platform/VirtualKeys.h"
#include "platform/KeySynthesis.h"

#include <QDir>
#include <QFile>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>

#include <atomic>

#include <utility>

namespace {

// Searched in both directions, first match wins, so order matters where several Qt keys share a
// virtual key: the preferred Qt key must come first. VK_TAB gives Key_Tab rather than Key_Backtab,
// and VK_OEM_1 gives Key_Semicolon rather than Key_Colon. Letters, digits and function keys are
// absent because both lookups compute them from ranges.
const std::pair<int, WORD> KeyTable[] = {
    {Qt::Key_Backspace, VK_BACK},   {Qt::Key_Tab, VK_TAB},         {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Clear, VK_CLEAR},      {Qt::Key_Return, VK_RETURN},   {Qt::Key_Enter, VK_RETURN},
    {Qt::Key_Shift, VK_SHIFT},      {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU},
    {Qt::Key_Pause, VK_PAUSE},      {Qt::Key_CapsLock, VK_CAPITAL}, {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Space, VK_SPACE},      {Qt::Key_PageUp, VK_PRIOR},    {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END},          {Qt::Key_Home, VK_HOME},       {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},            {Qt::Key_Right, VK_RIGHT},     {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Select, VK_SELECT},    {Qt::Key_Print, VK_SNAPSHOT},  {Qt::Key_Execute, VK_EXECUTE},
    {Qt::Key_Insert, VK_INSERT},    {Qt::Key_Delete, VK_DELETE},   {Qt::Key_Help, VK_HELP},
    {Qt::Key_Meta, VK_LWIN},        {Qt::Key_Super_L, VK_LWIN},    {Qt::Key_Super_R, VK_RWIN},
    {Qt::Key_Menu, VK_APPS},        {Qt::Key_NumLock, VK_NUMLOCK}, {Qt::Key_ScrollLock, VK_SCROLL},
    {Qt::Key_Semicolon, VK_OEM_1},  {Qt::Key_Colon, VK_OEM_1},     {Qt::Key_Equal, VK_OEM_PLUS},
    {Qt::Key_Plus, VK_OEM_PLUS},    {Qt::Key_Comma, VK_OEM_COMMA}, {Qt::Key_Less, VK_OEM_COMMA},
    {Qt::Key_Minus, VK_OEM_MINUS},  {Qt::Key_Underscore, VK_OEM_MINUS}, {Qt::Key_Period, VK_OEM_PERIOD},
    {Qt::Key_Greater, VK_OEM_PERIOD}, {Qt::Key_Slash, VK_OEM_2},   {Qt::Key_Question, VK_OEM_2},
    {Qt::Key_QuoteLeft, VK_OEM_3},  {Qt::Key_AsciiTilde, VK_OEM_3}, {Qt::Key_BracketLeft, VK_OEM_4},
    {Qt::Key_BraceLeft, VK_OEM_4},  {Qt::Key_Backslash, VK_OEM_5}, {Qt::Key_Bar, VK_OEM_5},
    {Qt::Key_BracketRight, VK_OEM_6}, {Qt::Key_BraceRight, VK_OEM_6}, {Qt::Key_Apostrophe, VK_OEM_7},
    {Qt::Key_QuoteDbl, VK_OEM_7},
};

// -1: no override; 0 or 1: the Caps Lock and Scroll Lock states tests set.
std::atomic<int> CapsLockOverride{-1};
std::atomic<int> ScrollLockOverride{-1};

// The keyboards' indicators of one lock ("capslock", "scrolllock"); on when any of them is lit.
bool LockIndicatorOn(const QString &Lock)
{
    const QDir Leds(QStringLiteral("/sys/class/leds"));
    // Each keyboard has its own entry, with a device prefix before the "::", hence the wildcard. A
    // missing directory gives an empty list and so reads as off.
    for (const QString &Led : Leds.entryList({QStringLiteral("*::") + Lock}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile F(Leds.filePath(Led + QStringLiteral("/brightness")));
        // The file holds a number and a newline; text that does not parse counts as 0, that is,
        // unlit.
        if (F.open(QIODevice::ReadOnly) && F.readAll().trimmed().toInt() > 0)
            return true;
    }
    return false;
}

} // namespace

WORD QtKeyToVirtualKey(int QtKey, bool Keypad)
{
    // The keypad test must precede the general ranges because Qt uses the same codes for both
    // digit rows: Key_5 becomes VK_NUMPAD5 with Keypad set and '5' without it. Keypad keys not
    // listed here, such as Enter, fall through to the common lookup.
    if (Keypad) {
        if (QtKey >= Qt::Key_0 && QtKey <= Qt::Key_9)
            return WORD(VK_NUMPAD0 + (QtKey - Qt::Key_0));
        switch (QtKey) {
        case Qt::Key_Asterisk: return VK_MULTIPLY;
        case Qt::Key_Plus: return VK_ADD;
        case Qt::Key_Minus: return VK_SUBTRACT;
        case Qt::Key_Period:
        case Qt::Key_Comma: return VK_DECIMAL;
        case Qt::Key_Slash: return VK_DIVIDE;
        default: break;
        }
    }
    if (QtKey >= Qt::Key_0 && QtKey <= Qt::Key_9)
        return WORD('0' + (QtKey - Qt::Key_0));
    if (QtKey >= Qt::Key_A && QtKey <= Qt::Key_Z)
        return WORD('A' + (QtKey - Qt::Key_A));
    if (QtKey >= Qt::Key_F1 && QtKey <= Qt::Key_F24)
        return WORD(VK_F1 + (QtKey - Qt::Key_F1));
    for (const auto &[Qk, Vk] : KeyTable)
        if (Qk == QtKey)
            return Vk;
    // 0 means that no virtual key corresponds.
    return 0;
}

// The inverse of QtKeyToVirtualKey() except that the keypad distinction is lost: VK_NUMPAD5 and
// '5' both give Key_5, so a caller that cares must add Qt::KeypadModifier itself. Returns 0 for a
// key without a counterpart.
int VirtualKeyToQtKey(WORD Key)
{
    if (Key >= '0' && Key <= '9')
        return Qt::Key_0 + (Key - '0');
    if (Key >= 'A' && Key <= 'Z')
        return Qt::Key_A + (Key - 'A');
    if (Key >= VK_F1 && Key <= VK_F24)
        return Qt::Key_F1 + (Key - VK_F1);
    if (Key >= VK_NUMPAD0 && Key <= VK_NUMPAD9)
        return Qt::Key_0 + (Key - VK_NUMPAD0);
    for (const auto &[Qk, Vk] : KeyTable)
        if (Vk == Key)
            return Qk;
    return 0;
}

TShiftState ShiftStateFromQt(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons)
{
    TShiftState S;
    if (Modifiers & Qt::ShiftModifier)
        S.Include(ssShift);
    if (Modifiers & Qt::AltModifier)
        S.Include(ssAlt);
    if (Modifiers & Qt::ControlModifier)
        S.Include(ssCtrl);
    if (Buttons & Qt::LeftButton)
        S.Include(ssLeft);
    if (Buttons & Qt::RightButton)
        S.Include(ssRight);
    if (Buttons & Qt::MiddleButton)
        S.Include(ssMiddle);
    return S;
}

// Alt has no MK_ bit and is dropped here; KeysToShiftState() gets it back from the current
// modifiers.
WPARAM MouseKeysFromQt(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons)
{
    WPARAM K = 0;
    if (Buttons & Qt::LeftButton)
        K |= MK_LBUTTON;
    if (Buttons & Qt::RightButton)
        K |= MK_RBUTTON;
    if (Buttons & Qt::MiddleButton)
        K |= MK_MBUTTON;
    if (Modifiers & Qt::ShiftModifier)
        K |= MK_SHIFT;
    if (Modifiers & Qt::ControlModifier)
        K |= MK_CONTROL;
    return K;
}

namespace {
bool GHasScope = false;
Qt::KeyboardModifiers GScopeModifiers;
} // namespace

// The initializers save the previous state before the body overwrites it, so scopes nest: a Ctrl
// scope inside a Shift scope reports Ctrl, then Shift again once it ends. Scopes must therefore
// end in reverse order of creation.
TKeyboardStateScope::TKeyboardStateScope(Qt::KeyboardModifiers Modifiers) : FHadOld(GHasScope), FOld(GScopeModifiers)
{
    GHasScope = true;
    GScopeModifiers = Modifiers;
}

TKeyboardStateScope::~TKeyboardStateScope()
{
    GHasScope = FHadOld;
    GScopeModifiers = FOld;
}

namespace {
// A separate flag, because an empty text is a valid value: a key that types nothing differs from
// no key text being set.
bool GHasKeyText = false;
QString GKeyText;
} // namespace

TKeyTextScope::TKeyTextScope(const QString &Text) : FHadOld(GHasKeyText), FOld(GKeyText)
{
    GHasKeyText = true;
    GKeyText = Text;
}

TKeyTextScope::~TKeyTextScope()
{
    GHasKeyText = FHadOld;
    GKeyText = FOld;
}

// Leaves Text untouched and returns false when no TKeyTextScope is active.
bool CurrentKeyText(QString &Text)
{
    if (!GHasKeyText)
        return false;
    Text = GKeyText;
    return true;
}

static Qt::KeyboardModifiers CurrentModifiers()
{
    if (GHasScope)
        return GScopeModifiers;
    // Without a GUI application there is no platform plugin to query; the cast also yields null
    // when no application object exists.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return Qt::NoModifier;
    return QGuiApplication::queryKeyboardModifiers();
}

TShiftState KeysToShiftState(WPARAM Keys)
{
    TShiftState S;
    if (Keys & MK_SHIFT)
        S.Include(ssShift);
    if (Keys & MK_CONTROL)
        S.Include(ssCtrl);
    if (Keys & MK_LBUTTON)
        S.Include(ssLeft);
    if (Keys & MK_RBUTTON)
        S.Include(ssRight);
    if (Keys & MK_MBUTTON)
        S.Include(ssMiddle);
    if (CurrentModifiers() & Qt::AltModifier)
        S.Include(ssAlt);
    return S;
}

TShiftState KeyDataToShiftState(LPARAM KeyData)
{
    TShiftState S;
    const Qt::KeyboardModifiers M = CurrentModifiers();
    if (M & Qt::ShiftModifier)
        S.Include(ssShift);
    if (M & Qt::ControlModifier)
        S.Include(ssCtrl);
    // Alt comes from the message's own bit 29, as MakeKeyData() sets it, while Shift and Ctrl have
    // no bit there and are read from the current state.
    if (KeyData & (LPARAM(1) << 29))
        S.Include(ssAlt);
    return S;
}

// Packs the fields of a key message: repeat count 1 in the low bits, bit 29 for Alt, bit 30 for a
// key that was already down, bit 31 for a release. A release implies the key was down, so it sets
// both upper bits: releasing a key with Alt held gives 0xE0000001.
LPARAM MakeKeyData(Qt::KeyboardModifiers Modifiers, bool KeyUp, bool AutoRepeat)
{
    std::uint32_t D = 1;
    if (Modifiers & Qt::AltModifier)
        D |= 1u << 29;
    if (AutoRepeat || KeyUp)
        D |= 1u << 30;
    if (KeyUp)
        D |= 1u << 31;
    return LPARAM(D);
}

// A held key sets the top bit, making the result negative; a lock key reports only its toggle in
// bit 0, not whether it is pressed. Left and right variants give the same answer because Qt's
// modifiers do not tell the sides apart.
std::int16_t GetKeyState(int VirtKey)
{
    Qt::KeyboardModifiers M = CurrentModifiers();
    Qt::MouseButtons B = Qt::NoButton;
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        B = QGuiApplication::mouseButtons();
    bool Down = false;
    switch (VirtKey) {
    case VK_SHIFT:
    case VK_LSHIFT:
    case VK_RSHIFT: Down = M & Qt::ShiftModifier; break;
    case VK_CONTROL:
    case VK_LCONTROL:
    case VK_RCONTROL: Down = M & Qt::ControlModifier; break;
    case VK_MENU:
    case VK_LMENU:
    case VK_RMENU: Down = M & Qt::AltModifier; break;
    case VK_LBUTTON: Down = B & Qt::LeftButton; break;
    case VK_RBUTTON: Down = B & Qt::RightButton; break;
    case VK_MBUTTON: Down = B & Qt::MiddleButton; break;
    case VK_CAPITAL: {
        const int Override = CapsLockOverride.load();
        // An override of 0 or 1 decides alone; only -1 reads the keyboard indicators.
        const bool Toggled = Override >= 0 ? Override == 1 : LockIndicatorOn(QStringLiteral("capslock"));
        return Toggled ? std::int16_t(1) : std::int16_t(0);
    }
    case VK_SCROLL: {
        const int Override = ScrollLockOverride.load();
        const bool Toggled = Override >= 0 ? Override == 1 : LockIndicatorOn(QStringLiteral("scrolllock"));
        return Toggled ? std::int16_t(1) : std::int16_t(0);
    }
    default: break;
    }
    return Down ? std::int16_t(0x8000u) : std::int16_t(0);
}

void SetCapsLockOverride(bool Toggled)
{
    CapsLockOverride.store(Toggled ? 1 : 0);
}

void EndCapsLockOverride()
{
    CapsLockOverride.store(-1);
}

void SetScrollLockOverride(bool Toggled)
{
    ScrollLockOverride.store(Toggled ? 1 : 0);
}

void EndScrollLockOverride()
{
    ScrollLockOverride.store(-1);
}

namespace {
// The modifier keys pressed through keybd_event and not yet released.
Qt::KeyboardModifiers GSynthModifiers;

Qt::KeyboardModifier ModifierOfKey(WORD Key)
{
    switch (Key) {
    case VK_SHIFT:
    case VK_LSHIFT:
    case VK_RSHIFT: return Qt::ShiftModifier;
    case VK_CONTROL:
    case VK_LCONTROL:
    case VK_RCONTROL: return Qt::ControlModifier;
    case VK_MENU:
    case VK_LMENU:
    case VK_RMENU: return Qt::AltModifier;
    default: return Qt::NoModifier;
    }
}

// The text a key types under Modifiers: a letter, digit or blank as typed, Ctrl with a letter its
// control character; nothing for the other keys.
QString TypedText(WORD Key, Qt::KeyboardModifiers Modifiers)
{
    // Alt is tested first, so Ctrl+Alt combinations type nothing either.
    if (Modifiers & Qt::AltModifier)
        return QString();
    const bool Letter = Key >= 'A' && Key <= 'Z';
    // Control characters count from 1 for A: Ctrl+C gives 'C' - 'A' + 1 = 3.
    if (Modifiers & Qt::ControlModifier)
        return Letter ? QString(QChar(ushort(Key - 'A' + 1))) : QString();
    // Virtual key codes of letters equal their capitals, and adding 32 gives the small letter: 65
    // 'A' becomes 97 'a'.
    if (Letter)
        return QString(QChar(ushort((Modifiers & Qt::ShiftModifier) ? Key : Key + 32)));
    if ((Key >= '0' && Key <= '9') || Key == VK_SPACE)
        return QString(QChar(ushort(Key)));
    if (Key >= VK_NUMPAD0 && Key <= VK_NUMPAD9)
        return QString(QChar(ushort('0' + Key - VK_NUMPAD0)));
    return QString();
}
} // namespace

// Simulates one key press or release for the focused object. Modifiers are recorded before any
// early return, so a press and its release stay balanced even when nothing has focus. Pressing
// VK_CONTROL and then 'C' posts the second event with Ctrl set and the text character 3; Ctrl
// stays in force for later calls until its own release.
void keybd_event(BYTE Vk, BYTE, DWORD Flags, std::uintptr_t)
{
    const bool Up = Flags & KEYEVENTF_KEYUP;
    const WORD Key = Vk;
    const Qt::KeyboardModifier Own = ModifierOfKey(Key);
    if (Own != Qt::NoModifier) {
        if (Up)
            GSynthModifiers &= ~Qt::KeyboardModifiers(Own);
        else
            GSynthModifiers |= Own;
    }
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    QObject *Target = QGuiApplication::focusObject();
    if (!Target)
        return;
    // Modifiers really held, or set by a scope, combine with the simulated ones.
    Qt::KeyboardModifiers Modifiers = CurrentModifiers() | GSynthModifiers;
    const bool Keypad = (Key >= VK_NUMPAD0 && Key <= VK_DIVIDE);
    if (Keypad)
        Modifiers |= Qt::KeypadModifier;
    int QtKey = VirtualKeyToQtKey(Key);
    // VirtualKeyToQtKey() knows no keypad operators, so they are mapped here. Together with
    // KeypadModifier they survive the way back: VK_ADD becomes Key_Plus, which QtKeyToVirtualKey()
    // turns into VK_ADD again when told it is a keypad key, and into VK_OEM_PLUS otherwise.
    switch (Key) {
    case VK_ADD: QtKey = Qt::Key_Plus; break;
    case VK_SUBTRACT: QtKey = Qt::Key_Minus; break;
    case VK_MULTIPLY: QtKey = Qt::Key_Asterisk; break;
    case VK_DIVIDE: QtKey = Qt::Key_Slash; break;
    default: break;
    }
    if (!QtKey)
        return;
    // Queued, as typed input is: it reaches the control when the queue is processed.
    QCoreApplication::postEvent(Target, new QKeyEvent(Up ? QEvent::KeyRelease : QEvent::KeyPress, QtKey, Modifiers,
                                                      Up ? QString() : TypedText(Key, Modifiers)));
}
