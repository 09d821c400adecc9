/*
 * Flushes a QSaveFile itself first, so a failed flush prevents the rename.
 */
#include "platform/SaveFile.h"

#include <QSaveFile>

bool CommitSaveFile(QSaveFile &File)
{
    if (!File.isOpen() || !File.flush())
        return false;
    return File.commit();
}
