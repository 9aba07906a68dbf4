#include "PictureReader.h"

#include "HeldErrors.h"
#ifdef __WXGTK3__
#include "NativeToolkit.h"
#endif

#include <wx/wfstream.h>

#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <jerror.h>
#include <jpeglib.h>
#include <memory>
#include <new>
#include <vector>

namespace {

struct JpegErrors
{
    jpeg_error_mgr manager;
    std::jmp_buf exit;
    wxArrayString messages;
    bool madeUp = false;      // a warning after which the rows are made up
    bool outOfMemory = false; // the decoder or the image found no memory
};

// The warnings after which libjpeg makes rows up (grey, or from the wrong
// data); the others (an unknown JFIF revision, stray bytes before a scan)
// lose no pixel. Stray bytes before the end of the picture follow its last
// scan: the decoder cannot tell them from data of that scan it left undecoded.
bool MakesRowsUp(j_common_ptr info)
{
    const int code = info->err->msg_code;
    switch (code) {
    case JWRN_EXTRANEOUS_DATA:
        return info->err->msg_parm.i[1] == JPEG_EOI;
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL:
    case JWRN_HUFF_BAD_CODE:
        return true;
    default:
        break;
    }
    // JWRN_ARITH_BAD_CODE has no name in every build's header: its text.
    const char* text = code >= 0 && code <= info->err->last_jpeg_message
                           ? info->err->jpeg_message_table[code]
                           : nullptr;
    return text && std::strcmp(text, "Corrupt JPEG data: bad arithmetic code") == 0;
}

wxString MessageOf(j_common_ptr info)
{
    char text[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, text);
    return wxString::FromUTF8(text);
}

void OnJpegError(j_common_ptr info)
{
    auto* errors = static_cast<JpegErrors*>(info->client_data);
    if (info->err->msg_code == JERR_OUT_OF_MEMORY)
        errors->outOfMemory = true;
    else
        errors->messages.Add(MessageOf(info));
    std::longjmp(errors->exit, 1);
}

// Warnings come at level -1 ("Corrupt JPEG data: premature end of data
// segment"); trace messages (levels 0 and up) are not kept.
void OnJpegMessage(j_common_ptr info, int level)
{
    if (level < 0) {
        auto* errors = static_cast<JpegErrors*>(info->client_data);
        errors->madeUp = errors->madeUp || MakesRowsUp(info);
        if (errors->messages.size() < 5)
            errors->messages.Add(MessageOf(info));
    }
}

// The RGB of a CMYK scan line as Adobe writes it (inverted).
void CmykToRgb(const JSAMPLE* cmyk, unsigned char* rgb, JDIMENSION width)
{
    for (JDIMENSION i = 0; i < width; ++i, cmyk += 4, rgb += 3) {
        const int k = cmyk[3];
        rgb[0] = static_cast<unsigned char>(k * cmyk[0] / 255);
        rgb[1] = static_cast<unsigned char>(k * cmyk[1] / 255);
        rgb[2] = static_cast<unsigned char>(k * cmyk[2] / 255);
    }
}

struct JpegRead
{
    wxImage image;
    std::vector<JSAMPLE> line; // a CMYK scan line
};

// The libjpeg steps; false after one of its errors. No object with a
// destructor lives in this frame, so the error's jump skips none.
bool DecodeJpeg(jpeg_decompress_struct* info, JpegErrors* errors, FILE* file, JpegRead* read)
{
    if (setjmp(errors->exit))
        return false;
    jpeg_create_decompress(info);
    jpeg_stdio_src(info, file);
    jpeg_read_header(info, TRUE);
    const bool cmyk = info->jpeg_color_space == JCS_CMYK || info->jpeg_color_space == JCS_YCCK;
    info->out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(info);
    if (!read->image.Create(int(info->output_width), int(info->output_height), false)) {
        errors->outOfMemory = true;
        return false;
    }
    if (cmyk) {
        try {
            read->line.assign(size_t(info->output_width) * size_t(info->output_components), 0);
        } catch (const std::bad_alloc&) {
            errors->outOfMemory = true; // told once the decoder is gone
            return false;
        }
    }
    unsigned char* out = read->image.GetData();
    const size_t stride = size_t(info->output_width) * 3;
    while (info->output_scanline < info->output_height) {
        unsigned char* target = out + stride * info->output_scanline;
        JSAMPROW row = cmyk ? read->line.data() : target;
        jpeg_read_scanlines(info, &row, 1);
        if (cmyk)
            CmykToRgb(read->line.data(), target, info->output_width);
    }
    jpeg_finish_decompress(info);
    return true;
}

bool ReadJpeg(FILE* file, wxImage& picture, wxString& reason)
{
    jpeg_decompress_struct info = {};
    JpegErrors errors;
    info.err = jpeg_std_error(&errors.manager);
    info.client_data = &errors;
    errors.manager.error_exit = OnJpegError;
    errors.manager.emit_message = OnJpegMessage;
    JpegRead read;
    const bool decoded = DecodeJpeg(&info, &errors, file, &read);
    jpeg_destroy_decompress(&info);
    if (errors.outOfMemory)
        throw std::bad_alloc();
    reason = wxJoin(errors.messages, '\n', '\0');
    if (!decoded || errors.madeUp)
        return false;
    picture = read.image;
    return true;
}

// Whether the pixels of the PNG whose head this is (its width and height, in
// its header chunk) find no memory now.
bool PngFindsNoMemory(const unsigned char* head, size_t size)
{
    if (size < 24 || std::memcmp(head + 12, "IHDR", 4) != 0)
        return false;
    const auto word = [head](size_t at) {
        return uint64_t(head[at]) << 24 | uint64_t(head[at + 1]) << 16 |
               uint64_t(head[at + 2]) << 8 | uint64_t(head[at + 3]);
    };
    const uint64_t bytes = word(16) * word(20) * 4; // RGB and alpha
    if (bytes == 0 || bytes > SIZE_MAX)
        return bytes != 0;
    void* pixels = std::malloc(size_t(bytes));
    std::free(pixels);
    return pixels == nullptr;
}

} // namespace

