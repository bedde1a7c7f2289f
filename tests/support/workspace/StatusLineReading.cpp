/*
 * Mismatches are non-fatal test failures, so the caller's test goes on and gets a string back in
 * either case, empty when there was no alert.
 */
#include "StatusLineReading.h"

#include "workspace/StatusAlertsController.h"

#include <QLocale>

#include <gtest/gtest.h>

QString expectRefusedAsTooLarge(const StatusAlertsController &statusAlerts, qint64 largestSize, const QString &path)
{
    EXPECT_EQ(statusAlerts.statusText(), QStringLiteral("Saved transcript could not be loaded"));
    const std::optional<QString> &refusal = statusAlerts.errorMessage();
    if (!refusal) {
        ADD_FAILURE() << "no alert";
        return {};
    }
    // The size is formatted by the system locale, as the expected text must follow the machine's
    // settings.
    EXPECT_TRUE(refusal->contains(QStringLiteral("more than the %1 Quorvane can open for editing")
                                      .arg(QLocale::system().formattedDataSize(largestSize))))
        << refusal->toStdString();
    EXPECT_TRUE(refusal->contains(path)) << refusal->toStdString();
    return *refusal;
}
