#pragma once

#include <QString>

// Where the selected model's installation stands, as the settings window shows it.
struct LocalModelInstallState {
    enum class Case { failed, installed, missing, installing, cancelled };

    Case state = Case::missing;
    // Why the installation failed; empty for every other case.
    QString message;

    static LocalModelInstallState failed(QString message) { return {Case::failed, std::move(message)}; }
    static LocalModelInstallState installed() { return {Case::installed, {}}; }
    static LocalModelInstallState missing() { return {Case::missing, {}}; }
    static LocalModelInstallState installing() { return {Case::installing, {}}; }
    static LocalModelInstallState cancelled() { return {Case::cancelled, {}}; }

    QString label() const;

    bool operator==(const LocalModelInstallState &) const = default;
};
