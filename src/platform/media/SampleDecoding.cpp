#include "platform/media/SampleDecoding.h"

#include "platform/media/MediaInput.h"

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
#include <cstdint>
#include <expected>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// A failure's reason, in libav's words where the failure is libav's.
template <typename T>
using Attempt = std::expected<T, std::string>;
using Step = Attempt<void>;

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

std::string ffmpegReason(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// The decoded samples, gathered in blocks: one growing vector would at times hold its old and its new copy at
// once, up to twice the sound, where blocks never hold more than what was decoded and one block. They are
// handed to the sink at the end a slice at a time, each slice's memory given back to the system once copied,
// so that the sound is held about once even then.
class SampleBlocks {
public:
    size_t size() const { return m_size; }

    // Room for `count` samples after the ones kept so far; keep() then says how many of them were written.
    // The room is mapped memory that the system fills only where it is written: the converter asks for more
    // than it writes, and memory never written costs nothing. The samples grow with what is really decoded; a
    // file longer than memory can hold is an error of this file, not the end of the application.
    Attempt<float *> room(size_t count)
    {
        if (m_blocks.empty() || m_blocks.back().length - m_blocks.back().used < count) {
            const size_t length = std::max(blockLength, count);
            void *mapped = ::mmap(nullptr, length * sizeof(float), PROT_READ | PROT_WRITE,
                                  MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (mapped == MAP_FAILED)
                return std::unexpected(outOfMemory());
            std::unique_ptr<float, Unmapper> samples(static_cast<float *>(mapped), Unmapper{length});
            try {
                m_blocks.push_back({std::move(samples), length, 0});
            } catch (const std::bad_alloc &) {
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

    // At most `limit` samples, into the sink's one reservation.
    Step handOver(size_t limit, const MediaSampleSink &sink)
    {
        size_t left = std::min(m_size, limit);
        if (!sink.reserve(sink.context, left))
            return std::unexpected(outOfMemory());
        const size_t pageLength = static_cast<size_t>(::sysconf(_SC_PAGESIZE)) / sizeof(float);
        for (Block &block : m_blocks) {
            const size_t taken = std::min(block.used, left);
            size_t released = 0;
            for (size_t copied = 0; copied < taken;) {
                const size_t slice = std::min(sliceLength, taken - copied);
                sink.append(sink.context, block.samples.get() + copied, slice);
                copied += slice;
                // Whole pages only; what is left of one goes with the block.
                const size_t releasable = copied / pageLength * pageLength;
                ::madvise(block.samples.get() + released, (releasable - released) * sizeof(float), MADV_DONTNEED);
                released = releasable;
            }
            left -= taken;
            block.samples.reset();
        }
        m_blocks.clear();
        m_size = 0;
        return {};
    }

private:
    struct Unmapper {
        size_t length;
        void operator()(float *samples) const { ::munmap(samples, length * sizeof(float)); }
    };
    struct Block {
        std::unique_ptr<float, Unmapper> samples;
        size_t length;
        size_t used;
    };

    // 32 MB, about nine minutes of sound.
    static constexpr size_t blockLength = size_t(8) << 20;
    // 1 MB: what the sound costs beyond itself while it is handed over.
    static constexpr size_t sliceLength = size_t(1) << 18;

    static std::string outOfMemory() { return ffmpegReason(AVERROR(ENOMEM)); }

    std::vector<Block> m_blocks;
    size_t m_size = 0;
};

// Turns the decoded frames, whatever their rate, layout and sample format, into mono floats at the output rate.
// The converter follows the frames: a stream that changes its format midway gets a new one. Output stops
// growing once `sampleLimit` samples are there.
class MonoResampler {
public:
    MonoResampler(int outputRate, size_t sampleLimit)
        : outputRate(outputRate)
        , limit(sampleLimit)
    {
    }

    Step append(const AVFrame *frame, SampleBlocks &samples)
    {
        if (!converter || frame->sample_rate != inputRate || frame->format != inputFormat
            || av_channel_layout_compare(&frame->ch_layout, &frameLayout) != 0) {
            if (converter) {
                if (Step drained = drain(samples); !drained)
                    return drained;
            }
            if (Step configured = configure(frame); !configured)
                return configured;
        }
        // A frame is converted a slice of a second at a time, so that no single call makes more than about a
        // second of output: at a rate of a few hertz, one small frame would otherwise become hours of sound at once.
        const auto format = static_cast<AVSampleFormat>(inputFormat);
        const int sliceLength = std::max(1, inputRate);
        const int planes = av_sample_fmt_is_planar(format) ? frame->ch_layout.nb_channels : 1;
        const int bytesPerSample = av_get_bytes_per_sample(format)
            * (av_sample_fmt_is_planar(format) ? 1 : frame->ch_layout.nb_channels);
        std::vector<const uint8_t *> slice(static_cast<size_t>(planes));
        for (int offset = 0; offset < frame->nb_samples && samples.size() < limit; offset += sliceLength) {
            for (int plane = 0; plane < planes; ++plane)
                slice[static_cast<size_t>(plane)] = frame->extended_data[plane] + ptrdiff_t(offset) * bytesPerSample;
            if (Step converted = convert(slice.data(), std::min(sliceLength, frame->nb_samples - offset), samples);
                !converted)
                return converted;
        }
        return {};
    }

    Step drain(SampleBlocks &samples)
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
    Step configure(const AVFrame *frame)
    {
        converter.reset();
        av_channel_layout_uninit(&frameLayout);
        av_channel_layout_uninit(&inputLayout);
        av_channel_layout_copy(&frameLayout, &frame->ch_layout);
        if (frame->ch_layout.nb_channels <= 0 || frame->sample_rate <= 0)
            return std::unexpected("the audio stream has no channels or no sample rate");
        if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_default(&inputLayout, frame->ch_layout.nb_channels);
        else
            av_channel_layout_copy(&inputLayout, &frame->ch_layout);
        inputRate = frame->sample_rate;
        inputFormat = frame->format;

        SwrContext *context = nullptr;
        AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
        int status = swr_alloc_set_opts2(&context, &mono, AV_SAMPLE_FMT_FLT, outputRate, &inputLayout,
                                         static_cast<AVSampleFormat>(inputFormat), inputRate, 0, nullptr);
        converter.reset(context);
        if (status < 0)
            return std::unexpected(ffmpegReason(status));
        // Every channel counts the same, so a speaker recorded on one side only is heard as well as one on
        // both; the library's own downmix would drop or weaken some channels (LFE, surrounds).
        const int channels = inputLayout.nb_channels;
        std::vector<double> weights(static_cast<size_t>(channels), 1.0 / channels);
        if ((status = swr_set_matrix(converter.get(), weights.data(), channels)) < 0
            || (status = swr_init(converter.get())) < 0)
            return std::unexpected(ffmpegReason(status));
        return {};
    }

    Step convert(const uint8_t **input, int inputCount, SampleBlocks &samples)
    {
        const int capacity = swr_get_out_samples(converter.get(), inputCount);
        if (capacity < 0)
            return std::unexpected(ffmpegReason(capacity));
        Attempt<float *> output = samples.room(static_cast<size_t>(capacity));
        if (!output)
            return std::unexpected(output.error());
        auto *bytes = reinterpret_cast<uint8_t *>(*output);
        const int written = swr_convert(converter.get(), &bytes, capacity, input, inputCount);
        samples.keep(static_cast<size_t>(std::max(written, 0)));
        if (written < 0)
            return std::unexpected(ffmpegReason(written));
        return {};
    }

    std::unique_ptr<SwrContext, ResamplerFreer> converter;
    AVChannelLayout frameLayout{}; // as the frames announce it, to notice a change
    AVChannelLayout inputLayout{}; // as the converter takes it: an unnamed layout gets the usual order
    int inputRate = 0;
    int inputFormat = -1;
    int outputRate;
    size_t limit;
};

} // namespace

MediaDecodeStatus decodeSamples(const MediaDecodeRequest &request, std::string &reason)
{
    auto failure = [&](std::string why) {
        reason = std::move(why);
        return MediaDecodeFailed;
    };

    std::expected<MediaInput, int> opened = openMediaInput(request.nativePath);
    if (!opened)
        return failure(ffmpegReason(opened.error()));
    const MediaInput format = std::move(*opened);

    const AVCodec *codec = nullptr;
    const int streamIndex = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (streamIndex < 0 || codec == nullptr)
        return failure(streamIndex == AVERROR_DECODER_NOT_FOUND ? "no decoder for its audio" : "it holds no audio");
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

    const size_t sampleLimit = request.sampleLimit;
    std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
    if (!packet || !frame)
        return failure(ffmpegReason(AVERROR(ENOMEM)));
    MonoResampler resampler(request.sampleRate, sampleLimit);
    // Nothing is reserved from the length the file's header claims: a doctored header could claim days of
    // sound in a few bytes.
    SampleBlocks samples;

    int damagedPackets = 0;
    int framesDecoded = 0;
    // Takes every frame the decoder has ready; false once the limit is reached.
    auto receiveFrames = [&]() -> Attempt<bool> {
        while (true) {
            const int received = avcodec_receive_frame(decoder.get(), frame.get());
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
                return true;
            if (received == AVERROR_INVALIDDATA) {
                ++damagedPackets;
                continue;
            }
            if (received < 0)
                return std::unexpected(ffmpegReason(received));
            ++framesDecoded;
            Step appended = resampler.append(frame.get(), samples);
            av_frame_unref(frame.get());
            if (!appended)
                return std::unexpected(appended.error());
            if (samples.size() >= sampleLimit)
                return false;
        }
    };

    bool more = true;
    while (more) {
        if (request.stopRequested(request.stopContext))
            return MediaDecodeCancelled;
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
            Attempt<bool> received = receiveFrames();
            if (!received) {
                av_packet_unref(packet.get());
                return failure(received.error());
            }
            more = *received;
        }
        av_packet_unref(packet.get());
    }
    if (more) {
        avcodec_send_packet(decoder.get(), nullptr);
        Attempt<bool> received = receiveFrames();
        if (!received)
            return failure(received.error());
    }
    if (Step drained = resampler.drain(samples); !drained)
        return failure(drained.error());

    if (framesDecoded == 0 && damagedPackets > 0)
        return failure(ffmpegReason(AVERROR_INVALIDDATA));
    if (Step handed = samples.handOver(sampleLimit, request.sink); !handed)
        return failure(handed.error());
    return MediaDecoded;
}
