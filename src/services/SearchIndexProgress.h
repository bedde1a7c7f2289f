#pragma once

#include <QtGlobal>

// How far the search index's comparison with the archive has come: the listed transcript files it has gone
// through, of how many; both 0 until the archive is listed. Apart from the index, so that a screen that shows it
// compiles without the index's internals.
struct SearchIndexProgress {
    qsizetype compared = 0;
    qsizetype listed = 0;
};
