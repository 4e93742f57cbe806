#include "AtomicFile.h"

#include <QFileInfo>
#include <QFile>
#include <QSaveFile>

bool writeFileAtomically(const QString &fileName, const QByteArray &data, QString *error)
{
    QSaveFile f(fileName);
    // QSaveFile writes through to a symlink's target; a planted link is removed instead of followed.
    if (QFileInfo(fileName).isSymLink())
        QFile::remove(fileName);
    // Unbuffered: a buffered tail that fails to reach the disk when the file is closed is not seen by
    // commit, which would then put the cut file in place.
    bool written = f.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    // A write that stops short (the disk filled up after its first bytes) sets no error: the rest is
    // written again, so that a failure comes with the system's reason.
    for (qint64 done = 0; written && done < data.size();) {
        const qint64 n = f.write(data.constData() + done, data.size() - done);
        written = n > 0;
        done += n;
    }
    if (!written || !f.commit()) {
        if (error)
            *error = QStringLiteral("無法寫入 %1：%2").arg(fileName, f.errorString());
        return false;
    }
    return true;
}
