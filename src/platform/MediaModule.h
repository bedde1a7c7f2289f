#pragma once

struct MediaModuleFunctions;

// The functions of the media module, the only code that links FFmpeg, loaded on the first call, whichever
// thread makes it, and kept for the life of the process. The module lies in "../lib/quorvane" beside the
// folder of the running executable, where the build and an installation both put it; no other place is
// tried. Null when it cannot be loaded, as in a broken installation; the loader's reason is logged once.
const MediaModuleFunctions *mediaModule();
