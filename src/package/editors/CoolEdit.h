#pragma once
// The single-line edit of the grid family: the package's edit box (ZpEditWindow.h) with a
// positional input mask whose editable groups can be held to numeric ranges, an Esc key that
// brings back the last confirmed text, a check of cut and pasted text, a Tab key that can stay in
// the control, a confirmation step on Enter and its own one-pixel navy frame. It is the inner
// edit of the button edit and the combos, and the base of the text cell editor. Its key-down and
// its characters are separate steps, as in the window system: a key-down that its handlers clear
// still delivers the characters the key types.
#include "package/visual/ZpWinControl.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TZpEditWindow;

enum TEditBorderStyle { ebsNone, ebsSingle };

using TValidateEvent = std::function<void(TObject *Sender, bool &Valid)>;
using TOnCancelMode = std::function<void(TObject *Sender, TControl *CMSender)>;
using TOnKeyFilter = std::function<void(TObject *Sender, std::uint16_t Key, bool &CanBe)>;
using TOnKillFocus = std::function<void(TObject *Sender, std::int32_t WParam, std::int32_t LParam)>;

// The index of a mask group (0..100).
using TMskIdx = int;

namespace CoolEdit {
// The selection as the edit box reports it. (The grid's block selection has the same name in the
// global namespace.)
struct TSelection
{
    int StartPos = 0;
    int EndPos = 0;
};
} // namespace CoolEdit

class TCoolEdit : public TZpWinControlWithCanvas
{
    ZP_CLASSNAME(TCoolEdit)
public:
    explicit TCoolEdit(TComponent *AOwner);
    ~TCoolEdit() override;

    // ---- slots, in order
    virtual void DoSetMaxLength(int Value);
    virtual int GetSelLength();
    virtual int GetSelStart();
    virtual QString GetSelText();
    virtual void SetSelLength(int Value);
    virtual void SetSelStart(int Value);
    // Empties the window text.
    virtual void Clear();
    // Whether a cut or paste that turned OldText into PastedText (value texts) may stand.
    virtual bool CheckPastedText(const QString &OldText, const QString &PastedText);
    // A change of the text: a repaint, the parent told, the colour restored, OnChange.
    virtual void TextChanged();

    // ---- properties
    // The value text: with a mask only the characters at its editable positions.
    QString Text();
    void SetText(const QString &Value);
    // What the window shows (with a mask: the mask with its "_" filled from the value text).
    const QString &DisplayText() const;
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value) override;
    TEditBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TEditBorderStyle Value);
    // -1 and 0: no limit.
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int Value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value);
    const QString &Mask() const { return FMask; }
    // Shows the last confirmed text under the new mask; MaxLength becomes its length (-1 without).
    void SetMask(const QString &Value);
    const QString &Mask_Intervals() const { return FMaskIntervals; }
    void SetMask_Intervals(const QString &Value) { FMaskIntervals = Value; }
    bool AllowKeyTab() const { return FAllowKeyTab; }
    void SetAllowKeyTab(bool Value) { FAllowKeyTab = Value; }
    bool ESCHistory() const { return FESCHistory; }
    void SetESCHistory(bool Value) { FESCHistory = Value; }
    bool MutliLine() const { return FMultiLine; }
    void SetMutliLine(bool Value);
    bool CanUndo() const;
    int SelStart() { return GetSelStart(); }
    int SelLength() { return GetSelLength(); }
    QString SelText() { return GetSelText(); }
    // Replaces the selection.
    void SetSelText(const QString &Value);
    CoolEdit::TSelection Selection();
    // The last confirmed text (value form).
    const QString &OldText() const { return FOldText; }

    // ---- the mask
    // The group's characters, padded with "_" to its length; empty without a mask or group.
    QString Mask_GetText(TMskIdx msk_index);
    // The group's characters replaced by the first group-length characters of txt; the
    // selection stays.
    void Mask_SetText(TMskIdx msk_index, const QString &txt);
    // Whether the group holds decimal digits only.
    bool Mask_IsNum(TMskIdx msk_index);
    int MaskGroupCount() const { return int(FGroups.size()); }
    // The last confirmed text := the current value text.
    void ConfirmEditText();
    void SelectAll();
    // The caret to the character nearest P (client coordinates), nothing selected: where a click
    // that opened the edit from its owner's cell lands.
    void SetCaretAtPoint(const TPoint &P);
    // The package's core font at the DPI the control is shown at (its height rule again).
    void SetCoreFont();

    // The edit box (tests).
    TZpEditWindow *EditWindow() const { return FEditWindow.get(); }

    // The core font follows the DPI of the new parent's form; a fixed height follows the font.
    void SetParent(TWinControl *AParent) override;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

    TValidateEvent OnValidText;
    TOnKeyFilter OnCanBeKey;
    TOnCancelMode OnCancelMode;
    TOnKillFocus OnKillFocus;
    TOnModifyPastedText OnModifyPastedText;

