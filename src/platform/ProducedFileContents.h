#pragma once

#include "platform/ContentProducer.h"
#include "platform/FileContents.h"

// Apart from the whole-file writes: only the few writers of content too large to hold in memory include this, so
// the many that write a file they hold do not depend on how content is produced.

// The same write as `writeFileAtomically` of the whole content, with the content made while it is written: the
// file is replaced only once every piece is on disk, and left as it was when the producer or the write fails.
VoidResult writeFileAtomically(const QString &path, const ContentProducer &produce, FileUse use = FileUse::stored);
