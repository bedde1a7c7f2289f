#pragma once

#include "workspace/Observed.h"

#include <QObject>
#include <QString>

#include <optional>

// The window's status line and its error alert. Every feature reports its outcome through this one writer,
// and a screen that shows either of them subscribes here alone.
class StatusAlertsController : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    const QString &statusText() const { return m_statusText.get(); }
    const std::optional<QString> &errorMessage() const { return m_errorMessage.get(); }

    void setStatusText(QString text) { m_statusText.set(std::move(text)); }
    // The alert clears it when the user dismisses it.
    void setErrorMessage(std::optional<QString> message) { m_errorMessage.set(std::move(message)); }
    // Where a failure goes among those the alert shows already.
    enum class Placement { below, above };
    // A failure found by work that ends later than what reported one before it: the alert shows it beside the one
    // it still shows (below it, or above it for a failure that is to be read first), unless that already says it.
    void addErrorMessage(const QString &message, Placement placement = Placement::below)
    {
        const std::optional<QString> &shown = m_errorMessage.get();
        if (!shown || shown->isEmpty())
            setErrorMessage(message);
        else if (!shown->split(QStringLiteral("\n\n")).contains(message))
            setErrorMessage(placement == Placement::below ? *shown + QStringLiteral("\n\n") + message
                                                          : message + QStringLiteral("\n\n") + *shown);
    }
    // A failed command: the alert says why, then the status line says what failed.
    void reportFailure(QString message, QString status)
    {
        setErrorMessage(std::move(message));
        setStatusText(std::move(status));
    }

signals:
    void statusTextChanged();
    void errorMessageChanged();

private:
    Observed<StatusAlertsController, QString> m_statusText{this, &StatusAlertsController::statusTextChanged,
                                                           QStringLiteral("No recording loaded")};
    Observed<StatusAlertsController, std::optional<QString>> m_errorMessage{
        this, &StatusAlertsController::errorMessageChanged};
};
