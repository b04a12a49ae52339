// SPDX-License-Identifier: GPL-3.0-or-later
#include "importers/sound_import.h"

#include <sndfile.h>
#include <soxr.h>

#include <cmath>
#include <memory>

#include "platform/wav_writer.h"

namespace content {
namespace {

// Lets unique_ptr close the file on every return path of DecodeSoundFile.
struct SndfileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};

float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }

// The mean of the channels with index c, c + step, c + 2 step, ... of one frame.
float MeanOf(const float* frame, int32_t channels, int32_t first, int32_t step) {
    // Non-finite samples count as silence but still count toward the mean. Every caller passes
    // first below channels, so count is at least 1.
    float sum = 0;
    int32_t count = 0;
    for (int32_t c = first; c < channels; c += step, ++count) sum += Finite(frame[c]);
    return sum / float(count);
}

// There are three cases. A mono output averages every channel, and a mono source is copied to both
// sides. Otherwise, with 6 channels for example, left averages channels 0, 2, 4 and right averages
// 1, 3, 5.
std::vector<float> MixChannels(const DecodedSound& sound, int32_t channels) {
    const size_t frames = sound.Frames();
    std::vector<float> mixed(frames * size_t(channels));
    for (size_t f = 0; f < frames; ++f) {
        const float* frame = &sound.samples[f * size_t(sound.channels)];
        if (channels == 1)
            mixed[f] = MeanOf(frame, sound.channels, 0, 1);
        else if (sound.channels == 1)
            mixed[2 * f] = mixed[2 * f + 1] = Finite(frame[0]);
        else {
            mixed[2 * f] = MeanOf(frame, sound.channels, 0, 2);  // left: even channels
            mixed[2 * f + 1] = MeanOf(frame, sound.channels, 1, 2);
        }
    }
    return mixed;
}

bool Resample(std::vector<float>& samples, int32_t channels, int32_t from, int32_t to, std::string& problem) {
    if (from == to) return true;
    const size_t frames = samples.size() / size_t(channels);
    // One frame beyond the exact ratio leaves room for rounding; 1000 frames from 44100 to 22050
    // Hz allocate 501. The vector is then cut to the frame count libsoxr reports in done.
    const size_t outFrames = size_t(std::ceil(double(frames) * to / from)) + 1;
    std::vector<float> out(outFrames * size_t(channels));
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    size_t done = 0;
    const soxr_error_t error = soxr_oneshot(double(from), double(to), unsigned(channels), samples.data(), frames,
                                            nullptr, out.data(), outFrames, &done, &io, &quality, nullptr);
    // libsoxr reports an error as a message string and success as null.
    if (error) return problem = std::string("resampling failed: ") + error, false;
    out.resize(done * size_t(channels));
    samples = std::move(out);
    return true;
}

}  // namespace

bool DecodeSoundFile(const std::string& path, DecodedSound& sound, std::string& problem) {
    SF_INFO info{};
    std::unique_ptr<SNDFILE, SndfileCloser> file(sf_open(path.c_str(), SFM_READ, &info));
    // Given null, sf_strerror describes the error of the failed open.
    if (!file) return problem = path + ": " + sf_strerror(nullptr), false;
    if (info.channels < 1 || info.channels > MaxSoundChannels || info.samplerate < MinSoundRate)
        return problem = path + ": " + std::to_string(info.channels) + " channels at " +
                         std::to_string(info.samplerate) + " Hz cannot be used",
               false;
    if (info.frames <= 0) return problem = path + ": no samples", false;
    if (info.frames > sf_count_t(MaxSoundSeconds) * info.samplerate)
        return problem = path + ": longer than " + std::to_string(MaxSoundSeconds / 60) + " minutes", false;
    sound.channels = info.channels;
    sound.rate = info.samplerate;
    sound.samples.resize(size_t(info.frames) * size_t(info.channels));
    // sf_readf_float may return fewer frames than the header promised, so the vector is shrunk to
    // what was read.
    const sf_count_t read = sf_readf_float(file.get(), sound.samples.data(), info.frames);
    if (read <= 0) return problem = path + ": cannot read the samples", false;
    sound.samples.resize(size_t(read) * size_t(info.channels));
    return true;
}

bool ConvertSound(const DecodedSound& sound, int32_t channels, int32_t rate, std::vector<int16_t>& out,
                  std::string& problem) {
    if (rate < MinSoundRate || rate > MaxSoundRate)
        return problem = "the rate must lie within " + std::to_string(MinSoundRate) + ".." +
                         std::to_string(MaxSoundRate) + " Hz",
               false;
    if (sound.channels < 1 || sound.channels > MaxSoundChannels || sound.rate < MinSoundRate ||
        (channels != 1 && channels != 2))
        return problem = "the sound's channels or rate cannot be used", false;
    if (sound.Frames() == 0) return problem = "the sound has no samples", false;
    if (sound.Frames() > size_t(MaxSoundSeconds) * size_t(sound.rate))
        return problem = "the sound is longer than " + std::to_string(MaxSoundSeconds / 60) + " minutes", false;
    std::vector<float> samples = MixChannels(sound, channels);
    if (!Resample(samples, channels, sound.rate, rate, problem)) return false;
    // Resampling a very short sound to a lower rate can leave no frames at all.
    if (samples.empty()) return problem = "the sound is too short for the new rate", false;
    out.resize(samples.size());
    // Values are clipped to -1..1 and scaled by 32767, so -1 gives -32767 and 1 gives 32767;
    // -32768 never appears.
    for (size_t i = 0; i < samples.size(); ++i)
        out[i] = int16_t(std::lrint(std::fmax(-1.0f, std::fmin(1.0f, Finite(samples[i]))) * 32767.0f));
    return true;
}

bool ImportSound(const DecodedSound& sound, const SoundImportOptions& options, std::vector<uint8_t>& wav,
                 std::string& problem) {
    // Stereo is kept unless mono is asked for or the source is already mono; 6 channels become 2.
    const int32_t channels = options.mono || sound.channels == 1 ? 1 : 2;
    std::vector<int16_t> samples;
    if (!ConvertSound(sound, channels, options.rate, samples, problem)) return false;
    // The frame count is the sample count divided by channels, matching the interleaved layout
    // ConvertSound produced.
    wav = platform::EncodeWav16(samples.data(), samples.size() / size_t(channels), channels, options.rate);
    return true;
}

}  // namespace content
