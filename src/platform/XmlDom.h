#pragma once
// A small XML document object model in place of the platform's DOM component: load a document
// from text, walk its elements, find a child element by local name in any namespace, read and set
// text content and attributes, and write the document back. Elements keep their qualified names
// and namespace declarations as written, so a document loaded and saved reads the same.
//
// Only what messages need: mixed content keeps the text of an element before its children, and
// whitespace between elements is dropped. Documents with a DTD are refused (no entity expansion
// of ours, no external entities).
#include "platform/Exceptions.h"

#include <QString>

#include <memory>
#include <utility>
#include <vector>

ZP_DECLARE_EXCEPTION(EXmlDomError, Exception);

class TXmlNode
{
public:
    // QualifiedName as written ("v:Nazev" or "Nazev"); the namespace comes from the declarations
    // of the element and its ancestors.
    explicit TXmlNode(const QString &QualifiedName) : FName(QualifiedName) {}
    TXmlNode(const TXmlNode &) = delete;
    TXmlNode &operator=(const TXmlNode &) = delete;

    const QString &NodeName() const { return FName; }
    QString LocalName() const;
    QString Prefix() const;
    // The namespace of the element's prefix (or the default namespace), empty when none.
    QString NamespaceURI() const;

    // The text content: the element's own text followed by that of its descendants.
    QString Text() const;
    // Replaces the content by the text.
    void SetText(const QString &Value);
    const QString &OwnText() const { return FText; }

    bool HasAttribute(const QString &Name) const;
    QString Attribute(const QString &Name) const;
    void SetAttribute(const QString &Name, const QString &Value);
    void RemoveAttribute(const QString &Name);
    const std::vector<std::pair<QString, QString>> &Attributes() const { return FAttributes; }

    TXmlNode *Parent() const { return FParent; }
    std::size_t ChildCount() const { return FChildren.size(); }
    TXmlNode *Child(std::size_t Index) const { return FChildren[Index].get(); }
    // The first child element whose local name is LocalName, whatever its namespace; nullptr
    // when there is none.
    TXmlNode *FindNode(const QString &LocalName) const;
    // Appends a new child element and returns it.
    TXmlNode *AddChild(const QString &QualifiedName);
    TXmlNode *Append(std::unique_ptr<TXmlNode> Child);
    // Puts the child before the given one of this element (at the end when Before is null).
    TXmlNode *InsertBefore(std::unique_ptr<TXmlNode> Child, const TXmlNode *Before);
    // Removes the child with everything below it; false when it is not a child of this element.
    bool RemoveChild(const TXmlNode *Child);
    std::unique_ptr<TXmlNode> TakeChild(const TXmlNode *Child);
    // A deep copy without a parent.
    std::unique_ptr<TXmlNode> Clone() const;

    // The element with all it contains as XML text, without a declaration.
    QString Xml() const;

private:
    friend class TXmlDocument;
    std::unique_ptr<TXmlNode> CloneBare() const;
    QString FName;
    QString FText;
    std::vector<std::pair<QString, QString>> FAttributes; // namespace declarations included
    std::vector<std::unique_ptr<TXmlNode>> FChildren;
    TXmlNode *FParent = nullptr;
};

class TXmlDocument
{
public:
    TXmlDocument() = default;
    // Parses the text; raises EXmlDomError with the parser's message, line and column for text that
    // is not a well-formed document (or that declares a DTD).
    static std::unique_ptr<TXmlDocument> LoadXML(const QString &Text);
    // Parses one element's text (a fragment such as a child list is not accepted).
    static std::unique_ptr<TXmlNode> LoadElement(const QString &Text);

    TXmlNode *DocumentElement() const { return FRoot.get(); }
    void SetDocumentElement(std::unique_ptr<TXmlNode> Root) { FRoot = std::move(Root); }
    // The document as text with an XML declaration (UTF-8).
    QString SaveXML() const;

    // Sets an element's own text and keeps its children (the parser's use).
    static void SetOwnText(TXmlNode &Node, const QString &Text) { Node.FText = Text; }

private:
    std::unique_ptr<TXmlNode> FRoot;
};
