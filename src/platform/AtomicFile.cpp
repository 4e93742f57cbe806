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
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit()) {
        if (error)
            *error = QStringLiteral("無法寫入 %1：%2").arg(fileName, f.errorString());
        return false;
    }
    return true;
}
