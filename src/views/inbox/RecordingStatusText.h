#pragma once

#include "models/RecordingIndex.h"

#include <QString>

#include <optional>

// How a recording's status reads in the inbox and on the recording's own screen: the words, and the symbol
// that goes with them. Only a recording that needs attention shows why.
QString recordingStatusSummary(RecordingStatus status, const std::optional<QString> &detail);
QString recordingStatusSymbol(RecordingStatus status);

// A saved transcript that cannot be read is no saved transcript to the user: a recording with one says so in
// place of its status, whatever status was stored before the file was damaged, and never names the file, which
// is named after the recording's identifier and tells the reader nothing.
QString unreadableSavedTranscriptText();
QString unreadableSavedTranscriptSymbol();
QString unreadableSavedTranscriptStatus();
