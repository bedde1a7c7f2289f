#include "platform/AudioDecoder.h"

#include "platform/MediaInput.h"

#include <QFileInfo>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>

namespace {

// The most output one conversion call makes: about a second of sound.
constexpr int outputSliceLength = AudioDecoder::sampleRate;

struct CodecFreer {
    void operator()(AVCodecContext *context) const { avcodec_free_context(&context); }
};
struct PacketFreer {
    void operator()(AVPacket *packet) const { av_packet_free(&packet); }
};
struct FrameFreer {
    void operator()(AVFrame *frame) const { av_frame_free(&frame); }
};
struct ResamplerFreer {
    void operator()(SwrContext *context) const { swr_free(&context); }
};

QString ffmpegReason(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

// The decoded samples, gathered in blocks: one growing vector would at times hold its old and its new copy at
// once, up to twice the sound, where blocks never hold more than what was decoded and one block. They are
// joined into one vector at the end, each block freed as soon as it is copied.
class SampleBlocks {
public:
    size_t size() const { return m_size; }

    // Room for `count` samples after the ones kept so far; keep() then says how many of them were written.
    // The room is left as the allocator gives it: the converter asks for more than it writes, and memory
    // never written costs nothing. The samples grow with what is really decoded; a file longer than memory
    // can hold is an error of this file, not the end of the application.
    Result<float *> room(size_t count)
    {
        if (m_blocks.empty() || m_blocks.back().length - m_blocks.back().used < count) {
            try {
                const size_t length = std::max(blockLength, count);
                m_blocks.push_back({std::make_unique_for_overwrite<float[]>(length), length, 0});
            } catch (const std::exception &) { // std::bad_alloc, or std::length_error beyond what can be held
                return std::unexpected(outOfMemory());
            }
        }
        return m_blocks.back().samples.get() + m_blocks.back().used;
    }

    void keep(size_t written)
    {
        m_blocks.back().used += written;
        m_size += written;
    }

    // At most `limit` samples, in one vector.
    Result<std::vector<float>> join(size_t limit)
    {
        std::vector<float> joined;
        try {
            joined.reserve(std::min(m_size, limit));
        } catch (const std::exception &) {
            return std::unexpected(outOfMemory());
        }
        for (Block &block : m_blocks) {
            const size_t taken = std::min(block.used, joined.capacity() - joined.size());
            joined.insert(joined.end(), block.samples.get(), block.samples.get() + taken);
            block.samples.reset();
        }
        m_blocks.clear();
        m_size = 0;
        return joined;
    }

private:
    struct Block {
        std::unique_ptr<float[]> samples;
        size_t length;
        size_t used;
    };

    // 32 MB, about nine minutes of sound: the C library maps blocks this large on their own and gives each
    // back to the system as soon as it is freed, where smaller ones would stay in its heap while they are
    // joined. A block is at most what the join holds twice.
    static constexpr size_t blockLength = size_t(8) << 20;

    static Error outOfMemory() { return Error::failure(ffmpegReason(AVERROR(ENOMEM))); }

    std::vector<Block> m_blocks;
    size_t m_size = 0;
};

// Turns the decoded frames, whatever their rate, layout and sample format, into 16 kHz mono floats. The
// converter follows the frames: a stream that changes its format midway gets a new one. Output stops growing
// once `sampleLimit` samples are there.
class MonoResampler {
public:
    explicit MonoResampler(size_t sampleLimit)
        : limit(sampleLimit)
    {
    }

    VoidResult append(const AVFrame *frame, SampleBlocks &samples)
    {
        if (!converter || frame->sample_rate != inputRate || frame->format != inputFormat
            || av_channel_layout_compare(&frame->ch_layout, &frameLayout) != 0) {
            if (converter) {
                if (VoidResult drained = drain(samples); !drained)
                    return drained;
            }
            if (VoidResult configured = configure(frame); !configured)
                return configured;
        }
        // A frame is converted a slice at a time, so that no single call makes more than about a second of
        // output: at a rate of a few hertz, one small frame would otherwise become hours of sound at once.
        const auto format = static_cast<AVSampleFormat>(inputFormat);
        const int sliceLength = static_cast<int>(std::max<int64_t>(1, int64_t(outputSliceLength) * inputRate
                                                                         / AudioDecoder::sampleRate));
        const int planes = av_sample_fmt_is_planar(format) ? frame->ch_layout.nb_channels : 1;
        const int bytesPerSample = av_get_bytes_per_sample(format)
            * (av_sample_fmt_is_planar(format) ? 1 : frame->ch_layout.nb_channels);
        std::vector<const uint8_t *> slice(static_cast<size_t>(planes));
        for (int offset = 0; offset < frame->nb_samples && samples.size() < limit; offset += sliceLength) {
            for (int plane = 0; plane < planes; ++plane)
                slice[static_cast<size_t>(plane)] = frame->extended_data[plane] + ptrdiff_t(offset) * bytesPerSample;
            if (VoidResult converted = convert(slice.data(), std::min(sliceLength, frame->nb_samples - offset), samples);
                !converted)
                return converted;
        }
        return {};
    }

    VoidResult drain(SampleBlocks &samples)
    {
        if (!converter)
            return {};
        return convert(nullptr, 0, samples);
    }

    ~MonoResampler()
    {
        av_channel_layout_uninit(&frameLayout);
        av_channel_layout_uninit(&inputLayout);
    }

private:
    VoidResult configure(const AVFrame *frame)
    {
        converter.reset();
        av_channel_layout_uninit(&frameLayout);
        av_channel_layout_uninit(&inputLayout);
        av_channel_layout_copy(&frameLayout, &frame->ch_layout);
        if (frame->ch_layout.nb_channels <= 0 || frame->sample_rate <= 0)
            return std::unexpected(Error::failure(QStringLiteral("the audio stream has no channels or no sample rate")));
        if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_default(&inputLayout, frame->ch_layout.nb_channels);
        else
            av_channel_layout_copy(&inputLayout, &frame->ch_layout);
        inputRate = frame->sample_rate;
        inputFormat = frame->format;

        SwrContext *context = nullptr;
        AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
        int status = swr_alloc_set_opts2(&context, &mono, AV_SAMPLE_FMT_FLT, AudioDecoder::sampleRate, &inputLayout,
                                         static_cast<AVSampleFormat>(inputFormat), inputRate, 0, nullptr);
        converter.reset(context);
        if (status < 0)
            return std::unexpected(Error::failure(ffmpegReason(status)));
        // Every channel counts the same, so a speaker recorded on one side only is heard as well as one on
        // both; the library's own downmix would drop or weaken some channels (LFE, surrounds).
        const int channels = inputLayout.nb_channels;
        std::vector<double> weights(static_cast<size_t>(channels), 1.0 / channels);
        if ((status = swr_set_matrix(converter.get(), weights.data(), channels)) < 0
            || (status = swr_init(converter.get())) < 0)
            return std::unexpected(Error::failure(ffmpegReason(status)));
        return {};
    }

    VoidResult convert(const uint8_t **input, int inputCount, SampleBlocks &samples)
    {
        const int capacity = swr_get_out_samples(converter.get(), inputCount);
        if (capacity < 0)
            return std::unexpected(Error::failure(ffmpegReason(capacity)));
        Result<float *> output = samples.room(static_cast<size_t>(capacity));
        if (!output)
            return std::unexpected(output.error());
        auto *bytes = reinterpret_cast<uint8_t *>(*output);
        const int written = swr_convert(converter.get(), &bytes, capacity, input, inputCount);
        samples.keep(static_cast<size_t>(std::max(written, 0)));
        if (written < 0)
            return std::unexpected(Error::failure(ffmpegReason(written)));
        return {};
    }

    std::unique_ptr<SwrContext, ResamplerFreer> converter;
    AVChannelLayout frameLayout{}; // as the frames announce it, to notice a change
    AVChannelLayout inputLayout{}; // as the converter takes it: an unnamed layout gets the usual order
    int inputRate = 0;
    int inputFormat = -1;
    size_t limit;
};

} // namespace

Result<std::vector<float>> AudioDecoder::decode(const QString &path, std::optional<double> limitSeconds,
                                                std::stop_token stopToken)
{
    const QString fileName = QFileInfo(path).fileName();
    auto failure = [&](const QString &reason) {
        return std::unexpected(
            Error::failure(QStringLiteral("The audio of “%1” could not be decoded: %2").arg(fileName, reason)));
    };

    std::expected<MediaInput, int> opened = openMediaInput(path);
    if (!opened)
        return failure(ffmpegReason(opened.error()));
    const MediaInput format = std::move(*opened);

    const AVCodec *codec = nullptr;
    const int streamIndex = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (streamIndex < 0 || codec == nullptr)
        return failure(streamIndex == AVERROR_DECODER_NOT_FOUND ? QStringLiteral("no decoder for its audio")
                                                                 : QStringLiteral("it holds no audio"));
    for (unsigned index = 0; index < format->nb_streams; ++index) {
        if (static_cast<int>(index) != streamIndex)
            format->streams[index]->discard = AVDISCARD_ALL;
    }

    std::unique_ptr<AVCodecContext, CodecFreer> decoder(avcodec_alloc_context3(codec));
    if (!decoder)
        return failure(ffmpegReason(AVERROR(ENOMEM)));
    int status = 0;
    if ((status = avcodec_parameters_to_context(decoder.get(), format->streams[streamIndex]->codecpar)) < 0
        || (status = avcodec_open2(decoder.get(), codec, nullptr)) < 0)
        return failure(ffmpegReason(status));

    size_t sampleLimit = SIZE_MAX;
    if (limitSeconds && std::isfinite(*limitSeconds))
        sampleLimit = static_cast<size_t>(std::llround(std::max(0.0, *limitSeconds) * sampleRate));

    std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
    if (!packet || !frame)
        return failure(ffmpegReason(AVERROR(ENOMEM)));
    MonoResampler resampler(sampleLimit);
    // Nothing is reserved from the length the file's header claims: a doctored header could claim days of
    // sound in a few bytes.
    SampleBlocks samples;

    int damagedPackets = 0;
    int framesDecoded = 0;
    // Takes every frame the decoder has ready; false once the limit is reached.
    auto receiveFrames = [&]() -> Result<bool> {
        while (true) {
            const int received = avcodec_receive_frame(decoder.get(), frame.get());
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
                return true;
            if (received == AVERROR_INVALIDDATA) {
                ++damagedPackets;
                continue;
            }
            if (received < 0)
                return std::unexpected(Error::failure(ffmpegReason(received)));
            ++framesDecoded;
            VoidResult appended = resampler.append(frame.get(), samples);
            av_frame_unref(frame.get());
            if (!appended)
                return std::unexpected(appended.error());
            if (samples.size() >= sampleLimit)
                return false;
        }
    };

    bool more = true;
    while (more) {
        if (stopToken.stop_requested())
            return std::unexpected(Error::cancelled());
        status = av_read_frame(format.get(), packet.get());
        if (status == AVERROR_EOF)
            break;
        if (status < 0)
            return failure(ffmpegReason(status));
        if (packet->stream_index == streamIndex) {
            const int sent = avcodec_send_packet(decoder.get(), packet.get());
            // A damaged packet costs its few milliseconds of sound, not the whole file.
            if (sent == AVERROR_INVALIDDATA)
                ++damagedPackets;
            else if (sent < 0 && sent != AVERROR(EAGAIN)) {
                av_packet_unref(packet.get());
                return failure(ffmpegReason(sent));
            }
            Result<bool> received = receiveFrames();
            if (!received) {
                av_packet_unref(packet.get());
                return failure(received.error().message);
            }
            more = *received;
        }
        av_packet_unref(packet.get());
    }
    if (more) {
        avcodec_send_packet(decoder.get(), nullptr);
        Result<bool> received = receiveFrames();
        if (!received)
            return failure(received.error().message);
    }
    if (VoidResult drained = resampler.drain(samples); !drained)
        return failure(drained.error().message);

    if (framesDecoded == 0 && damagedPackets > 0)
        return failure(ffmpegReason(AVERROR_INVALIDDATA));
    Result<std::vector<float>> joined = samples.join(sampleLimit);
    if (!joined)
        return failure(joined.error().message);
    return joined;
}
