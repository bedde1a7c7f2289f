#pragma once

#include <QByteArray>

// What a model download asks the model host for, English model or multilingual one.
inline const QByteArray englishTarget = "/resolve/main/ggml-tiny.en-q5_1.bin?download=true";
inline const QByteArray multilingualTarget = "/resolve/main/ggml-small-q5_1.bin?download=true";
