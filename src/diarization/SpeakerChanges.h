#pragma once

#include "diarization/DiarizationParameters.h"
#include "diarization/VoiceActivity.h"
#include "models/Error.h"

#include <stop_token>
#include <vector>

// Finds where one voice hands over to another inside a speech stretch, so that no speaker window spans
// two voices: people often answer without a pause long enough to end a stretch, and a window holding
// both voices describes neither. At every frame the second before it and the second after it are each
// modelled by a diagonal Gaussian; where two Gaussians explain them better than one by more than the
// information criterion's penalty, and more than anywhere within the half-window around, the voice changes.
class SpeakerChanges {
public:
    // `stretches` cut at every change found. `features` holds `featureCount` standardised values per frame.
    static Result<std::vector<SpeechStretch>> split(const std::vector<SpeechStretch> &stretches,
                                                    const std::vector<float> &features, int featureCount,
                                                    const DiarizationParameters &parameters, std::stop_token stopToken);
};
