#include "views/frame/DesktopPlatformPort.h"

#include "platform/NativePath.h"
#include "views/widgets/OutsideText.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QMimeData>
#include <QUrl>

#include <algorithm>

namespace {

// Taken as a URL: the desktop's own chooser hands its choice over as one, with a name's bytes as they are,
// where the chosen path as text would have lost those that are not UTF-8.
std::optional<QString> firstChoice(QFileDialog &dialog)
{
    if (dialog.exec() != QDialog::Accepted || dialog.selectedUrls().isEmpty())
        return std::nullopt;
    return pathFromFileURL(dialog.selectedUrls().first());
}

// Our own chooser says the message on a line of its own above the folder row; the desktop's choosers show
// the title alone. In the folder row's label it would widen the column of labels and cut the boxes beside them.
void showMessage(QFileDialog &dialog, const QString &message)
{
    auto *grid = qobject_cast<QGridLayout *>(dialog.layout());
    if (!grid || message.isEmpty())
        return;
    struct Placed {
        QLayoutItem *item;
        int row, column, rowSpan, columnSpan;
    };
    QList<Placed> placed;
    while (grid->count() > 0) {
        Placed place{};
        grid->getItemPosition(0, &place.row, &place.column, &place.rowSpan, &place.columnSpan);
        place.item = grid->takeAt(0);
        placed.append(place);
    }
    auto *label = new QLabel(message, &dialog);
    label->setObjectName(QStringLiteral("chooserMessage"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    int columns = 1;
    for (const Placed &place : std::as_const(placed)) {
        grid->addItem(place.item, place.row + 1, place.column, place.rowSpan, place.columnSpan);
        columns = std::max(columns, place.column + place.columnSpan);
    }
    grid->addWidget(label, 0, 0, 1, columns);
}

void prepare(QFileDialog &dialog, const WorkspacePlatformPort::Chooser &chooser)
{
    dialog.setWindowTitle(chooser.title);
    dialog.setLabelText(QFileDialog::Accept, chooser.acceptLabel);
    showMessage(dialog, chooser.message);
    if (chooser.startFolder)
        dialog.setDirectory(*chooser.startFolder);
}

} // namespace

DesktopPlatformPort::DesktopPlatformPort(QDBusConnection bus)
    : m_bus(std::move(bus))
{
}

std::optional<QString> DesktopPlatformPort::chooseFolder(const Chooser &chooser)
{
    QFileDialog dialog(m_window);
    prepare(dialog, chooser);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    return firstChoice(dialog);
}

std::optional<QString> DesktopPlatformPort::chooseFile(const MediaChooser &chooser)
{
    QFileDialog dialog(m_window);
    prepare(dialog, chooser.chooser);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Every pattern in one filter: offered one at a time, the chooser would show a single type of media.
    if (!chooser.nameFilters.isEmpty())
        dialog.setNameFilter(QStringLiteral("Audio and video files (%1)").arg(chooser.nameFilters.join(QLatin1Char(' '))));
    return firstChoice(dialog);
}

std::optional<QString> DesktopPlatformPort::chooseSaveLocation(const SaveChooser &chooser)
{
    QFileDialog dialog(m_window);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(chooser.nameFilter);
    dialog.setDirectory(chooser.startFolder);
    dialog.selectFile(chooser.proposedFileName);
    return firstChoice(dialog);
}

void DesktopPlatformPort::presentShareMenu(const QString &filePath)
{
    QMenu menu(m_window);
    menu.addAction(QStringLiteral("Open with Default Application"), [this, filePath] { open(filePath); });
    menu.addAction(QStringLiteral("Show in File Manager"), [this, filePath] { revealInFileManager(filePath); });
    menu.addAction(QStringLiteral("Copy File"), [filePath] {
        auto *data = new QMimeData;
        data->setUrls({fileURL(filePath)});
        QApplication::clipboard()->setMimeData(data);
    });
    menu.exec(QCursor::pos());
}

void DesktopPlatformPort::revealInFileManager(const QString &filePath)
{
    auto call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                               QStringLiteral("/org/freedesktop/FileManager1"),
                                               QStringLiteral("org.freedesktop.FileManager1"),
                                               QStringLiteral("ShowItems"));
    call << QStringList{fileURL(filePath).toString()} << QString();
    // Asked without waiting; where no file manager answers, the folder that holds the file opens instead.
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call));
    const QString folder = QFileInfo(filePath).absolutePath();
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, folder] {
        if (watcher->isError())
            QDesktopServices::openUrl(fileURL(folder));
        watcher->deleteLater();
    });
}

void DesktopPlatformPort::open(const QString &path)
{
    QDesktopServices::openUrl(fileURL(path));
}

WorkspacePlatformPort::UnsavedChangesAnswer
DesktopPlatformPort::askAboutUnsavedChanges(const UnsavedChangesQuestion &question)
{
    QMessageBox box(QMessageBox::Warning, question.title, question.title, QMessageBox::NoButton, m_window);
    box.setObjectName(QStringLiteral("unsaved-changes-question"));
    // The errors name files and folders, which may hold anything.
    setPlainInformativeText(box, question.message);
    QPushButton *tryAgain = box.addButton(QStringLiteral("Try Again"), QMessageBox::AcceptRole);
    QPushButton *discard = box.addButton(question.discardLabel, QMessageBox::DestructiveRole);
    QPushButton *stay = box.addButton(QStringLiteral("Stay"), QMessageBox::RejectRole);
    box.setDefaultButton(tryAgain);
    box.setEscapeButton(stay);
    box.exec();
    if (box.clickedButton() == tryAgain)
        return UnsavedChangesAnswer::tryAgain;
    if (box.clickedButton() == discard)
        return UnsavedChangesAnswer::discard;
    return UnsavedChangesAnswer::stay;
}
