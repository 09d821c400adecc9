// The caret: a state record of the user-interface thread and a blink timer at the desktop's
// cursor flash time. The owner is kept by handle, so a window that goes away leaves no dangling
// owner behind: an unknown handle draws nothing and the next CreateCaret replaces it.
#include "platform/Caret.h"

#include "platform/Controls.h"

#include <QGuiApplication>
#include <QPainter>
#include <QStyleHints>
#include <QTimer>

#include <memory>

namespace {

struct TCaretState
{
    HWND Owner = 0;
    int Width = 1;
    int Height = 0;
    TPoint Pos;
    int HideLevel = 1;
    bool PhaseOn = true;
    std::unique_ptr<QTimer> Timer;
};

TCaretState &State()
{
    static TCaretState S;
    return S;
}

void RepaintCaret()
{
    TCaretState &S = State();
    if (TWinControl *C = FindControl(S.Owner)) {
        // The widget's own coordinates include the frame in front of the client area.
        const TRect Client = C->NCClientRect();
        C->update(QRect(S.Pos.X + Client.Left, S.Pos.Y + Client.Top, S.Width, S.Height));
    }
}

// The phase starts visible whenever the caret moves or shows, as the user expects while typing.
void RestartBlink()
{
    TCaretState &S = State();
    S.PhaseOn = true;
    const unsigned Interval = GetCaretBlinkTime();
    if (S.Owner == 0 || S.HideLevel > 0 || Interval == 0 || !QGuiApplication::instance()) {
        if (S.Timer)
            S.Timer->stop();
        return;
    }
    if (!S.Timer) {
        S.Timer = std::make_unique<QTimer>();
        QObject::connect(S.Timer.get(), &QTimer::timeout, [] { ZpCaret::Blink(); });
    }
    S.Timer->start(int(Interval));
}

} // namespace

bool CreateCaret(HWND Wnd, int Width, int Height)
{
    if (!FindControl(Wnd) || Height <= 0)
        return false;
    DestroyCaret();
    TCaretState &S = State();
    S.Owner = Wnd;
    S.Width = Width > 0 ? Width : 1;
    S.Height = Height;
    S.Pos = {};
    S.HideLevel = 1;
    FindControl(Wnd)->setAttribute(Qt::WA_InputMethodEnabled, true);
    RestartBlink();
    return true;
}

bool DestroyCaret()
{
    TCaretState &S = State();
    if (S.Owner == 0)
        return false;
    if (S.HideLevel == 0)
        RepaintCaret();
    S.Owner = 0;
    S.HideLevel = 1;
    RestartBlink();
    return true;
}

bool SetCaretPos(int X, int Y)
{
    TCaretState &S = State();
    if (S.Owner == 0)
        return false;
    if (S.Pos == TPoint{X, Y})
        return true;
    if (S.HideLevel == 0)
        RepaintCaret();
    S.Pos = {X, Y};
    RestartBlink();
    if (S.HideLevel == 0) {
        RepaintCaret();
        if (TWinControl *C = FindControl(S.Owner); C && C->hasFocus())
            QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle);
    }
    return true;
}

bool GetCaretPos(TPoint &P)
{
    const TCaretState &S = State();
    if (S.Owner == 0)
        return false;
    P = S.Pos;
    return true;
}

bool ShowCaret(HWND Wnd)
{
    TCaretState &S = State();
    if (S.Owner == 0 || (Wnd != 0 && Wnd != S.Owner) || S.HideLevel == 0)
        return false;
    if (--S.HideLevel == 0) {
        RestartBlink();
        RepaintCaret();
    }
    return true;
}

bool HideCaret(HWND Wnd)
{
    TCaretState &S = State();
    if (S.Owner == 0 || (Wnd != 0 && Wnd != S.Owner))
        return false;
    if (S.HideLevel++ == 0) {
        RepaintCaret();
        RestartBlink();
    }
    return true;
}

unsigned GetCaretBlinkTime()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return 0;
    const int Flash = QGuiApplication::styleHints()->cursorFlashTime();
    return Flash > 0 ? unsigned(Flash / 2) : 0;
}

namespace ZpCaret {

HWND Owner()
{
    return State().Owner;
}

bool Shown()
{
    return State().Owner != 0 && State().HideLevel == 0;
}

bool PhaseOn()
{
    return State().PhaseOn;
}

TRect CaretRect()
{
    const TCaretState &S = State();
    return Bounds(S.Pos.X, S.Pos.Y, S.Width, S.Height);
}

void Blink()
{
    TCaretState &S = State();
    if (S.Owner == 0)
        return;
    S.PhaseOn = !S.PhaseOn;
    if (S.HideLevel == 0)
        RepaintCaret();
}

void Paint(HWND Wnd, QPainter &P)
{
    const TCaretState &S = State();
    if (Wnd == 0 || Wnd != S.Owner || S.HideLevel > 0 || !S.PhaseOn)
        return;
    P.save();
    // Inverted pixels stay visible on any background and colour, as a text caret should.
    P.setCompositionMode(QPainter::RasterOp_NotDestination);
    P.fillRect(QRect(S.Pos.X, S.Pos.Y, S.Width, S.Height), Qt::black);
    P.restore();
}

} // namespace ZpCaret
