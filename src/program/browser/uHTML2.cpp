/*
 * Turns an index in a core image list into an HTML image element and, for the file form, turns the
 * element's source back into the index. html_ico finds the list through CoreList, then either
 * encodes the picture inline or stores it as a PNG below IconFolder. html_ico_index accepts only
 * paths in that folder with the same name pattern, so folder and naming must change on both sides
 * together.
 */
#include "program/browser/uHTML2.h"

#include "program/startup/uDef.h"

#include "package/visual/ZpCore.h"
#include "package/visual/ZpForm.h"
#include "package/visual/ZpImageList.h"
#include "package/visual/ZpWinControl.h"
#include "platform/Forms.h"
#include "platform/Application.h"
#include "platform/Controls.h"
#include "platform/Exceptions.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>

#include <unistd.h>

namespace {

QString IconFolder()
{
    // The user's private working folder; before start-up has made it (tests, tools) one of the
    // user's own below the system's temporary folder.
    QString Folder = DiskDirTemp;
    if (Folder.isEmpty())
        Folder = QDir::temp().filePath(QStringLiteral("zephro-%1").arg(geteuid()));
    Folder = QDir::fromNativeSeparators(Folder);
    // The closing slash is relied on by both users: one appends the file name directly, the other
    // compares whole folder strings.
    if (!Folder.endsWith(u'/'))
        Folder += u'/';
    return Folder;
}

// The core list of the control's DPI; without a control, of the application's main form.
TZpImageList *CoreList(TWinControl *Sender, TCoreImageListType Type)
{
    TWinControl *Control = Sender;
    if (!Control && GuiApplication())
        Control = GuiApplication()->MainForm();
    if (!Control)
        Control = FindControl(Application->MainFormHandle());
    if (auto *Form = dynamic_cast<TZpForm *>(Control))
        return Form->GetCoreZpImageList(Type);
    if (auto *Zp = dynamic_cast<TZpWinControl *>(Control))
        return Zp->GetCoreZpImageList(Type);
    // Reached for controls of neither class, and also with a null Control when no main form was
    // found.
    TZpDPIInfo *Info = GetZpCore()->GetDPIInfo(Control);
    return Info ? Info->GetCoreZpImageList(Type, false) : nullptr;
}

QImage IconPicture(TZpImageList *List, int Index)
{
    QImage Image = List->Image(Index);
    // An index without a picture becomes a transparent one of the list's size, because a null
    // QImage cannot be saved as PNG.
    if (Image.isNull()) {
        Image = QImage(List->Width(), List->Height(), QImage::Format_ARGB32_Premultiplied);
        Image.fill(Qt::transparent);
    }
    return Image;
}

} // namespace

QString html_ico(int Index, bool Embeded, TWinControl *Sender, TCoreImageListType ImageListType)
{
    if (Index < 0)
        return QString();
    TZpImageList *List = CoreList(Sender, ImageListType);
    if (!List)
        return QString();
    if (Embeded) {
        QByteArray Png;
        QBuffer Buffer(&Png);
        Buffer.open(QIODevice::WriteOnly);
        IconPicture(List, Index).save(&Buffer, "PNG");
        return QStringLiteral("<img src=\"data:image/png;base64,") + QString::fromLatin1(Png.toBase64()) +
               QStringLiteral("\"/>");
    }
    const QString Folder = IconFolder();
    QDir().mkdir(Folder);
    QFile::setPermissions(Folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString Path =
        Folder + QStringLiteral("ico%1_%2.png").arg(Index).arg(static_cast<int>(ImageListType));
    // The picture is fetched and encoded only when the file does not exist yet.
    if (!QFileInfo::exists(Path) && !IconPicture(List, Index).save(Path, "PNG"))
        throw EFCreateError(QStringLiteral("Cannot create the file %1").arg(Path));
    return QStringLiteral("<img src=\"") + Path + QStringLiteral("\"/>");
}

int html_ico_index(const QString &Source)
{
    // Only list type 0 is recognised: "ico12_0.png" gives 12, "ico12_1.png" gives -1. The limit of
    // five digits keeps toInt from overflowing.
    static const QRegularExpression Name(QStringLiteral("^ico(\\d{1,5})_0\\.png$"));
    const QFileInfo Info(Source);
    if (QDir::fromNativeSeparators(Info.absolutePath()) + u'/' != IconFolder())
        return -1;
    const QRegularExpressionMatch M = Name.match(Info.fileName());
    return M.hasMatch() ? M.captured(1).toInt() : -1;
}
