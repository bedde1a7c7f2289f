/*
 * Holds two observed values, the status text and an optional error message, each tied to its own
 * change signal. Features write through the StatusReporting interface, while screens read the
 * getters and listen to the signals.
 */
#pragma once

#include "workspace/Observed.h"
#include "workspace/StatusReporting.h"

#include <QObject>
#include <QString>

#include <optional>

// The window's status line and its error alert. Every feature reports its outcome through this one writer,
// and a screen that shows either of them subscribes here alone.
class StatusAlertsController : public QObject, public StatusReporting {
    Q_OBJECT

public:
    using QObject::QObject;

    const QString &statusText() const { return m_statusText.get(); }
    const std::optional<QString> &errorMessage() const { return m_errorMessage.get(); }

    void setStatusText(QString text) override { m_statusText.set(std::move(text)); }
    void setErrorMessage(std::optional<QString> message) override { m_errorMessage.set(std::move(message)); }
    void addErrorMessage(const QString &message, Placement placement = Placement::below) override
    {
        const std::optional<QString> &shown = m_errorMessage.get();
        // Messages are joined by a blank line and compared as whole paragraphs, not substrings.
        // With "A" and "B" shown, adding "B" changes nothing, while "C" goes after "B", or before
        // "A" when placed above. An empty message counts as none, so no stray blank line leads the
        // text.
        if (!shown || shown->isEmpty())
            setErrorMessage(message);
        else if (!shown->split(QStringLiteral("\n\n")).contains(message))
            setErrorMessage(placement == Placement::below ? *shown + QStringLiteral("\n\n") + message
                                                          : message + QStringLiteral("\n\n") + *shown);
    }
    void reportFailure(QString message, QString status) override
    {
        // Replaces everything the alert held, including failures joined by addErrorMessage.
        setErrorMessage(std::move(message));
        setStatusText(std::move(status));
    }

signals:
    void statusTextChanged();
    void errorMessageChanged();

private:
    Observed<StatusAlertsController, QString> m_statusText{this, &StatusAlertsController::statusTextChanged,
                                                           QStringLiteral("No recording loaded")};
    // Starts without a value, meaning there is no error to show.
    Observed<StatusAlertsController, std::optional<QString>> m_errorMessage{
        this, &StatusAlertsController::errorMessageChanged};
};
