/*
 * Decodes a sound file through libsndfile into mono samples and judges afterwards whether the file
 * was whole. A successful open records the header's figures and restarts the frame count, readMono
 * adds to that count, and checkComplete compares it with the declared length. Its answer therefore
 * counts only once readMono has returned 0. One object can open several files in turn, as each
 * open closes the previous handle.
 */
#include "Classes/import/AudioDecoder.h"

#include <sndfile.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

// Share of the declared length a stream must deliver to count as whole.
// Lengths that mp3 headers declare are estimates when the encoder wrote no
// frame index, hence the wider margin.
constexpr double kWholeShare = 0.98;
constexpr double kWholeShareMp3 = 0.95;

// libsndfile logs "data : <declared> (should be <present>)" when a chunk's
// header claims more bytes than the file holds (it then reads what is
// there): the file was cut short.
bool logShowsCutChunk(const char* log) {
    static const char* const kChunks[] = {"data : ", "SSND : "};
    for (const char* chunk : kChunks) {
        for (const char* at = std::strstr(log, chunk); at != nullptr; at = std::strstr(at + 1, chunk)) {
            char* end = nullptr;
            const double declared = std::strtod(at + std::strlen(chunk), &end);
            const char* should = std::strstr(end, "(should be ");
            const char* lineEnd = std::strchr(end, '\n');
            // strstr searches past the end of the line, so a match beyond it belongs to another
            // log entry and is not counted.
            if (should == nullptr || (lineEnd != nullptr && should > lineEnd)) continue;
            const double present = std::strtod(should + std::strlen("(should be "), nullptr);
            // With 1000 declared, 900 present is a cut file, while 990 is within the 2% margin.
            if (present < declared * kWholeShare) return true;
        }
    }
    return false;
}

std::string tag(SNDFILE* file, int which) {
    const char* text = sf_get_string(file, which);
    return text != nullptr ? std::string(text) : std::string();
}

}  // namespace

AudioDecoder::AudioDecoder() = default;

AudioDecoder::~AudioDecoder() {
    close();
}

void AudioDecoder::close() {
    if (file_ != nullptr) sf_close(file_);
    file_ = nullptr;
}

ImportError AudioDecoder::open(const std::string& path) {
    close();
    std::error_code ec;
    // The error_code overload returns false on a failed lookup instead of throwing.
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return ImportError::FileMissing;

    SF_INFO info;
    // libsndfile wants the format field zero when opening a file for reading.
    std::memset(&info, 0, sizeof(info));
    file_ = sf_open(path.c_str(), SFM_READ, &info);
    if (file_ == nullptr) return ImportError::NotAudio;
    if (info.samplerate <= 0 || info.channels <= 0) {
        close();
        return ImportError::NotAudio;
    }
    sampleRate_ = info.samplerate;
    channels_ = info.channels;
    format_ = info.format;
    // SF_COUNT_MAX is libsndfile's mark for an unknown length. Stored as -1, it makes
    // declaredSeconds negative and checkComplete return Truncated.
    declaredFrames_ = info.frames == SF_COUNT_MAX || info.frames < 0 ? -1 : info.frames;
    framesRead_ = 0;
    title_ = tag(file_, SF_STR_TITLE);
    artist_ = tag(file_, SF_STR_ARTIST);

    char log[4096] = {0};
    // The last byte is held back so that the text stays zero-terminated for the string searches.
    sf_command(file_, SFC_GET_LOG_INFO, log, sizeof(log) - 1);
    headerCut_ = logShowsCutChunk(log);
    return ImportError::None;
}

double AudioDecoder::declaredSeconds() const {
    if (declaredFrames_ < 0 || sampleRate_ <= 0) return -1.0;
    return static_cast<double>(declaredFrames_) / sampleRate_;
}

size_t AudioDecoder::readMono(float* out, size_t frames) {
    if (file_ == nullptr || frames == 0) return 0;
    if (channels_ == 1) {
        const sf_count_t n = sf_readf_float(file_, out, static_cast<sf_count_t>(frames));
        // The end of the stream and a failed read both give 0; checkComplete consults sf_error
        // afterwards.
        if (n <= 0) return 0;
        framesRead_ += n;
        return static_cast<size_t>(n);
    }
    interleaved_.resize(frames * static_cast<size_t>(channels_));
    const sf_count_t n = sf_readf_float(file_, interleaved_.data(), static_cast<sf_count_t>(frames));
    if (n <= 0) return 0;
    // Averaging rather than summing keeps the mix within the range of its channels: 0.5 and -0.1
    // give 0.2.
    const float scale = 1.0f / static_cast<float>(channels_);
    for (sf_count_t i = 0; i < n; ++i) {
        const float* frame = &interleaved_[static_cast<size_t>(i) * channels_];
        float sum = 0.0f;
        for (int c = 0; c < channels_; ++c) sum += frame[c];
        out[i] = sum * scale;
    }
    framesRead_ += n;
    return static_cast<size_t>(n);
}

ImportError AudioDecoder::checkComplete() const {
    if (file_ == nullptr) return ImportError::NotAudio;
    if (sf_error(file_) != SF_ERR_NO_ERROR || headerCut_ || declaredFrames_ < 0)
        return ImportError::Truncated;
    const bool mp3 = (format_ & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG;
    // Of 1000 declared frames, 960 read are enough for an mp3 but too few for any other format.
    const double share = mp3 ? kWholeShareMp3 : kWholeShare;
    if (static_cast<double>(framesRead_) < static_cast<double>(declaredFrames_) * share)
        return ImportError::Truncated;
    return ImportError::None;
}
