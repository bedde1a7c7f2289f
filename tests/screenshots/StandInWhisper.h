#pragma once

#include "ScreenshotStage.h"

// The whisper stand-in of the tests as the application's own whisper tool, for screens that show a run or a
// model install going on.
namespace StandInWhisper {

// Puts the stand-in where the application looks for its own tool: a resource folder below the home.
void installTool(ScreenLaunch &launch);

// The English model's file where the application keeps its models, so a run starts without a download.
void installEnglishModel();

// Has every run of the tool wait ten minutes before it works, so the run is still going in the pictures;
// closing the application stops it.
void makeRunsLast(ScreenLaunch &launch);

} // namespace StandInWhisper
