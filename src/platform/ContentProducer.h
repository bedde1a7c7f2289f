#pragma once

#include "models/Error.h"

#include <QByteArrayView>

#include <functional>

// Hands a piece of a file's content on to be written; a failure of the write comes back.
using ContentWriter = std::function<VoidResult(QByteArrayView piece)>;
// Makes a file's content piece by piece, handing each to the writer it is given, so that content larger than
// memory should hold is never held whole; an error it returns ends the write.
using ContentProducer = std::function<VoidResult(const ContentWriter &write)>;
