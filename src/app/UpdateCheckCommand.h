#pragma once

#include "app/UpdateController.h"

#include <QAction>
#include <QMessageBox>
#include <QObject>
#include <QPointer>

class QWidget;

// The "Check for Updates…" menu item: enabled exactly while a check may start, it asks the update
// controller to check, and shows the check's outcome in a plain dialog: up to date, a newer version with a
// link to its page, or why the check failed.
class UpdateCheckCommand final : public QObject {
    Q_OBJECT

public:
    // Outcome dialogs open over `window`.
    UpdateCheckCommand(UpdateController &updater, QWidget *window, QObject *parent = nullptr);

    QAction *action() { return &m_action; }
    // The dialog of the last outcome while it is open.
    QMessageBox *outcomeDialog() const { return m_outcomeDialog; }

private:
    void showOutcome(const UpdateController::Outcome &outcome);

    UpdateController &m_updater;
    QPointer<QWidget> m_window;
    QAction m_action;
    QPointer<QMessageBox> m_outcomeDialog;
};
