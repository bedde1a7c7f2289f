/*
 * Words the installation state as one line of text, where only a failure carries its `message`, as
 * in "Model install failed: disk full".
 */
#include "models/LocalModelInstallState.h"

QString LocalModelInstallState::label() const
{
    switch (state) {
    case Case::failed:
        return QStringLiteral("Model install failed: ") + message;
    case Case::installed:
        return QStringLiteral("Local model installed");
    case Case::missing:
        return QStringLiteral("Model required before first transcription");
    case Case::installing:
        return QStringLiteral("Downloading local model");
    case Case::cancelled:
        return QStringLiteral("Model install cancelled");
    }
    // Reached only by a value outside the enumerators.
    return {};
}
