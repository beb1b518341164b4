/*
 * Recognises PNG and JPEG data by its leading bytes and hands it to libpng or libjpeg.
 * readHeader() and decode() share read(), where a null pixel vector means that only the dimensions
 * are wanted. Both readers check the size before allocating pixels, and read() resets the outputs
 * if either fails. JPEG errors travel by longjmp from libjpeg's callbacks back to readJpeg(),
 * which cleans up in one place.
 */
#include "engine/assets/ImageDecoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>
#include <png.h>

namespace engine {
namespace {

constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

void setError(std::string* error, const char* text) {
    if (error) *error = text;
}

// --- PNG ---------------------------------------------------------------------

// libpng's simplified reader checks every chunk and keeps its warnings to
// itself; the size is checked before the pixels are allocated.
bool readPng(const unsigned char* data, size_t size, int* width, int* height, std::vector<uint8_t>* rgba,
             std::string* error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) {
        // The message lives inside image, so it is copied out before the image is released.
        setError(error, image.message[0] != '\0' ? image.message : "unreadable PNG");
        png_image_free(&image);
        return false;
    }
    if (!ImageDecoder::isSizeAllowed(image.width, image.height)) {
        png_image_free(&image);
        setError(error, "picture too large");
        return false;
    }
    *width = static_cast<int>(image.width);
    *height = static_cast<int>(image.height);
    if (!rgba) {
        png_image_free(&image);
        return true;
    }
    // Set before PNG_IMAGE_SIZE, which works out the buffer size from the format. libpng converts
    // palette, grey and 16-bit pictures to these four bytes per pixel.
    image.format = PNG_FORMAT_RGBA;
    rgba->assign(PNG_IMAGE_SIZE(image), 0);
    // A row stride of 0 means tightly packed rows. The call releases libpng's own state, so the
    // success path has nothing left to free.
    if (!png_image_finish_read(&image, nullptr, rgba->data(), 0, nullptr)) {
        setError(error, image.message[0] != '\0' ? image.message : "unreadable PNG");
        png_image_free(&image);
        return false;
    }
    return true;
}

// --- JPEG --------------------------------------------------------------------

// libjpeg reports a fatal fault by calling error_exit, which must not
// return: it jumps back to readJpeg. Only plain C data lives in the frames it
// jumps over.
struct JpegErrors {
    jpeg_error_mgr manager;  // first: libjpeg hands &manager back as cinfo->err
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// The text is copied into JpegErrors, which sits in readJpeg's frame, because the caller's buffer
// is gone after the jump.
[[noreturn]] void failJpeg(j_common_ptr cinfo, const char* message) {
    auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
    std::snprintf(errors->message, sizeof errors->message, "%s", message);
    std::longjmp(errors->jump, 1);
}

[[noreturn]] void onJpegError(j_common_ptr cinfo) {
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    failJpeg(cinfo, text);
}

// Warnings (a cut file, stray bytes between markers) are not printed; the
// picture decodes as far as it goes.
void onJpegMessage(j_common_ptr, int) {}

void onJpegProgress(j_common_ptr cinfo) {
    // The cast below is valid only for a decompressor; both kinds share the common header.
    if (!cinfo->is_decompressor) return;
    if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > ImageDecoder::kMaxJpegScans) {
        failJpeg(cinfo, "too many scans");
    }
}

// Adobe's CMYK JPEGs store the inks inverted; others store them plainly.
void cmykToRgba(uint8_t* pixels, size_t count, bool inverted) {
    for (size_t i = 0; i < count; ++i) {
        uint8_t* p = pixels + i * 4;
        unsigned c = p[0], m = p[1], y = p[2], k = p[3];
        // After this step 255 means no ink for either kind of file: a plain cyan of 55 becomes
        // 200.
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        // Each colour is scaled by the black channel: with c = 200 and k = 128 the red value is
        // 200 * 128 / 255 = 100.
        p[0] = static_cast<uint8_t>(c * k / 255);
        p[1] = static_cast<uint8_t>(m * k / 255);
        p[2] = static_cast<uint8_t>(y * k / 255);
        p[3] = 255;
    }
}

bool readJpeg(const unsigned char* data, size_t size, int* width, int* height, std::vector<uint8_t>* rgba,
              std::string* error) {
    jpeg_decompress_struct cinfo;
    JpegErrors errors;
    jpeg_progress_mgr progress;
    // Zeroed so that the cleanup below can run even if creating the decompressor fails.
    std::memset(&cinfo, 0, sizeof cinfo);
    std::memset(&progress, 0, sizeof progress);
    // Fills in every default handler, so the replacements must come after it.
    cinfo.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = onJpegError;
    errors.manager.emit_message = onJpegMessage;
    errors.message[0] = '\0';
    progress.progress_monitor = onJpegProgress;
    // Must be set before the first libjpeg call that can fail. failJpeg() lands here with the
    // reason already in errors.message.
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&cinfo);
        setError(error, errors.message);
        if (rgba) rgba->clear();
        return false;
    }
    jpeg_create_decompress(&cinfo);
    // Set only now because jpeg_create_decompress clears the structure, keeping little more than
    // the error handler.
    cinfo.progress = &progress;
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    if (!ImageDecoder::isSizeAllowed(cinfo.image_width, cinfo.image_height))
        failJpeg(reinterpret_cast<j_common_ptr>(&cinfo), "picture too large");
    // Grey, colour and CMYK have at most four; more is no picture of ours.
    if (cinfo.num_components > 4) failJpeg(reinterpret_cast<j_common_ptr>(&cinfo), "too many components");
    *width = static_cast<int>(cinfo.image_width);
    *height = static_cast<int>(cinfo.image_height);
    if (!rgba) {
        jpeg_destroy_decompress(&cinfo);
        return true;
    }

    // libjpeg converts YCCK to CMYK but neither of them to RGB, so these pictures are read as CMYK
    // and finished by cmykToRgba().
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo);
    const size_t stride = static_cast<size_t>(cinfo.output_width) * 4;
    // The buffer and row addresses below assume four bytes per pixel at the header's size, so any
    // other layout is refused before writing.
    if (cinfo.output_components != 4 || cinfo.output_width != cinfo.image_width ||
        cinfo.output_height != cinfo.image_height) {
        failJpeg(reinterpret_cast<j_common_ptr>(&cinfo), "unexpected output layout");
    }
    rgba->assign(stride * cinfo.output_height, 0);
    while (cinfo.output_scanline < cinfo.output_height) {
        // output_scanline is advanced by jpeg_read_scanlines, so each pass points at the next row.
        JSAMPROW row = rgba->data() + stride * cinfo.output_scanline;
        if (jpeg_read_scanlines(&cinfo, &row, 1) != 1)
            failJpeg(reinterpret_cast<j_common_ptr>(&cinfo), "no rows");
    }
    if (cmyk) cmykToRgba(rgba->data(), rgba->size() / 4, cinfo.saw_Adobe_marker != 0);
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

