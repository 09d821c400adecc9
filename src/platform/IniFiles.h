#pragma once
// An INI image held in memory: sections of lines "key=value", section and key names compared
// without regard to case. Loaded from and written to lines of text (SetStrings/GetStrings): a
// line "[name]" opens a section, other lines belong to the section above them (lines before the
// first section, empty lines and comment lines beginning with ";" are dropped, every line is
// trimmed); written out, each section is its name in brackets, its lines and an empty line.
#include <QString>
#include <QStringList>

#include <vector>

class TStrings;

class TMemIniFile
{
public:
    TMemIniFile() = default;

    void Clear() { FSections.clear(); }
    QString ReadString(const QString &Section, const QString &Ident, const QString &Default) const;
    // The value read as an integer; Default when absent or not a number.
    int ReadInteger(const QString &Section, const QString &Ident, int Default) const;
    void WriteString(const QString &Section, const QString &Ident, const QString &Value);
    void WriteInteger(const QString &Section, const QString &Ident, int Value);
    void DeleteKey(const QString &Section, const QString &Ident);
    void EraseSection(const QString &Section);
    bool SectionExists(const QString &Section) const;
    bool ValueExists(const QString &Section, const QString &Ident) const;
    // The names of the sections, in order.
    QStringList ReadSections() const;
    // The keys of a section, in order.
    QStringList ReadSection(const QString &Section) const;

    // The image as lines; the image replaced by the lines.
    void GetStrings(TStrings *List) const;
    QStringList GetStrings() const;
    void SetStrings(const TStrings *List);
    void SetStrings(const QStringList &Lines);

private:
    struct TSection
    {
        QString Name;
        QStringList Lines;
    };
    const TSection *Find(const QString &Section) const;
    TSection *Find(const QString &Section);
    static qsizetype IndexOfKey(const QStringList &Lines, const QString &Ident);

    std::vector<TSection> FSections;
};