bool ReadPicture(FILE* file, wxBitmapType type, wxImage& picture, wxString& reason)
{
    picture.Destroy();
    reason.clear();
    if (type == wxBITMAP_TYPE_JPEG) {
        const std::unique_ptr<FILE, int (*)(FILE*)> closing(file, std::fclose);
        return ReadJpeg(file, picture, reason);
    }
    // The toolkit's PNG handler says the same for a damaged file and for no
    // memory: its header tells which.
    unsigned char head[24] = {};
    const size_t headSize = std::fread(head, 1, sizeof head, file);
    std::rewind(file);
    wxImage decoded;
    wxString held;
    {
        // A damaged PNG warns first ("IDAT: CRC error") and then fails: both
        // belong to the one message.
        wxFFileInputStream in(file); // closes the file
        HeldErrors errors(wxLOG_Warning);
        const bool loaded = decoded.LoadFile(in, type) && decoded.IsOk();
        held = errors.Release();
        if (!loaded) {
            // A decoder that found no memory fails the command with its message.
            if (type == wxBITMAP_TYPE_PNG ? PngFindsNoMemory(head, headSize)
                                          : held.Lower().Contains("memory"))
                throw std::bad_alloc();
            // The toolkit's PNG handler adds "or not enough memory" to every
            // damaged file; the decoder's own words say what it is.
            held.Replace("Couldn't load a PNG image - file is corrupted or not enough memory.",
                         "The PNG picture is damaged.");
            reason = held.empty() ? wxString("The picture could not be decoded.") : held;
            return false;
        }
    }
    reason = held;
    picture = decoded;
    return true;
}

std::unique_ptr<wxBitmap> DrawablePicture(wxImage& picture, wxString& reason)
{
    reason.clear();
    const int width = picture.GetWidth(), height = picture.GetHeight();
#ifdef __WXGTK3__
    // cairo's limit on either side of an image surface.
    constexpr int kLargestSide = 32767;
    if (width > kLargestSide || height > kLargestSide) {
        reason = wxString::Format("The picture is too large to be shown: %d x %d pixels (at most "
                                  "%d on either side).",
                                  width, height, kLargestSide);
        picture.Destroy();
        return nullptr;
    }
#endif
    auto bitmap = std::make_unique<wxBitmap>(picture);
    picture.Destroy();
    if (!bitmap->IsOk())
        throw std::bad_alloc();
#ifdef __WXGTK3__
    // The room for the surface is tried first: the toolkit asserts when it
    // cannot make it. What is freed here is what it takes next.
    constexpr int kRgb24 = 1; // CAIRO_FORMAT_RGB24, four bytes a pixel as every format it takes
    void* room = native::cairo_image_surface_create(kRgb24, width, height);
    const bool found = native::cairo_surface_status(room) == 0;
    native::cairo_surface_destroy(room);
    if (!found)
        throw std::bad_alloc();
    void* drawing = bitmap->CairoCreate(); // makes the surface the bitmap keeps
    const bool made = drawing && native::cairo_status(drawing) == 0;
    if (drawing)
        native::cairo_destroy(drawing);
    if (!made)
        throw std::bad_alloc();
#endif
    return bitmap;
}
