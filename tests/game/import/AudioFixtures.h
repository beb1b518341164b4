// Sound files for the importer's tests, made on the spot with libsndfile:
// click tracks with a known beat, steady tones, silence, and files cut
// short. Samples are mono floats in -1..1 unless a channel count is given.
#pragma once

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace importtest {

constexpr double kPi = 3.14159265358979323846;

// Writes interleaved samples; `format` as libsndfile names it
// (SF_FORMAT_WAV | SF_FORMAT_PCM_16, ...). False when libsndfile refuses.
inline bool writeSound(const std::string& path, const std::vector<float>& samples, int rate, int format,
                       int channels = 1, const std::string& title = "", const std::string& artist = "") {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) return false;
    if (!title.empty()) sf_set_string(file, SF_STR_TITLE, title.c_str());
    if (!artist.empty()) sf_set_string(file, SF_STR_ARTIST, artist.c_str());
    const sf_count_t frames = static_cast<sf_count_t>(samples.size() / static_cast<size_t>(channels));
    const bool ok = sf_writef_float(file, samples.data(), frames) == frames;
    return sf_close(file) == 0 && ok;
}

inline bool writeWav(const std::string& path, const std::vector<float>& samples, int rate = 22050) {
    return writeSound(path, samples, rate, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
}

// Deterministic noise in -1..1.
inline float noiseAt(uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(static_cast<int32_t>(state)) / 2147483648.0f;
}

// A drum-like click (a burst of decaying noise over a low thump) at every
// beat of `bpm` from `first` seconds on, every `accent`-th one louder.
inline std::vector<float> clickTrack(double seconds, double bpm, int rate, double first = 0.5,
                                     int accent = 4) {
    std::vector<float> out(static_cast<size_t>(seconds * rate), 0.0f);
    uint32_t state = 12345;
    const double beat = 60.0 / bpm;
    int n = 0;
    for (double t = first; t < seconds - 0.2; t = first + (++n) * beat) {
        const float gain = n % accent == 0 ? 0.9f : 0.5f;
        const size_t at = static_cast<size_t>(std::lround(t * rate));
        const size_t length = static_cast<size_t>(0.12 * rate);
        for (size_t i = 0; i < length && at + i < out.size(); ++i) {
            const double x = static_cast<double>(i) / rate;
            const double body =
                std::exp(-x / 0.02) * noiseAt(state) + 0.8 * std::exp(-x / 0.05) * std::sin(2 * kPi * 70 * x);
            out[at + i] += static_cast<float>(gain * 0.6 * body);
        }
    }
    return out;
}

// The times of clickTrack's clicks.
inline std::vector<double> clickTimes(double seconds, double bpm, double first = 0.5) {
    std::vector<double> times;
    for (int n = 0; first + n * 60.0 / bpm < seconds - 0.2; ++n) times.push_back(first + n * 60.0 / bpm);
    return times;
}

inline std::vector<float> tone(double seconds, double hz, int rate, float gain = 0.5f) {
    std::vector<float> out(static_cast<size_t>(seconds * rate));
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = gain * static_cast<float>(std::sin(2.0 * kPi * hz * static_cast<double>(i) / rate));
    return out;
}

inline std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Copies the first `share` of a file's bytes to `to`.
inline void cutCopy(const std::string& from, const std::string& to, double share) {
    const std::string bytes = readBytes(from);
    std::ofstream out(to, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size() * share));
}

}  // namespace importtest
