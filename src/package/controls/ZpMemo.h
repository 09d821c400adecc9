#pragma once
// The package's multi-line edit: the edit with a multi-line box, the line list Lines, scroll
// bars, word wrap, and whether Enter and Tab go into the text or to the form. A wheel turn that
// cannot scroll the memo any further goes to its parent, so a scroll box scrolls on.
#include "package/controls/ZpEdit.h"
#include "platform/StringList.h"

class TCustomZpMemo;

// The line view of a memo; every operation goes to the memo's box.
class TZpMemoStrings : public TStrings
{
    ZP_CLASSNAME(TZpMemoStrings)
public:
    explicit TZpMemoStrings(TCustomZpMemo *Memo) : FMemo(Memo) {}

    void Clear() override;
    void Delete(int Index) override;
    void Insert(int Index, const QString &S) override;

protected:
    // The whole line, however long.
    QString Get(int Index) const override;
    int GetCount() const override;
    QString GetTextStr() const override;
    void Put(int Index, const QString &S) override;
    // Line breaks become CR LF; EInvalidOperation "Text exceeds memo capacity" when refused.
    void SetTextStr(const QString &Value) override;
    void SetUpdateState(bool Updating) override;

private:
    // The first index of a line, -1 beyond the last.
    int LineIndex(int Line) const;
    void Replace(int From, int To, const QString &S) const;

    TCustomZpMemo *FMemo;
};

class TCustomZpMemo : public TCustomZpEdit
{
    ZP_CLASSNAME(TCustomZpMemo)
public:
    explicit TCustomZpMemo(TComponent *AOwner);
    ~TCustomZpMemo() override;

    virtual TPoint GetCaretPos();
    virtual void SetCaretPos(TPoint Value);

    TStrings *Lines() const { return FLines.get(); }
    void SetLines(TStrings *Value) { FLines->Assign(Value); }
    // WS_HSCROLL / WS_VSCROLL bits; a change makes the box anew.
    DWORD ScrollBars() const { return FScrollBars; }
    void SetScrollBars(DWORD Value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    bool WantReturns() const { return FWantReturns; }
    void SetWantReturns(bool Value) { FWantReturns = Value; }
    bool WantTabs() const { return FWantTabs; }
    void SetWantTabs(bool Value) { FWantTabs = Value; }
    TPoint CaretPos() { return GetCaretPos(); }

    int Add(const QString &S) { return FLines->Add(S); }
    void Insert(int Index, const QString &S) { FLines->Insert(Index, S); }
    // Appends to the text without a line break.
    void Append(const QString &S);

protected:
    std::unique_ptr<TZpEditWindow> CreateEditWindow() override;
    void Loaded() override;
    void KeyPress(QChar &Key) override;
    void Dispatch(TMessage &Message) override;

private:
    std::unique_ptr<TZpMemoStrings> FLines;
    DWORD FScrollBars = 0;
    bool FWordWrap = true;
    bool FWantReturns = true;
    bool FWantTabs = false;
};

class TZpMemo : public TCustomZpMemo
{
    ZP_CLASSNAME(TZpMemo)
public:
    explicit TZpMemo(TComponent *AOwner) : TCustomZpMemo(AOwner) {}
};
