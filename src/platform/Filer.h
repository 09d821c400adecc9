#pragma once
// What a persistent object stores beside its properties when a component is written to or read
// from its stored form (the class library's TFiler as DefineProperties sees it): named binary
// properties with a reader and a writer, and the ancestor an inherited form compares with.
#include <QString>

#include <functional>

class TPersistent;
class TStream;

class TFiler
{
public:
    using TStreamProc = std::function<void(TStream *Stream)>;

    virtual ~TFiler() = default;
    // The object of the ancestor form that this one inherits from; null when none.
    TPersistent *Ancestor() const { return FAncestor; }
    void SetAncestor(TPersistent *Value) { FAncestor = Value; }
    // A reader reads the property when it is stored; a writer writes it when HasData.
    virtual void DefineBinaryProperty(const QString &Name, TStreamProc ReadData, TStreamProc WriteData, bool HasData) = 0;

private:
    TPersistent *FAncestor = nullptr;
};
