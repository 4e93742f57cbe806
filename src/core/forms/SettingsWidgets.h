#pragma once
#include <QListWidget>

#include <functional>

class QKeyEvent;

// The folder list of the backup and data-folder windows: the folders from the root down to the
// current one, then its sub-folders. Choosing an entry (double click or Enter) opens that folder.
class DirectoryList : public QListWidget {
    Q_OBJECT
public:
    explicit DirectoryList(QWidget *parent = nullptr);

    QString directory() const { return m_directory; }
    // Opens the folder (made absolute and clean); a missing one is shown where it would be, without
    // sub-folders, and stays the folder chosen.
    void setDirectory(const QString &path);

signals:
    void directoryChanged(const QString &path);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void openItem(QListWidgetItem *item);
    QString m_directory;
};

// Key preview: `handler` sees every key pressed in the form or any of its controls first and returns
// true when it took the key. Controls added later are covered too.
void installKeyPreview(QWidget *form, std::function<bool(QKeyEvent *)> handler);
