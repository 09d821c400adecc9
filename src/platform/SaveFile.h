#pragma once

class QSaveFile;

// Puts a QSaveFile's new content in place of its target only when every byte reached the file.
// QSaveFile's own commit() flushes its buffer while closing and renames the new file over the
// target even when that flush failed (a full disk, a file-size limit): the target would be left
// empty or cut, and the caller told that all went well. On a failure the file stays open with
// the error in its errorString(), and the new file goes when the QSaveFile is destroyed; the
// target keeps what it had.
bool CommitSaveFile(QSaveFile &File);
