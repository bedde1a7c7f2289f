#pragma once

#include "models/WhisperCommandConfiguration.h"
#include "models/WhisperModel.h"
#include <functional>
#include <memory>

class TranscriptionService;

// Makes the service a run transcribes with, for a ready whisper configuration and the language and model chosen.
using TranscriptionServiceFactory = std::function<std::shared_ptr<const TranscriptionService>(
    const WhisperCommandConfiguration &configuration, TranscriptionLanguage language, WhisperModel model)>;
