/*
 * Ties one menu action to the update controller and shows what each check found. The controller's
 * state decides whether the action can be chosen, choosing it starts a check, and the finished
 * check comes back as an outcome that opens a dialog.
 */
#include "app/UpdateCheckCommand.h"

#include <QWidget>

namespace {

const QString runningVersion = QStringLiteral(QUORVANE_VERSION);

} // namespace

UpdateCheckCommand::UpdateCheckCommand(UpdateController &updater, QWidget *window, QObject *parent)
    : QObject(parent)
    , m_updater(updater)
    , m_window(window)
    , m_action(QStringLiteral("Check for Updates…"))
{
    // The signal below reports only changes, so the present state is read once here; a new action
    // would otherwise be enabled before the controller has started.
    m_action.setEnabled(m_updater.canCheckForUpdates());
    connect(&m_updater, &UpdateController::canCheckForUpdatesChanged, this,
            [this] { m_action.setEnabled(m_updater.canCheckForUpdates()); });
    connect(&m_action, &QAction::triggered, &m_updater, &UpdateController::checkForUpdates);
    connect(&m_updater, &UpdateController::checkFinished, this, &UpdateCheckCommand::showOutcome);
}

void UpdateCheckCommand::showOutcome(const UpdateController::Outcome &outcome)
{
    // One outcome on screen at a time: a later check's answer replaces an earlier one left open.
    if (m_outcomeDialog)
        m_outcomeDialog->close();
    auto *dialog = new QMessageBox(m_window);
    // Closing deletes the dialog, which empties the QPointer, so the test above never reaches a
    // deleted one.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Software Update"));
    dialog->setStandardButtons(QMessageBox::Ok);
    switch (outcome.kind) {
    case UpdateController::Outcome::Kind::upToDate:
        dialog->setIcon(QMessageBox::Information);
        dialog->setText(QStringLiteral("Quorvane is up to date."));
        dialog->setInformativeText(QStringLiteral("Version %1 is the newest version.").arg(runningVersion));
        break;
    case UpdateController::Outcome::Kind::newerVersion:
        dialog->setIcon(QMessageBox::Information);
        // The version and the address come from the network: escaped, they stay text and one link.
        dialog->setTextFormat(Qt::RichText);
        dialog->setTextInteractionFlags(Qt::TextBrowserInteraction);
        // All three values go in with one call to arg(): chained calls would take a percent escape
        // in the address, such as %20, for a place marker.
        dialog->setText(QStringLiteral("Quorvane %1 is available. You have version %2.<br><a href=\"%3\">Open its download page</a>")
                            .arg(outcome.version.toHtmlEscaped(), runningVersion,
                                 QString::fromUtf8(outcome.page.toEncoded()).toHtmlEscaped()));
        break;
    case UpdateController::Outcome::Kind::failed:
        dialog->setIcon(QMessageBox::Warning);
        dialog->setText(QStringLiteral("Quorvane could not check for updates."));
        dialog->setInformativeText(outcome.failure);
        break;
    }
    m_outcomeDialog = dialog;
    // open() returns at once, so the controller's signal is not held up until the user answers.
    dialog->open();
}
