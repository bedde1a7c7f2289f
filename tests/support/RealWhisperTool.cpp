#include "RealWhisperTool.h"

#include "services/WhisperResourceResolver.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

QString realWhisperToolPath()
{
    return QStringLiteral(QUORVANE_WHISPER_CLI);
}

WhisperCommandConfiguration realWhisperConfiguration(const QString &modelPath, WhisperModel model)
{
    return WhisperResourceResolver::bundledConfiguration(realWhisperToolPath(), modelPath, model);
}

void writeWeightlessWhisperModel(const QString &path, WhisperModel model)
{
    // The tiny model's sizes; only the vocabulary tells the English model from the multilingual one.
    const qint32 vocabularySize = model == WhisperModel::fastEnglish ? 51864 : 51865;
    const qint32 writtenTokens = model == WhisperModel::fastEnglish ? 50256 : 50257;
    const qint32 audioContext = 1500, state = 384, heads = 6, layers = 4, textContext = 448;
    const qint32 melBands = 80, fftBins = 201;
    const qint32 halfPrecision = 1;

    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint32(0x67676d6c);
    for (qint32 value : {vocabularySize, audioContext, state, heads, layers, textContext, state, heads, layers,
                         melBands, halfPrecision})
        out << value;
    out << melBands << fftBins;
    for (qint32 index = 0; index < melBands * fftBins; ++index)
        out << quint32(0); // 0.0f
    // Every byte is a token of its own, as in the real vocabulary (the tool looks up the space by its text).
    out << writtenTokens;
    for (qint32 token = 0; token < writtenTokens; ++token) {
        const QByteArray text = token < 256 ? QByteArray(1, char(token)) : "t" + QByteArray::number(token);
        out << quint32(text.size());
        out.writeRawData(text.constData(), int(text.size()));
    }
    // No tensors follow: the tool takes such a file as a model for testing.
    ASSERT_EQ(out.status(), QDataStream::Ok);
}
