#pragma once

#include "platform/media/MediaModuleFunctions.h"

#include <string>

// Decodes the sound of the request's file into its sink, as MediaModuleFunctions::decode describes. Memory
// grows with the sound really decoded, never with the length the file's header claims. On a failure, `reason`
// says why, in libav's words where the failure is libav's.
MediaDecodeStatus decodeSamples(const MediaDecodeRequest &request, std::string &reason);
