/*
 * Builds a folder browser as a flat list and adds a keyboard preview for whole forms.
 * DirectoryList shows the chain of folders from the root down to the current one, then that
 * folder's sub-folders, one indent step deeper. Activating an entry, or pressing an unmodified
 * Enter, rebuilds the list around that entry's folder. KeyPreview is an event filter on a form and
 * all of its widgets, including widgets added later, and offers each key press to a handler before
 * the widget gets it.
 */
#include "SettingsWidgets.h"

#include <QChildEvent>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>

namespace {
// Each item keeps its full path under this role, because the shown text is only an indented name.
constexpr int PathRole = Qt::UserRole + 1;
}

DirectoryList::DirectoryList(QWidget *parent) : QListWidget(parent)
{
    connect(this, &QListWidget::itemActivated, this, &DirectoryList::openItem);
}

void DirectoryList::setDirectory(const QString &path)
{
    const QString dir = QDir::cleanPath(QDir(path).absolutePath());
    clear();
    // The way down from the root, each level indented by one step; a missing folder keeps its place,
    // so that a folder removed meanwhile stays the one chosen.
    QStringList chain;
    // Climbs the parents until the root, prepending each one, so "/data/app" gives "/", "/data",
    // "/data/app".
    for (QString level = dir;; level = QFileInfo(level).absolutePath()) {
        chain.prepend(level);
        if (QDir(level).isRoot())
            break;
    }
    int depth = 0;
    for (const QString &level : chain) {
        // A root is shown by its whole path, since it has no last path part to show.
        const QString name = QDir(level).isRoot() ? level : QFileInfo(level).fileName();
        auto *item = new QListWidgetItem(QString(depth * 2, u' ') + name, this);
        item->setData(PathRole, level);
        ++depth;
    }
    // The current folder is the last item of the chain.
    setCurrentRow(count() - 1);
    // A folder that does not exist lists no sub-folders, so only its chain is shown.
    const QStringList subs = QDir(dir).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString &sub : subs) {
        auto *item = new QListWidgetItem(QString(depth * 2, u' ') + sub, this);
        item->setData(PathRole, QDir(dir).filePath(sub));
    }
    // Re-opening the same folder rebuilds the list but emits nothing.
    const bool changed = dir != m_directory;
    m_directory = dir;
    if (changed)
        emit directoryChanged(dir);
}

void DirectoryList::openItem(QListWidgetItem *item)
{
    if (item)
        setDirectory(item->data(PathRole).toString());
}

void DirectoryList::keyPressEvent(QKeyEvent *event)
{
    // Enter is handled here and never reaches the base class; keys with modifiers still do.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        openItem(currentItem());
        return;
    }
    QListWidget::keyPressEvent(event);
}

namespace {
class KeyPreview : public QObject {
public:
    KeyPreview(QWidget *form, std::function<bool(QKeyEvent *)> handler)
        : QObject(form), m_form(form), m_handler(std::move(handler))
    {
        watch(form);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A widget added later is watched, together with any children it already has.
        if (event->type() == QEvent::ChildAdded) {
            if (auto *child = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child()))
                watch(child);
        } else if (event->type() == QEvent::KeyPress) {
            // A message box or dialog opened over the form is its child too: its keys are its own.
            if (static_cast<QWidget *>(watched)->window() != m_form->window())
                return false;
            // A true result consumes the key so the control never sees it.
            if (m_handler(static_cast<QKeyEvent *>(event)))
                return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void watch(QWidget *w)
    {
        w->installEventFilter(this);
        for (QWidget *child : w->findChildren<QWidget *>())
            child->installEventFilter(this);
    }
    QWidget *m_form;
    std::function<bool(QKeyEvent *)> m_handler;
};
} // namespace

void installKeyPreview(QWidget *form, std::function<bool(QKeyEvent *)> handler)
{
    // The filter is the form's child and is deleted with it.
    new KeyPreview(form, std::move(handler));
}