bool read(const unsigned char* data, size_t size, int* width, int* height, std::vector<uint8_t>* rgba,
          std::string* error) {
    // Local sizes let callers pass null for width or height, and let a failure after the header
    // was read still report 0 x 0.
    int w = 0, h = 0;
    bool ok = false;
    switch (ImageDecoder::sniff(data, size)) {
        case ImageDecoder::Format::PNG:
            ok = readPng(data, size, &w, &h, rgba, error);
            break;
        case ImageDecoder::Format::JPEG:
            ok = readJpeg(data, size, &w, &h, rgba, error);
            break;
        case ImageDecoder::Format::NONE:
            setError(error, data && size > 0 ? "not a PNG or JPEG picture" : "no picture data");
            break;
    }
    if (!ok) {
        if (rgba) rgba->clear();
        w = h = 0;
    }
    if (width) *width = w;
    if (height) *height = h;
    return ok;
}

}  // namespace

ImageDecoder::Format ImageDecoder::sniff(const unsigned char* data, size_t size) {
    if (!data) return Format::NONE;
    if (size >= sizeof kPngSignature && std::memcmp(data, kPngSignature, sizeof kPngSignature) == 0)
        return Format::PNG;
    if (size >= 3 && data[0] == 0xff && data[1] == 0xd8 && data[2] == 0xff) return Format::JPEG;
    return Format::NONE;
}

bool ImageDecoder::isSizeAllowed(int64_t width, int64_t height) {
    // The sides are checked before the product, which therefore stays at or below 8192 * 8192.
    // 8192 x 2048 is exactly kMaxPixels and passes; 8192 x 2049 does not.
    return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide && width * height <= kMaxPixels;
}

bool ImageDecoder::readHeader(const unsigned char* data, size_t size, int* width, int* height,
                              std::string* error) {
    return read(data, size, width, height, nullptr, error);
}

bool ImageDecoder::decode(const unsigned char* data, size_t size, int* width, int* height,
                          std::vector<uint8_t>* rgba, std::string* error) {
    // Without this check a null vector would make read() stop after the header and report success.
    if (!rgba) return false;
    return read(data, size, width, height, rgba, error);
}

}  // namespace engine
