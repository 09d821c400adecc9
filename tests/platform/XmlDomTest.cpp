// The XML document model: loading, finding by local name in any namespace, text and attributes,
// writing back, and the documents it refuses.
#include "platform/XmlDom.h"

#include <gtest/gtest.h>

TEST(XmlDomTest, FindsByLocalNameAndWritesBackWhatItRead)
{
    const QString text = QStringLiteral(
        "<S:Envelope xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:v=\"urn:x\">\n"
        "  <S:Body>\n    <v:Odpoved a=\"1 &amp; 2\"><Kod>0010</Kod><v:Text>A &lt; B &#233;</v:Text></v:Odpoved>\n  </S:Body>\n"
        "</S:Envelope>");
    const auto doc = TXmlDocument::LoadXML(text);
    TXmlNode *answer = doc->DocumentElement()->FindNode(QStringLiteral("Body"))->FindNode(QStringLiteral("Odpoved"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->NodeName(), QStringLiteral("v:Odpoved"));
    EXPECT_EQ(answer->NamespaceURI(), QStringLiteral("urn:x"));
    EXPECT_EQ(answer->Attribute(QStringLiteral("a")), QStringLiteral("1 & 2"));
    EXPECT_EQ(answer->FindNode(QStringLiteral("Kod"))->NamespaceURI(), QString());
    EXPECT_EQ(answer->FindNode(QStringLiteral("Text"))->Text(), QStringLiteral("A < B é"));
    EXPECT_EQ(answer->Text(), QStringLiteral("0010A < B é"));
    EXPECT_EQ(doc->DocumentElement()->FindNode(QStringLiteral("Odpoved")), nullptr); // children only

    // An element written on its own, or taken out, keeps the meaning of its prefix.
    const auto again = TXmlDocument::LoadXML(answer->Xml());
    EXPECT_EQ(again->DocumentElement()->NamespaceURI(), QStringLiteral("urn:x"));
    EXPECT_EQ(again->DocumentElement()->FindNode(QStringLiteral("Text"))->Text(), QStringLiteral("A < B é"));
    std::unique_ptr<TXmlNode> taken = answer->Parent()->TakeChild(answer);
    EXPECT_EQ(taken->NamespaceURI(), QStringLiteral("urn:x"));
    const auto reread = TXmlDocument::LoadXML(doc->SaveXML());
    EXPECT_EQ(reread->DocumentElement()->FindNode(QStringLiteral("Body"))->ChildCount(), 0u);
}

TEST(XmlDomTest, RefusesWhatIsNoDocument)
{
    const char *bad[] = {"", "plain text", "<a><b></a>", "<a/><b/>", "<v:a/>",
                         "<!DOCTYPE a [<!ENTITY x \"xxxxxxxx\">]><a>&x;</a>",
                         "<!DOCTYPE a SYSTEM \"file:///etc/passwd\"><a/>"};
    for (const char *text : bad)
        EXPECT_THROW(TXmlDocument::LoadXML(QString::fromUtf8(text)), EXmlDomError) << text;
}

// Nesting as deep as the reading allows is read whole; deeper text, up to far past the depth that
// used to overflow the stack (40,000 levels), is refused with its own error.
TEST(XmlDomTest, RefusesNestingDeeperThanItReads)
{
    const auto nested = [](int Levels) {
        return QStringLiteral("<a>").repeated(Levels) + QStringLiteral("x") + QStringLiteral("</a>").repeated(Levels);
    };
    const auto doc = TXmlDocument::LoadXML(nested(256));
    int depth = 1;
    for (const TXmlNode *n = doc->DocumentElement(); n->ChildCount() > 0; n = n->Child(0))
        ++depth;
    EXPECT_EQ(depth, 256);
    EXPECT_EQ(doc->DocumentElement()->Text(), QStringLiteral("x"));
    for (int levels : {257, 400000}) {
        try {
            TXmlDocument::LoadXML(nested(levels));
            ADD_FAILURE() << levels << " levels read";
        } catch (const EXmlDomError &E) {
            EXPECT_TRUE(E.Message.contains(QStringLiteral("příliš hluboko"))) << E.Message.toStdString();
        }
        EXPECT_THROW(TXmlDocument::LoadElement(nested(levels)), EXmlDomError);
    }
}
