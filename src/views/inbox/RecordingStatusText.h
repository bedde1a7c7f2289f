#pragma once

#include "models/RecordingIndex.h"

#include <QString>

#include <optional>

// How a recording's status reads in the inbox and on the recording's own screen: the words, and the symbol
// that goes with them. Only a recording that needs attention shows why.
QString recordingStatusSummary(RecordingStatus status, const std::optional<QString> &detail);
QString recordingStatusSymbol(RecordingStatus status);
