// Reads a music file (mp3, ogg, flac, wav and the other formats libsndfile
// knows) as one stream of mono samples, with its title and artist tags.
//
// libsndfile is the decoder: one library for every format the importer
// accepts (it decodes mp3 through mpg123, dropping the encoder's padding,
// and ogg and flac through the Xiph libraries), one API for their tags, and
// a length declared by the file's header that tells a cut-off file from a
// whole one.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "Classes/import/ImportError.h"

struct sf_private_tag;  // libsndfile's SNDFILE

class AudioDecoder {
public:
    AudioDecoder();
    ~AudioDecoder();
    AudioDecoder(const AudioDecoder&) = delete;
    AudioDecoder& operator=(const AudioDecoder&) = delete;

    // Opens the file: FileMissing when there is no regular file at the
    // path, NotAudio when the decoder does not recognise it.
    ImportError open(const std::string& path);

    int sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }
    // The length the file declares, in seconds; negative when unknown.
    double declaredSeconds() const;
    // Tags, as the file holds them ("" when absent).
    const std::string& title() const { return title_; }
    const std::string& artist() const { return artist_; }

    // Reads up to `frames` frames, each channel mixed down to one sample in
    // -1..1, into `out`; 0 at the end of the stream.
    size_t readMono(float* out, size_t frames);
    long long framesRead() const { return framesRead_; }

    // Once the stream has been read to its end: Truncated when it ended well
    // before the length its header declares, when that length could not be
    // found, or when the decoder reported damage; None otherwise.
    ImportError checkComplete() const;

private:
    void close();

    sf_private_tag* file_ = nullptr;
    int sampleRate_ = 0;
    int channels_ = 0;
    int format_ = 0;
    long long declaredFrames_ = -1;
    long long framesRead_ = 0;
    bool headerCut_ = false;  // the header declares more data than the file holds
    std::string title_;
    std::string artist_;
    std::vector<float> interleaved_;
};