protected:
    void CreateParams(TCreateParams &Params) override;
    void WndProc(TMessage &Message) override;
    void DefaultHandler(TMessage &Message) override;
    void Dispatch(TMessage &Message) override;
    void Paint() override;
    TRect GetEditRect() override;
    void ChangeScale(int M, int D) override;
    void KeyDown(WORD &Key, TShiftState Shift) override;
    void KeyPress(QChar &Key) override;
    void KeyUp(WORD &Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void DoSetFocus() override;
    void DoKillFocus() override;
    void WMKillFocus(TMessage &Message) override;
    void CMEnter(TMessage &Message) override;
    void CMFontChanged(TMessage &Message) override;
    void WMContextMenu(TMessage &Message) override;

    // ---- the mask rules (positions are of the display text)
    // The nearest editable position from P with the left and the right preference; -1 when the
    // search fails; P itself without a mask.
    int MaskNearest(int P, bool LeftPref, bool RightPref) const;
    // The group holding position P and P's place in it; false when P is in none.
    bool MaskGroupAt(int P, int &Group, int &Offset) const;
    // Whether character Ch may stand at Offset of Group under the group's intervals.
    bool MaskCharAllowed(int Group, int Offset, QChar Ch);
    // The caret and a one-character selection at Pos.
    void SetCaretSelectOne(int Pos);

private:
    struct TGroup
    {
        int Start = 0;
        int Length = 0;
    };
    void MakeEditWindow();
    void SetDisplayText(const QString &Value);
    QString ValueToDisplay(const QString &Value) const;
    QString DisplayToValue(const QString &Display) const;
    int GroupValueOffset(int Group) const;
    void UpdateHeight();
    int FixedHeight();
    bool HeightIsFixed() const { return FAutoSize && FBorderStyle == ebsSingle; }
    LRESULT EditMessage(UINT Msg, WPARAM WParam = 0, LPARAM LParam = 0);
    void SetSel(int Start, int End);
    // A cut or a paste (by message, by its character or by its key): checked afterwards.
    bool IsCutOrPaste(const TMessage &Message, bool &Paste) const;
    void CheckedCutOrPaste(TMessage &Message, bool Paste);
    void ApplyCoreFont();

    std::unique_ptr<TZpEditWindow> FEditWindow;
    QString FMask;
    QString FMaskIntervals;
    std::vector<TGroup> FGroups;
    int FEditablePositions = 0;
    QString FOldText;
    TColor FCreatedColor = clWindow;
    TEditBorderStyle FBorderStyle = ebsSingle;
    int FMaxLength = 0;
    bool FReadOnly = false;
    bool FAutoSize = true;
    bool FAllowKeyTab = true;
    bool FESCHistory = true;
    bool FMultiLine = false;
    bool FCreating = false;
    bool FFollowCoreFont = true;
    bool FSettingCoreFont = false;
    std::int32_t FKillFocusWParam = 0;
    std::int32_t FKillFocusLParam = 0;
};
